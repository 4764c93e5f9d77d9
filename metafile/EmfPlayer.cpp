// SPDX-License-Identifier: MIT
#include "EmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ByteReader.h"
#include "Canvas.h"
#include "StopCheck.h"
#include "TextEncoding.h"

namespace korvalin::metafile {

namespace {

// Record types as they appear in each record's first DWORD. Record dispatches on them, and any
// type not listed is skipped.
enum : std::uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExt = 9,
  kSetWindowOrg = 10,
  kSetViewportExt = 11,
  kSetViewportOrg = 12,
  kEof = 14,
  kSetPixel = 15,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveTo = 27,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kScaleViewportExt = 31,
  kScaleWindowExt = 32,
  kSaveDc = 33,
  kRestoreDc = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kAngleArc = 41,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kLineTo = 54,
  kArcTo = 55,
  kPolyDraw = 56,
  kSetArcDirection = 57,
  kSetMiterLimit = 58,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kFillRgn = 71,
  kPaintRgn = 74,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchBlt = 77,
  kSetDiBitsToDevice = 80,
  kStretchDiBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kPolyDraw16 = 92,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
  kAlphaBlend = 114,
  kGradientFill = 118,
};

// What a create record builds, kept under its object-table index. `kind` tells Select and
// FillRegion which of the three members holds the value.
struct EmfObject {
  enum class Kind { pen, brush, font, other } kind = Kind::other;
  Pen pen;
  Brush brush;
  Font font;
};

// Play reads the header and then walks the records. Before each record it recomputes the mapping
// from the current state and hands the record to Record, which either changes canvas_.state or
// draws through canvas_.
class EmfPlayer {
 public:
  EmfPlayer(ByteReader file, std::size_t maxBytes, const std::atomic<bool>* stop)
      : file_(file), canvas_(maxBytes, 1), stopCheck_(stop) {}

  std::string Play();

 private:
  void ReadHeader();
  void Record(std::uint32_t type, const ByteReader& r);
  void UpdateMapping();
  // Points and rectangles are signed 32-bit logical values. A rectangle is read as left, top,
  // right, bottom.
  Point PointL(const ByteReader& r, std::size_t at) const {
    return {double(r.I32(at)), double(r.I32(at + 4))};
  }
  Box RectL(const ByteReader& r, std::size_t at) const {
    return {double(r.I32(at)), double(r.I32(at + 4)), double(r.I32(at + 8)),
            double(r.I32(at + 12))};
  }
  std::vector<Point> ReadPoints(const ByteReader& r, std::size_t at, std::size_t count,
                                bool small) const;
  void Poly(std::uint32_t type, const ByteReader& r);
  void PolyPoly(std::uint32_t type, const ByteReader& r);
  void ArcRecord(std::uint32_t type, const ByteReader& r);
  void Text(const ByteReader& r, bool wide);
  void Bitmap(std::uint32_t type, const ByteReader& r);
  void Select(std::uint32_t index);
  void StockObject(std::uint32_t which);
  void ClipRegion(const ByteReader& r);
  void PolyDraw(std::uint32_t type, const ByteReader& r);
  void FillRegion(std::uint32_t type, const ByteReader& r);
  void Gradient(const ByteReader& r);
  void FillBox(const Box& box, const Brush& brush);
  Frame OutputFrame() const;
  // The compatible graphics mode turns arcs the set way on the device, so a
  // mapping that flips an axis reverses them in logical space; the advanced
  // mode turns them the set way in logical space.
  bool ArcsClockwiseInLogicalSpace() const {
    const bool flipped = !advancedGraphics_ && canvas_.Mapping().Determinant() < 0;
    return canvas_.state.clockwiseArcs != flipped;
  }

  ByteReader file_;
  Canvas canvas_;
  StopCheck stopCheck_;
  // A create record replaces any object already at its index, and DeleteObject removes it.
  // Selecting an index that holds no object does nothing.
  std::unordered_map<std::uint32_t, EmfObject> objects_;
  Box bounds_, frame_;  // the header's, device pixels and 0.01 mm
  // Device pixels per millimetre. It assumes 96 dpi until the header gives the device size.
  double pixelsPerMm_ = 96 / 25.4;
  // The advanced graphics mode: known from a world transform (which the
  // compatible mode refuses) or from a text record's own statement.
  bool advancedGraphics_ = false;
};

void EmfPlayer::ReadHeader() {
  if (!file_.Has(0, 88)) {
    throw MetafileError("the EMF header is cut short");
  }
  bounds_ = RectL(file_, 8);
  frame_ = RectL(file_, 24);
  const double deviceWidth = file_.I32(72), millimetres = file_.I32(80);
  if (deviceWidth > 0 && millimetres > 0) {
    pixelsPerMm_ = deviceWidth / millimetres;
  }
  canvas_.SetUnitsPerPixel(std::max(1.0, pixelsPerMm_ * 25.4 / 96));
}

// The fixed metric modes scale logical units to device pixels and negate y. For example,
// MM_HIMETRIC at 96 dpi gives 0.0378 px per unit. The isotropic mode uses the smaller scale
// magnitude on both axes and keeps each axis's sign. A zero window extent leaves the scale at 1. A
// device point is viewportOrg + (page point - windowOrg) * scale, and the world transform is
// composed with this page-to-device mapping.
void EmfPlayer::UpdateMapping() {
  const Mapping& m = canvas_.state.mapping;
  double sx = 1, sy = 1;
  switch (m.mode) {
    case 2:
      sx = pixelsPerMm_ * 0.1;
      sy = -sx;
      break;  // MM_LOMETRIC
    case 3:
      sx = pixelsPerMm_ * 0.01;
      sy = -sx;
      break;  // MM_HIMETRIC
    case 4:
      sx = pixelsPerMm_ * 0.254;
      sy = -sx;
      break;  // MM_LOENGLISH
    case 5:
      sx = pixelsPerMm_ * 0.0254;
      sy = -sx;
      break;  // MM_HIENGLISH
    case 6:
      sx = pixelsPerMm_ * 25.4 / 1440;
      sy = -sx;
      break;  // MM_TWIPS
    case 7:
    case 8:  // MM_ISOTROPIC, MM_ANISOTROPIC
      if (m.windowExt.x != 0 && m.windowExt.y != 0) {
        sx = m.viewportExt.x / m.windowExt.x;
        sy = m.viewportExt.y / m.windowExt.y;
        if (m.mode == 7) {
          const double least = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(least, sx);
          sy = std::copysign(least, sy);
        }
      }
      break;
    default:
      break;  // MM_TEXT
  }
  const Affine pageToDevice{
      sx, 0, 0, sy, m.viewportOrg.x - m.windowOrg.x * sx, m.viewportOrg.y - m.windowOrg.y * sy};
  canvas_.SetMapping(pageToDevice.After(m.world));
}

std::vector<Point> EmfPlayer::ReadPoints(const ByteReader& r, std::size_t at, std::size_t count,
                                         bool small) const {
  // Checking count against Size() / size first keeps count * size from overflowing before Has is
  // called. The 16-bit variants store each point as two int16 values.
  const std::size_t size = small ? 4 : 8;
  if (count > r.Size() / size || !r.Has(at, count * size)) {
    throw MetafileError("a record's points run past its end");
  }
  std::vector<Point> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t p = at + i * size;
    points.push_back(small ? Point{double(r.I16(p)), double(r.I16(p + 2))} : PointL(r, p));
  }
  return points;
}

void EmfPlayer::Poly(std::uint32_t type, const ByteReader& r) {
  // Each 16-bit type is the 32-bit type plus 83 (for example, 86 - 83 = 3, Polygon), so `kind`
  // maps it back. The point count is at 24 and the points start at 28.
  const bool small = type >= kPolyBezier16;
  const std::uint32_t kind = small ? type - kPolyBezier16 + kPolyBezier : type;
  const std::vector<Point> points = ReadPoints(r, 28, r.U32(24), small);
  if (points.empty()) {
    return;
  }
  PathData path;
  path.reserve(points.size() + 1);
  const auto lines = [&](std::size_t from) {
    for (std::size_t i = from; i < points.size(); ++i) {
      path.push_back({PathSegment::Kind::line, {points[i], {}, {}}});
    }
  };
  const auto curves = [&](std::size_t from) {
    for (std::size_t i = from; i + 2 < points.size(); i += 3) {
      path.push_back({PathSegment::Kind::cubic, {points[i], points[i + 1], points[i + 2]}});
    }
  };
  // Polygons are closed, filled and stroked. Polylines go through DrawPolyline, and PolyBezier is
  // only stroked. The "To" forms start at the current position and pass Continue the new one: the
  // last point, or the last curve's end. Points left over that do not make a full three-point
  // curve are dropped.
  switch (kind) {
    case kPolygon:
    case kPolyline:
      path.push_back({PathSegment::Kind::move, {points[0], {}, {}}});
      lines(1);
      if (kind == kPolygon) {
        path.push_back({PathSegment::Kind::close, {}});
        canvas_.Draw(path, true, true);
      } else {
        canvas_.DrawPolyline(path);
      }
      break;
    case kPolyBezier:
      path.push_back({PathSegment::Kind::move, {points[0], {}, {}}});
      curves(1);
      canvas_.Draw(path, false, true);
      break;
    case kPolylineTo:
      lines(0);
      canvas_.Continue(path, points.back());
      break;
    case kPolyBezierTo:
      curves(0);
      if (!path.empty()) {
        canvas_.Continue(path, path.back().p[2]);
      }
      break;
    default:
      break;
  }
}

void EmfPlayer::PolyPoly(std::uint32_t type, const ByteReader& r) {
  const bool small = type == kPolyPolyline16 || type == kPolyPolygon16;
  const bool polygon = type == kPolyPolygon || type == kPolyPolygon16;
  // The per-polygon counts start at 32, and all the points follow them. For example, counts 3 and
  // 4 take points 0–2 and then 3–6.
  const std::size_t polys = r.U32(24), total = r.U32(28);
  if (polys > r.Size() / 4 || !r.Has(32, polys * 4)) {
    throw MetafileError("a record's polygon counts run past its end");
  }
  const std::vector<Point> points = ReadPoints(r, 32 + polys * 4, total, small);
  PathData path;
  path.reserve(points.size() + polys);
  std::size_t next = 0;
  for (std::size_t i = 0; i < polys; ++i) {
    const std::size_t count = r.U32(32 + 4 * i);
    // A count larger than the points left stops the loop. The polygons before it are still drawn.
    if (count > points.size() - next) {
      break;
    }
    for (std::size_t k = 0; k < count; ++k) {
      path.push_back(
          {k == 0 ? PathSegment::Kind::move : PathSegment::Kind::line, {points[next + k], {}, {}}});
    }
    if (polygon && count > 0) {
      path.push_back({PathSegment::Kind::close, {}});
    }
    next += count;
  }
  canvas_.Draw(path, polygon, true);
}

void EmfPlayer::ArcRecord(std::uint32_t type, const ByteReader& r) {
  // The bounding box is at 8, and the start and end radials are at 24 and 32. The last argument to
  // AppendArc is true only for ArcTo and Pie. Those are the two whose arc follows a point already
  // in the path: the current position, or the centre that Pie moves to first.
  const Box box = RectL(r, 8);
  const Point start = PointL(r, 24), end = PointL(r, 32);
  const bool clockwise = ArcsClockwiseInLogicalSpace();
  PathData path;
  if (type == kArcTo) {
    AppendArc(path, box, start, end, clockwise, true);
    canvas_.Continue(path, ArcEndPoint(box, end));
    return;
  }
  if (type == kPie) {
    path.push_back({PathSegment::Kind::move,
                    {{(box.left + box.right) / 2, (box.top + box.bottom) / 2}, {}, {}}});
  }
  AppendArc(path, box, start, end, clockwise, type == kPie);
  // Chord and Pie are closed, filled and stroked. Arc is only stroked.
  if (type != kArc) {
    path.push_back({PathSegment::Kind::close, {}});
  }
  canvas_.Draw(path, type != kArc, true);
}

void EmfPlayer::FillBox(const Box& box, const Brush& brush) {
  PathData path;
  AppendRectangle(path, box);
  canvas_.FillWith(path, brush);
}

void EmfPlayer::Text(const ByteReader& r, bool wide) {
  // The graphics mode at 24 sets the flag either way for later records, so it affects
  // ArcsClockwiseInLogicalSpace.
  advancedGraphics_ = r.U32(24) == 2;  // GM_ADVANCED
  const Point reference = PointL(r, 36);
  const std::size_t count = r.U32(44), offString = r.U32(48), offDx = r.U32(72);
  const std::uint32_t options = r.U32(52);
  // The opaque box is painted with the background colour before the glyph-index and empty-string
  // checks, so those records still paint their rectangle.
  if (options & 0x0002) {  // ETO_OPAQUE
    FillBox(RectL(r, 56), Brush{Brush::Style::solid, canvas_.state.backgroundColor, 0, {}});
  }
  if (count == 0 || (options & 0x0010) /* glyph indices */) {
    return;
  }
  std::string utf8;
  std::size_t characters = 0;
  if (wide) {
    if (count > r.Size() / 2) {
      throw MetafileError("a text record's string runs past its end");
    }
    const auto bytes = r.Bytes(offString, count * 2);
    std::vector<std::uint16_t> units(count);
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      // Control codes and low surrogates are not counted, so a surrogate pair counts as one
      // character.
      characters += units[i] >= 0x20 && (units[i] < 0xDC00 || units[i] > 0xDFFF) ? 1u : 0u;
    }
    utf8 = Utf8FromUtf16(units);
  } else {
    const auto bytes = r.Bytes(offString, count);
    for (const unsigned char byte : bytes) {
      characters += byte >= 0x20 ? 1 : 0;
    }
    utf8 = Utf8FromWindows1252(bytes);
  }
  std::vector<double> advances;
  const std::size_t step = (options & 0x2000) ? 8 : 4;  // ETO_PDY: x and y
  // Advances are used only when every unit was counted, so that there is one advance per
  // character. With ETO_PDY each entry holds x then y, and only x is read.
  if (characters == count && offDx != 0 && count <= r.Size() / step && r.Has(offDx, count * step)) {
    advances.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      advances.push_back(r.I32(offDx + i * step));
    }
  }
  const std::optional<Box> clip =
      (options & 0x0004) ? std::optional<Box>(RectL(r, 56)) : std::nullopt;  // ETO_CLIPPED
  canvas_.TextWithin(clip, std::move(utf8), reference, advances, characters);
}

void EmfPlayer::Bitmap(std::uint32_t type, const ByteReader& r) {
  Box dest;
  PixelRect source;
  // The raster operation keeps this default for SetDIBitsToDevice and AlphaBlend, whose branches
  // never read one.
  std::uint32_t rop = 0x00CC0020, usage = 0, offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  bool alpha = false;
  switch (type) {
    case kStretchDiBits:
      dest = {double(r.I32(24)), double(r.I32(28)), double(r.I32(24)) + r.I32(72),
              double(r.I32(28)) + r.I32(76)};
      // StretchDIBits stores the destination size at 72 and 76 apart from the source rectangle.
      // SetDIBitsToDevice and BitBlt reuse the source size as the destination size.
      source = {r.I32(32), r.I32(36), r.I32(40), r.I32(44)};
      offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
      usage = r.U32(64), rop = r.U32(68);
      break;
    case kSetDiBitsToDevice:
      source = {r.I32(32), r.I32(36), r.I32(40), r.I32(44)};
      dest = {double(r.I32(24)), double(r.I32(28)), double(r.I32(24)) + r.I32(40),
              double(r.I32(28)) + r.I32(44)};
      offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
      usage = r.U32(64);
      break;
    case kBitBlt:
    case kStretchBlt:
    case kAlphaBlend: {
      dest = {double(r.I32(24)), double(r.I32(28)), double(r.I32(24)) + r.I32(32),
              double(r.I32(28)) + r.I32(36)};
      if (type != kAlphaBlend) {
        rop = r.U32(40);
      } else {
        // Only the top byte of the blend function is tested.
        alpha = (r.U32(40) >> 24) == 1;  // AC_SRC_ALPHA
      }
      usage = r.U32(80), offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92),
      cbBits = r.U32(96);
      if (type == kBitBlt) {
        source = {r.I32(44), r.I32(48), r.I32(32), r.I32(36)};
      } else {
        source = {r.I32(44), r.I32(48), r.I32(100), r.I32(104)};
      }
      // Without a bitmap, three raster operations fill the destination: with the current brush,
      // with black, or with white. Any other operation draws nothing.
      if (cbBmi == 0) {  // no bitmap: a pattern operation
        if (rop == 0x00F00021) FillBox(dest, canvas_.state.brush);
        if (rop == 0x00000042) FillBox(dest, Brush{Brush::Style::solid, {0, 0, 0}, 0, {}});
        if (rop == 0x00FF0062) FillBox(dest, Brush{Brush::Style::solid, {255, 255, 255}, 0, {}});
        return;
      }
      break;
    }
    default:
      return;
  }
  // Records with either of these two raster operations draw nothing.
  if (rop == 0x00AA0029 || rop == 0x00550009 || cbBmi == 0) {
    return;
  }
  // The source rectangle stays in GDI's terms. DecodeDib turns bottom-up rows into top-down ones.
  // A usage of 1 marks a colour table of palette indices.
  const DibSource dib{r.Part(offBmi, cbBmi), r.Bytes(offBits, cbBits), usage == 1, alpha};
  canvas_.Bitmap(dib, source, dest);
}

// The stock brushes: white, light grey, grey, dark grey, black and none.
std::optional<Brush> StockBrush(std::uint32_t which) {
  constexpr std::uint8_t kGreys[] = {255, 192, 128, 64, 0};
  if (which < 5) {
    return Brush{Brush::Style::solid, {kGreys[which], kGreys[which], kGreys[which]}, 0, {}};
  }
  if (which == 5) {
    return Brush{Brush::Style::none, {}, 0, {}};
  }
  return std::nullopt;
}

void EmfPlayer::StockObject(std::uint32_t which) {
  DcState& dc = canvas_.state;
  if (const auto brush = StockBrush(which)) {
    dc.brush = *brush;
    return;
  }
  // Stock objects 6 and 7 are solid pens, white and black, of width zero. Stock object 8 passes
  // style 5 to Pen::FromStyle. The listed font numbers reset the font to Font's defaults. Every
  // other number, including 9 and 15, changes nothing.
  switch (which) {
    case 6:
      dc.pen = Pen::FromStyle(0, 0, {255, 255, 255});
      break;
    case 7:
      dc.pen = Pen::FromStyle(0, 0, {0, 0, 0});
      break;
    case 8:
      dc.pen = Pen::FromStyle(5, 0, {0, 0, 0});
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
      dc.font = Font{};
      break;
    default:
      break;
  }
}

void EmfPlayer::Select(std::uint32_t index) {
  // The high bit marks a stock object, and the low 31 bits give its number.
  if (index & 0x80000000u) {
    StockObject(index & 0x7FFFFFFFu);
    return;
  }
  const auto found = objects_.find(index);
  if (found == objects_.end()) {
    return;
  }
  switch (found->second.kind) {
    case EmfObject::Kind::pen:
      canvas_.state.pen = found->second.pen;
      break;
    case EmfObject::Kind::brush:
      canvas_.state.brush = found->second.brush;
      break;
    case EmfObject::Kind::font:
      canvas_.state.font = found->second.font;
      break;
    default:
      break;
  }
}

void EmfPlayer::ClipRegion(const ByteReader& r) {
  // The region data starts at 16: its byte size is at 8 and the combine mode at 12. The rectangle
  // count is at 24, inside the 32-byte region header, and the rectangles start at 48. When the
  // data is shorter than a header, an empty list is still passed with the mode.
  const std::size_t size = r.U32(8);
  const std::uint32_t mode = r.U32(12);
  std::vector<Box> rects;
  if (size >= 32) {
    const std::size_t count = r.U32(24);
    if (count > r.Size() / 16 || !r.Has(48, count * 16)) {
      throw MetafileError("a clip region's rectangles run past the end of its record");
    }
    rects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      rects.push_back(RectL(r, 48 + 16 * i));
    }
  }
  canvas_.ClipToOutputRects(rects, mode);
}

// Lines and curves from the current position, each point marked as where a
// figure starts, a line or a curve goes to, and whether it closes its figure.
void EmfPlayer::PolyDraw(std::uint32_t type, const ByteReader& r) {
  // Each type byte masked with 6 gives 2 for a line, 4 for a curve and 6 for a move. Bit 1 closes
  // the figure and returns the current position to the figure's start. Example: from (0,0), a line
  // to (10,0) marked with close ends at (0,0).
  const std::size_t count = r.U32(24);
  const bool small = type == kPolyDraw16;
  const std::vector<Point> points = ReadPoints(r, 28, count, small);
  const auto kinds = r.Bytes(28 + count * (small ? 4 : 8), count);
  enum : std::uint8_t { kClose = 1, kLine = 2, kCurve = 4, kMove = 6 };
  PathData path;
  path.reserve(count + 1);
  Point start = canvas_.state.current, current = start;
  // This move only seeds the figure's start and is removed below.
  path.push_back({PathSegment::Kind::move, {current, {}, {}}});
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t kind = kinds[i] & 6;
    if (kind == kMove) {
      path.push_back({PathSegment::Kind::move, {points[i], {}, {}}});
      start = points[i];
    } else if (kind == kLine) {
      path.push_back({PathSegment::Kind::line, {points[i], {}, {}}});
    } else if (kind == kCurve && i + 2 < count && (kinds[i + 1] & 6) == kCurve &&
               (kinds[i + 2] & 6) == kCurve) {
      path.push_back({PathSegment::Kind::cubic, {points[i], points[i + 1], points[i + 2]}});
      i += 2;
    } else {
      break;  // a curve without its three points ends the drawing, as a broken list does
    }
    current = points[i];
    if (kinds[i] & kClose) {
      path.push_back({PathSegment::Kind::close, {}});
      current = start;
    }
  }
  const Point end = current;
  path.erase(path.begin());  // the move to the current position: Continue adds it
  if (!path.empty()) {
    canvas_.Continue(path, end);
  }
}

// A region filled with a brush: its rectangles, in logical units.
void EmfPlayer::FillRegion(std::uint32_t type, const ByteReader& r) {
  // FillRgn keeps a brush index at 28, so its region data starts at 32. PaintRgn uses the current
  // brush and starts at 28. In both, the region's byte size is at 24, and within the region the
  // rectangle count is at 8 with the rectangles after the 32-byte header.
  const std::size_t dataAt = type == kFillRgn ? 32 : 28;
  const std::size_t size = r.U32(24);
  if (size < 32 || !r.Has(dataAt, size)) {
    return;
  }
  const ByteReader data = r.Part(dataAt, size);
  const std::size_t count = data.U32(8);
  if (count > data.Size() / 16 || !data.Has(32, count * 16)) {
    throw MetafileError("a region's rectangles run past the end of its record");
  }
  Brush brush = canvas_.state.brush;
  if (type == kFillRgn) {
    const std::uint32_t index = r.U32(28);
    // A stock index that names no brush, or a handle with no brush behind it, draws nothing.
    if (const auto stock = StockBrush(index & 0x7FFFFFFFu); (index & 0x80000000u) && stock) {
      brush = *stock;
    } else if (const auto found = objects_.find(index);
               found != objects_.end() && found->second.kind == EmfObject::Kind::brush) {
      brush = found->second.brush;
    } else {
      return;
    }
  }
  PathData path;
  path.reserve(count * 5);
  for (std::size_t i = 0; i < count; ++i) {
    AppendRectangle(path, RectL(data, 32 + 16 * i));
  }
  if (!path.empty()) {
    canvas_.FillWith(path, brush);
  }
}

void EmfPlayer::Gradient(const ByteReader& r) {
  // Each vertex is 16 bytes: x and y, then 16-bit red, green and blue. Mode 2 gives triangles of
  // three vertex indices; any other mode gives rectangles of two corners.
  const std::size_t vertices = r.U32(24), shapes = r.U32(28);
  const std::uint32_t mode = r.U32(32);
  if (vertices > r.Size() / 16 || !r.Has(36, vertices * 16)) {
    throw MetafileError("a gradient's vertices run past the end of its record");
  }
  const std::size_t per = mode == 2 ? 3 : 2;
  const std::size_t shapesAt = 36 + vertices * 16;
  if (shapes > r.Size() / (per * 4) || !r.Has(shapesAt, shapes * per * 4)) {
    throw MetafileError("a gradient's shapes run past the end of its record");
  }
  for (std::size_t i = 0; i < shapes; ++i) {
    PathData path;
    // Each shape is filled flat with the mean of its corners' high bytes. For example, reds 0xFF00
    // and 0x0000 give (255 + 0) / 2 = 127.
    unsigned red = 0, green = 0, blue = 0;
    for (std::size_t k = 0; k < per; ++k) {
      const std::size_t v = r.U32(shapesAt + (i * per + k) * 4);
      // An index past the vertex list stops this shape and all later shapes. Earlier shapes stay
      // drawn.
      if (v >= vertices) {
        return;
      }
      const std::size_t at = 36 + v * 16;
      const Point p = PointL(r, at);
      path.push_back({k == 0 ? PathSegment::Kind::move : PathSegment::Kind::line, {p, {}, {}}});
      red += r.U16(at + 8) / 256u;
      green += r.U16(at + 10) / 256u;
      blue += r.U16(at + 12) / 256u;
    }
    if (per == 2) {  // two corners of a rectangle
      const Point a = path[0].p[0], b = path[1].p[0];
      path.clear();
      AppendRectangle(path, {a.x, a.y, b.x, b.y});
    } else {
      path.push_back({PathSegment::Kind::close, {}});
    }
    const auto n = static_cast<unsigned>(per);
    canvas_.FillWith(
        path, Brush{Brush::Style::solid,
                    {static_cast<std::uint8_t>(red / n), static_cast<std::uint8_t>(green / n),
                     static_cast<std::uint8_t>(blue / n)},
                    0,
                    {}});
  }
}

// State records write straight into canvas_.state. The next call to UpdateMapping in Play picks up
// any change to the mapping.
void EmfPlayer::Record(std::uint32_t type, const ByteReader& r) {
  DcState& dc = canvas_.state;
  Mapping& m = dc.mapping;
  switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
      Poly(type, r);
      break;
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16:
      PolyPoly(type, r);
      break;
    case kSetWindowExt:
      m.windowExt = PointL(r, 8);
      m.windowExtSet = true;
      break;
    case kSetWindowOrg:
      m.windowOrg = PointL(r, 8);
      m.windowOrgSet = true;
      break;
    case kSetViewportExt:
      m.viewportExt = PointL(r, 8);
      break;
    case kSetViewportOrg:
      m.viewportOrg = PointL(r, 8);
      break;
    case kScaleWindowExt:
    case kScaleViewportExt: {
      Point& ext = type == kScaleWindowExt ? m.windowExt : m.viewportExt;
      const double xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
      // A zero denominator makes the record change nothing. Example: an extent of 1000 scaled by
      // 2/4 becomes 500.
      if (xDenom != 0 && yDenom != 0) {
        ext = {ext.x * xNum / xDenom, ext.y * yNum / yDenom};
      }
      break;
    }
    case kSetMapMode:
      // Only the low byte of the mode is kept.
      m.mode = static_cast<int>(r.U32(8) & 0xFF);
      break;
    case kSetBkMode:
      // 2 means opaque and anything else transparent. For the fill mode, 2 means winding.
      dc.opaqueBackground = r.U32(8) == 2;
      break;
    case kSetPolyFillMode:
      dc.windingFill = r.U32(8) == 2;
      break;
    case kSetRop2:
      dc.foregroundMix = r.U32(8);
      break;
    case kSetTextAlign:
      dc.textAlign = r.U32(8);
      break;
    case kSetTextColor:
      dc.textColor = Color::FromColorRef(r.U32(8));
      break;
    case kSetBkColor:
      dc.backgroundColor = Color::FromColorRef(r.U32(8));
      break;
    case kMoveTo:
      canvas_.MoveTo(PointL(r, 8));
      break;
    case kLineTo: {
      const Point to = PointL(r, 8);
      canvas_.Continue({{PathSegment::Kind::line, {to, {}, {}}}}, to);
      break;
    }
    case kSetPixel: {
      const Point p = PointL(r, 8);
      // The pixel is drawn as a one-unit logical square in the record's colour.
      FillBox({p.x, p.y, p.x + 1, p.y + 1},
              Brush{Brush::Style::solid, Color::FromColorRef(r.U32(16)), 0, {}});
      break;
    }
    case kExcludeClipRect:
      canvas_.ExcludeClip(RectL(r, 8));
      break;
    case kIntersectClipRect:
      canvas_.IntersectClip(RectL(r, 8));
      break;
    case kSaveDc:
      canvas_.saved.Save(dc);
      break;
    case kRestoreDc:
      // An index with no saved state leaves the state as it is.
      canvas_.saved.Restore(r.I32(8), dc);
      break;
    case kSetWorldTransform:
    case kModifyWorldTransform: {
      // Modify mode 1 resets to identity even when the matrix is not finite. For modes 2 to 4, a
      // non-finite matrix is ignored. Mode 2 applies x before the current world transform and mode
      // 3 applies it after. SetWorldTransform is handled as mode 4, which replaces it.
      const Affine x{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
      advancedGraphics_ = true;
      const std::uint32_t mode = type == kSetWorldTransform ? 4 : r.U32(32);
      if (mode == 1) {
        m.world = Affine{};
      } else if (!x.IsFinite()) {
        break;
      } else if (mode == 2) {
        m.world = m.world.After(x);
      } else if (mode == 3) {
        m.world = x.After(m.world);
      } else if (mode == 4) {
        m.world = x;
      }
      break;
    }
    case kSelectObject:
      Select(r.U32(8));
      break;
    case kDeleteObject:
      objects_.erase(r.U32(8));
      break;
    case kCreatePen: {
      EmfObject object{EmfObject::Kind::pen, {}, {}, {}};
      // The style is at 12, the width (the x of a point) at 16, and the colour at 24.
      object.pen = Pen::FromStyle(r.U32(12), r.I32(16), Color::FromColorRef(r.U32(24)));
      objects_[r.U32(8)] = std::move(object);
      break;
    }
    case kExtCreatePen: {
      // The style is at 28, the width at 32, the brush style at 36 and the colour at 40. A pen is
      // cosmetic when the PS_GEOMETRIC bit is clear. User dash lists longer than 16 entries, or
      // cut short, leave `dashes` empty.
      const std::uint32_t style = r.U32(28);
      EmfObject object{EmfObject::Kind::pen, {}, {}, {}};
      object.pen = Pen::FromStyle(style, r.U32(32), Color::FromColorRef(r.U32(40)));
      object.pen.cosmetic = (style & 0x00010000) == 0;
      if (r.U32(36) == 1) {  // BS_NULL
        object.pen.style = Pen::Style::none;
      }
      if ((style & 0x0F) == 7) {  // PS_USERSTYLE
        const std::size_t entries = r.U32(48);
        if (entries <= 16 && r.Has(52, entries * 4)) {
          for (std::size_t i = 0; i < entries; ++i) {
            object.pen.dashes.push_back(r.U32(52 + 4 * i));
          }
        }
      }
      objects_[r.U32(8)] = std::move(object);
      break;
    }
    case kCreateBrushIndirect: {
      EmfObject object{EmfObject::Kind::brush, {}, {}, {}};
      object.brush = Brush::FromStyle(r.U32(12), Color::FromColorRef(r.U32(16)), r.U32(20));
      objects_[r.U32(8)] = std::move(object);
      break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
      EmfObject object{EmfObject::Kind::brush, {}, {}, {}};
      const std::uint32_t offBmi = r.U32(16), cbBmi = r.U32(20), offBits = r.U32(24),
                          cbBits = r.U32(28);
      // The usage at 12 marks palette indices. Canvas::PatternBrush builds both kinds of pattern
      // brush, and alpha is never kept.
      object.brush = canvas_.PatternBrush(
          {r.Part(offBmi, cbBmi), r.Bytes(offBits, cbBits), r.U32(12) == 1, false});
      objects_[r.U32(8)] = std::move(object);
      break;
    }
    case kExtCreateFontIndirectW: {
      EmfObject object{EmfObject::Kind::font, {}, {}, {}};
      Font& font = object.font;
      // The LOGFONTW starts at 12. Width (16) and orientation (24) are skipped. The face name is
      // at most 32 UTF-16 units from 40, and stops at the first null.
      font.height = r.I32(12);
      font.escapement = r.I32(20);
      font.weight = r.I32(28);
      font.italic = r.U8(32) != 0;
      font.underline = r.U8(33) != 0;
      font.strikeOut = r.U8(34) != 0;
      font.charset = r.U8(35);
      std::vector<std::uint16_t> face;
      for (std::size_t i = 0; i < 32 && r.Has(40 + 2 * i, 2) && r.U16(40 + 2 * i) != 0; ++i) {
        face.push_back(r.U16(40 + 2 * i));
      }
      font.faceUtf8 = Utf8FromUtf16(face);
      objects_[r.U32(8)] = std::move(object);
      break;
    }
    case kEllipse:
    case kRectangle:
    case kRoundRect: {
      PathData path;
      const Box box = RectL(r, 8);
      if (type == kEllipse) AppendEllipse(path, box);
      if (type == kRectangle) AppendRectangle(path, box);
      // The corner ellipse's width and height are at 24 and 28.
      if (type == kRoundRect) AppendRoundRect(path, box, r.I32(24), r.I32(28));
      canvas_.Draw(path, true, true);
      break;
    }
    case kArc:
    case kChord:
    case kPie:
    case kArcTo:
      ArcRecord(type, r);
      break;
    case kAngleArc: {
      const Point centre = PointL(r, 8);
      // The radius is at 16, and the start angle and sweep, in degrees, are floats at 20 and 24. A
      // zero or non-finite sweep draws nothing.
      const double radius = r.U32(16), start = r.F32(20), sweep = r.F32(24);
      if (!std::isfinite(start) || !std::isfinite(sweep) || sweep == 0) break;
      const double a0 = -start * std::numbers::pi / 180,
                   a1 = -(start + sweep) * std::numbers::pi / 180;
      const Box box{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
      // These two points lie one unit from the centre and only give directions, as an arc record's
      // radial points do. The arc turns clockwise for a negative sweep whatever SetArcDirection
      // set.
      const Point from{centre.x + std::cos(a0), centre.y + std::sin(a0)};
      const Point to{centre.x + std::cos(a1), centre.y + std::sin(a1)};
      PathData path;
      AppendArc(path, box, from, to, sweep < 0, true);
      canvas_.Continue(path, ArcEndPoint(box, to));
      break;
    }
    case kSetArcDirection:
      dc.clockwiseArcs = r.U32(8) == 2;
      break;
    case kSetMiterLimit: {
      const std::uint32_t raw = r.U32(8);
      // Raw values under 1000 are read as an integer and larger ones as float bits. For example,
      // 10 gives 10, while the float 4.0 has raw bits 0x40800000 and is read as 4.0. A non-finite
      // result falls back to 10.
      dc.miterLimit = raw < 1000 ? double(raw) : double(r.F32(8));
      if (!std::isfinite(dc.miterLimit)) dc.miterLimit = 10;
      break;
    }
    case kBeginPath:
      canvas_.BeginPath();
      break;
    case kEndPath:
      canvas_.EndPath();
      break;
    case kCloseFigure:
      canvas_.CloseFigure();
      break;
    case kAbortPath:
      canvas_.AbortPath();
      break;
    case kFillPath:
      canvas_.DrawPath(true, false);
      break;
    case kStrokePath:
      canvas_.DrawPath(false, true);
      break;
    case kStrokeAndFillPath:
      canvas_.DrawPath(true, true);
      break;
    case kSelectClipPath:
      canvas_.ClipToPath(r.U32(8));
      break;
    case kExtSelectClipRgn:
      ClipRegion(r);
      break;
    case kFillRgn:
    case kPaintRgn:
      FillRegion(type, r);
      break;
    case kPolyDraw:
    case kPolyDraw16:
      PolyDraw(type, r);
      break;
    case kExtTextOutA:
    case kExtTextOutW:
      Text(r, type == kExtTextOutW);
      break;
    case kBitBlt:
    case kStretchBlt:
    case kSetDiBitsToDevice:
    case kStretchDiBits:
    case kAlphaBlend:
      Bitmap(type, r);
      break;
    case kGradientFill:
      Gradient(r);
      break;
    default:
      break;  // not drawn, or not known: skipped
  }
}

Frame EmfPlayer::OutputFrame() const {
  Frame frame;
  const double mm = 0.01;
  // The frame is in 0.01 mm and inclusive, hence the +1. Example: a frame 0..21000 at 3.78 px/mm
  // is about 794 px wide and written as "210mm". An empty or inverted frame falls back to the
  // device-pixel bounds. Both sizes are at least 1.
  const bool frameUsable = frame_.right > frame_.left && frame_.bottom > frame_.top;
  if (frameUsable) {
    // Both corners lie inside the frame.
    const double k = mm * pixelsPerMm_;
    frame = {frame_.left * k,
             frame_.top * k,
             (frame_.right - frame_.left + 1) * k,
             (frame_.bottom - frame_.top + 1) * k,
             {},
             {}};
  } else {
    frame = {bounds_.left,
             bounds_.top,
             bounds_.right - bounds_.left + 1,
             bounds_.bottom - bounds_.top + 1,
             {},
             {}};
  }
  frame.width = std::max(frame.width, 1.0);
  frame.height = std::max(frame.height, 1.0);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4gmm", frame.width / pixelsPerMm_);
  frame.widthAttr = buffer;
  std::snprintf(buffer, sizeof buffer, "%.4gmm", frame.height / pixelsPerMm_);
  frame.heightAttr = buffer;
  return frame;
}

std::string EmfPlayer::Play() {
  ReadHeader();
  std::size_t at = 0;
  // Each record starts with its type and byte size. A size under 8, not a multiple of 4, or past
  // the end of the file throws. Fewer than 8 trailing bytes end playback silently. The header
  // record is skipped, since ReadHeader has already read it, and the stop check runs before each
  // record.
  while (file_.Has(at, 8)) {
    stopCheck_.BeforeRecord();
    const std::uint32_t type = file_.U32(at);
    const std::uint32_t size = file_.U32(at + 4);
    if (size < 8 || size % 4 != 0) {
      throw MetafileError("record at byte " + std::to_string(at) + " has a size of " +
                          std::to_string(size) + " bytes");
    }
    if (size > file_.Size() - at) {
      throw MetafileError("record at byte " + std::to_string(at) +
                          " runs past the end of the file");
    }
    if (type == kEof) {
      break;
    }
    if (type != kHeader) {
      // Recomputed before every record, because any earlier record may have changed the mapping or
      // the world transform.
      UpdateMapping();
      Record(type, file_.Part(at, size));
    }
    at += size;
  }
  return canvas_.Writer().Finish(OutputFrame());
}

}  // namespace

std::string ConvertEmf(std::span<const unsigned char> bytes, std::size_t maxBytes,
                       const std::atomic<bool>* stop) {
  // Malformed input surfaces as the MetafileError thrown during Play.
  return EmfPlayer(ByteReader(bytes), maxBytes, stop).Play();
}

}  // namespace korvalin::metafile
