// SPDX-License-Identifier: MIT
#include "WmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ByteReader.h"
#include "Canvas.h"
#include "ObjectTable.h"
#include "StopCheck.h"
#include "TextEncoding.h"

namespace korvalin::metafile {

namespace {

// Record functions.
enum : std::uint16_t {
  kEof = 0x0000,
  kSetBkColor = 0x0201,
  kSetBkMode = 0x0102,
  kSetRop2 = 0x0104,
  kSetMapMode = 0x0103,
  kSetPolyFillMode = 0x0106,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kScaleWindowExt = 0x0410,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kArc = 0x0817,
  kEllipse = 0x0418,
  kPie = 0x081A,
  kRectangle = 0x041B,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kSaveDc = 0x001E,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kRestoreDc = 0x0127,
  kFillRegion = 0x0228,
  kPaintRegion = 0x012B,
  kSelectClipRegion = 0x012C,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kChord = 0x0830,
  kExtTextOut = 0x0A32,
  kSetDibToDev = 0x0D33,
  kPolyPolygon = 0x0538,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kDibCreatePatternBrush = 0x0142,
  kStretchDib = 0x0F43,
  kDeleteObject = 0x01F0,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateRegion = 0x06FF,
};

// Each record starts with its 32-bit size in 16-bit words and its 16-bit function, six bytes in
// all; the parameters follow.
constexpr std::size_t kRecordHeader = 6;

// Play reads the headers and then walks the records. For each record it recomputes the mapping and
// hands the parameters to Record, which changes DC state in canvas_, builds objects in objects_,
// or draws. The SVG comes from the canvas's writer once the records end.
class WmfPlayer {
 public:
  WmfPlayer(ByteReader file, bool placeable, std::size_t maxBytes, const std::atomic<bool>* stop)
      : file_(file), placeable_(placeable), canvas_(maxBytes, 1), stopCheck_(stop) {}

  std::string Play();

 private:
  void ReadHeaders(std::size_t& firstRecord);
  void Record(std::uint16_t function, const ByteReader& r, std::size_t words);
  bool IsDrawing(std::uint16_t function) const;
  void UpdateMapping();
  // Reads x at `at` and y at `at + 2`, as signed 16-bit numbers. Records that store y first are
  // swapped by their callers.
  Point P(const ByteReader& r, std::size_t at) const {
    return {double(r.I16(at)), double(r.I16(at + 2))};
  }
  // A box stored bottom, right, top, left at `at`.
  Box ReversedBox(const ByteReader& r, std::size_t at) const {
    return {double(r.I16(at + 6)), double(r.I16(at + 4)), double(r.I16(at + 2)), double(r.I16(at))};
  }
  PathData Points(const ByteReader& r, std::size_t at, std::size_t count, bool close) const;
  void ArcRecord(std::uint16_t function, const ByteReader& r);
  void TextRecord(const ByteReader& r, bool extended);
  void BitmapRecord(std::uint16_t function, const ByteReader& r, std::size_t words);
  void CreateFont(const ByteReader& r);
  void FillRect(const Box& box, const Brush& brush);
  Frame OutputFrame();

  ByteReader file_;
  bool placeable_;
  Canvas canvas_;
  StopCheck stopCheck_;
  ObjectTable objects_;
  std::optional<Box> frame_;  // output space: the placeable box, or the first window drawn in
  // Logical units per inch. It stays 96 unless a placeable header sets it, which means one unit
  // per pixel.
  double unitsPerInch_ = 96;
  // Once true, the frame no longer changes. It is set by a placeable header or by the first
  // drawing record.
  bool frameFixed_ = false;
};

// A placeable file has a 22-byte header ahead of the standard one, with the picture box at bytes 6
// to 13 and the units per inch at 14. The standard header's second word gives its own size in
// words, and at least 9 are required. Records start right after it: 12 words put the first record
// 24 bytes on.
void WmfPlayer::ReadHeaders(std::size_t& firstRecord) {
  std::size_t at = 0;
  if (placeable_) {
    if (!file_.Has(0, 22)) {
      throw MetafileError("the placeable header is cut short");
    }
    const Box box{double(file_.I16(6)), double(file_.I16(8)), double(file_.I16(10)),
                  double(file_.I16(12))};
    // The corners may come in either order; min and max give left at most right and top at most
    // bottom.
    frame_ = Box{std::min(box.left, box.right), std::min(box.top, box.bottom),
                 std::max(box.left, box.right), std::max(box.top, box.bottom)};
    // A zero field falls back to 1440 units per inch.
    if (const std::uint16_t inch = file_.U16(14); inch != 0) {
      unitsPerInch_ = inch;
    } else {
      unitsPerInch_ = 1440;
    }
    frameFixed_ = true;
    // At 1440 units per inch this gives 15 units per output pixel.
    canvas_.SetUnitsPerPixel(unitsPerInch_ / 96);
    at = 22;
  }
  if (!file_.Has(at, 18)) {
    throw MetafileError("the metafile header is cut short");
  }
  const std::uint16_t headerWords = file_.U16(at + 2);
  if (headerWords < 9) {
    throw MetafileError("the metafile header is too small");
  }
  firstRecord = at + std::size_t{headerWords} * 2;
}

// These are the records that mark the page. Play uses the first of them to fix a plain metafile's
// frame from the window in force at that moment.
bool WmfPlayer::IsDrawing(std::uint16_t function) const {
  switch (function) {
    case kLineTo:
    case kArc:
    case kEllipse:
    case kPie:
    case kRectangle:
    case kRoundRect:
    case kPatBlt:
    case kSetPixel:
    case kTextOut:
    case kPolygon:
    case kPolyline:
    case kChord:
    case kExtTextOut:
    case kSetDibToDev:
    case kPolyPolygon:
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kFillRegion:
    case kPaintRegion:
      return true;
    default:
      return false;
  }
}

// Maps the window extent onto the frame size and the window origin onto the frame's corner. With a
// frame from 0 to 1000 and a window origin of 100 with extent 500, sx is 2 and e is -200, so x 100
// maps to 0 and x 600 to 1000. A negative extent flips the axis. With no frame or no usable
// extent, the mapping is the identity.
void WmfPlayer::UpdateMapping() {
  const Mapping& m = canvas_.state.mapping;
  if (!frame_ || !m.windowExtSet || m.windowExt.x == 0 || m.windowExt.y == 0) {
    canvas_.SetMapping(Affine{});
    return;
  }
  const double sx = (frame_->right - frame_->left) / m.windowExt.x;
  const double sy = (frame_->bottom - frame_->top) / m.windowExt.y;
  canvas_.SetMapping(
      {sx, 0, 0, sy, frame_->left - m.windowOrg.x * sx, frame_->top - m.windowOrg.y * sy});
}

PathData WmfPlayer::Points(const ByteReader& r, std::size_t at, std::size_t count,
                           bool close) const {
  // Each point takes four bytes, and the whole list is checked before any point is read.
  if (!r.Has(at, count * 4)) {
    throw MetafileError("a polygon's points run past the end of its record");
  }
  PathData path;
  path.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    path.push_back(
        {i == 0 ? PathSegment::Kind::move : PathSegment::Kind::line, {P(r, at + 4 * i), {}, {}}});
  }
  // Polylines stay open. A polygon gets a close segment, except that an empty list gives an empty
  // path.
  if (close && count > 0) {
    path.push_back({PathSegment::Kind::close, {}});
  }
  return path;
}

void WmfPlayer::ArcRecord(std::uint16_t function, const ByteReader& r) {
  const Point end = P(r, 0), start = P(r, 4);
  // Stored y before x: swap.
  const Point endXY{end.y, end.x}, startXY{start.y, start.x};
  const Box box = ReversedBox(r, 8);
  PathData path;
  // A metafile of this kind is drawn in the compatible graphics mode, which
  // turns arcs the same way on the device whatever the mapping: one that
  // flips an axis reverses the turn in logical space.
  const bool clockwise = canvas_.state.clockwiseArcs != (canvas_.Mapping().Determinant() < 0);
  // A pie starts at the box's centre and closes back to it, so the arc and the two radii make its
  // outline. A chord's close joins the arc's two ends directly.
  if (function == kPie) {
    path.push_back({PathSegment::Kind::move,
                    {{(box.left + box.right) / 2, (box.top + box.bottom) / 2}, {}, {}}});
    AppendArc(path, box, startXY, endXY, clockwise, true);
    path.push_back({PathSegment::Kind::close, {}});
  } else {
    AppendArc(path, box, startXY, endXY, clockwise, false);
    if (function == kChord) {
      path.push_back({PathSegment::Kind::close, {}});
    }
  }
  canvas_.Draw(path, function != kArc, true);
}

// ExtTextOut holds y, x, count and options, then an optional 8-byte rectangle, the string padded
// to an even length, and optional per-character advances. TextOut holds the count, the padded
// string, then y and x. A zero or negative count draws nothing.
void WmfPlayer::TextRecord(const ByteReader& r, bool extended) {
  std::size_t length = 0, stringAt = 0;
  Point at;
  unsigned options = 0;
  std::optional<Box> clip;
  if (extended) {
    at = {double(r.I16(2)), double(r.I16(0))};
    const std::int16_t count = r.I16(4);
    options = r.U16(6);
    if (count <= 0) {
      return;
    }
    length = static_cast<std::size_t>(count);
    stringAt = 8;
    if (options & 0x0006) {  // ETO_OPAQUE, ETO_CLIPPED: a rectangle comes first
      const Box box{double(r.I16(8)), double(r.I16(10)), double(r.I16(12)), double(r.I16(14))};
      // Bit 0x0002 fills the rectangle with the background color, and bit 0x0004 clips the text to
      // it. Either bit moves the string 8 bytes on.
      if (options & 0x0002) {
        FillRect(box, Brush{Brush::Style::solid, canvas_.state.backgroundColor, 0, {}});
      }
      if (options & 0x0004) {
        clip = box;
      }
      stringAt = 16;
    }
  } else {
    const std::int16_t count = r.I16(0);
    if (count <= 0) {
      return;
    }
    length = static_cast<std::size_t>(count);
    stringAt = 2;
    // The string is padded to whole words: a count of 5 takes 6 bytes, so y is read at byte 8 and
    // x at byte 10.
    const std::size_t after = stringAt + (length + 1) / 2 * 2;
    at = {double(r.I16(after + 2)), double(r.I16(after))};
  }
  const auto bytes = r.Bytes(stringAt, length);
  std::vector<double> advances;
  const std::size_t dxAt = stringAt + (length + 1) / 2 * 2;
  // Advances are used only when the record is long enough for one word per character. Otherwise
  // the text is placed without them.
  if (extended && r.Has(dxAt, length * 2)) {
    advances.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
      advances.push_back(r.I16(dxAt + 2 * i));
    }
  }
  // Counts the bytes other than the controls below 0x20 that Utf8FromWindows1252 drops; tab, line
  // feed and carriage return are counted.
  std::size_t characters = 0;
  for (const unsigned char byte : bytes) {
    characters += byte >= 0x20 || byte == 9 || byte == 10 || byte == 13 ? 1 : 0;
  }
  if (characters != length) {
    advances.clear();  // left-out controls would shift the positions
  }
  canvas_.TextWithin(clip, Utf8FromWindows1252(bytes), at, advances, characters);
}

// Shared by the text background, the raster operations that only paint, SetPixel and the two
// region records.
void WmfPlayer::FillRect(const Box& box, const Brush& brush) {
  PathData path;
  AppendRectangle(path, box);
  canvas_.FillWith(path, brush);
}

// Each bitmap record lays its fields out differently. The switch reads the raster operation, the
// source rectangle, the destination box and the bitmap's offset. The destination is given as
// position plus size, so a width of 10 at x 5 gives a right edge of 15. SetDibToDev has no raster
// operation, so it keeps the initial value.
void WmfPlayer::BitmapRecord(std::uint16_t function, const ByteReader& r, std::size_t words) {
  std::uint32_t rop = 0x00CC0020;
  PixelRect source;
  Box dest;
  std::size_t dibAt = 0;
  bool paletteIndices = false;
  switch (function) {
    case kStretchDib:
      rop = r.U32(0);
      paletteIndices = r.U16(4) == 1;
      source = {r.I16(12), r.I16(10), r.I16(8), r.I16(6)};
      dest = {double(r.I16(20)), double(r.I16(18)), double(r.I16(20) + r.I16(16)),
              double(r.I16(18) + r.I16(14))};
      dibAt = 22;
      break;
    case kDibStretchBlt:
      rop = r.U32(0);
      // words counts the whole record, header included. A record exactly (function >> 8) + 3 words
      // long has no bitmap: 0x0B41 gives 11 + 3 = 14 words.
      if (words == (function >> 8) + 3u) {  // no bitmap: a pattern operation, a word further on
        dest = {double(r.I16(20)), double(r.I16(18)), double(r.I16(20) + r.I16(16)),
                double(r.I16(18) + r.I16(14))};
        break;
      }
      source = {r.I16(10), r.I16(8), r.I16(6), r.I16(4)};
      dest = {double(r.I16(18)), double(r.I16(16)), double(r.I16(18) + r.I16(14)),
              double(r.I16(16) + r.I16(12))};
      dibAt = 20;
      break;
    case kDibBitBlt:
      rop = r.U32(0);
      if (words == (function >> 8) + 3u) {  // no bitmap, as above
        dest = {double(r.I16(16)), double(r.I16(14)), double(r.I16(16) + r.I16(12)),
                double(r.I16(14) + r.I16(10))};
        break;
      }
      source = {r.I16(6), r.I16(4), r.I16(10), r.I16(8)};
      dest = {double(r.I16(14)), double(r.I16(12)), double(r.I16(14) + r.I16(10)),
              double(r.I16(12) + r.I16(8))};
      dibAt = 16;
      break;
    case kSetDibToDev:
      paletteIndices = r.U16(0) == 1;
      source = {r.I16(8), r.I16(6), r.I16(12), r.I16(10)};
      dest = {double(r.I16(16)), double(r.I16(14)), double(r.I16(16) + r.I16(12)),
              double(r.I16(14) + r.I16(10))};
      dibAt = 18;
      break;
    default:
      return;
  }
  // Operations that keep or invert the destination draw nothing. Three operations only paint the
  // box: black, white, or the current brush. Every other operation goes on to draw the bitmap.
  switch (rop) {
    case 0x00AA0029:  // leaves the destination
    case 0x00550009:  // DSTINVERT
      return;
    case 0x00000042:
      FillRect(dest, Brush{Brush::Style::solid, {0, 0, 0}, 0, {}});
      return;
    case 0x00FF0062:
      FillRect(dest, Brush{Brush::Style::solid, {255, 255, 255}, 0, {}});
      return;
    case 0x00F00021:
      FillRect(dest, canvas_.state.brush);
      return;
    default:
      break;
  }
  // A record with no bitmap offset, or with nothing after it, stops here.
  if (dibAt == 0 || !r.Has(dibAt, 1)) {
    return;  // a pattern operation that only changes the destination
  }
  // The bitmap runs from its offset to the end of the record.
  const DibSource dib{r.Part(dibAt, r.Size() - dibAt), {}, paletteIndices, false};
  canvas_.Bitmap(dib, source, dest);
}

// Reads the height at byte 0, the escapement at 4 and the weight at 8, then one byte each for
// italic, underline, strike-out and charset. The face name starts at byte 18 and ends at its first
// zero byte or after 32 bytes, whichever comes first.
void WmfPlayer::CreateFont(const ByteReader& r) {
  GdiObject object;
  object.kind = GdiObject::Kind::font;
  Font& font = object.font;
  font.height = r.I16(0);
  font.escapement = r.I16(4);
  font.weight = r.I16(8);
  font.italic = r.U8(10) != 0;
  font.underline = r.U8(11) != 0;
  font.strikeOut = r.U8(12) != 0;
  font.charset = r.U8(13);
  if (r.Size() > 18) {
    const auto face = r.Bytes(18, std::min<std::size_t>(32, r.Size() - 18));
    const auto end = std::find(face.begin(), face.end(), 0);
    font.faceUtf8 = Utf8FromWindows1252(face.first(static_cast<std::size_t>(end - face.begin())));
  }
  objects_.Add(std::move(object));
}

// r starts after the record header, so offsets count from the first parameter. Most records here
// store y before x, so points take x from byte 2 and y from byte 0.
void WmfPlayer::Record(std::uint16_t function, const ByteReader& r, std::size_t words) {
  DcState& dc = canvas_.state;
  switch (function) {
    case kSetBkColor:
      dc.backgroundColor = Color::FromColorRef(r.U32(0));
      break;
    case kSetBkMode:
      // Mode 2 means an opaque background; any other value means transparent.
      dc.opaqueBackground = r.U16(0) == 2;
      break;
    case kSetRop2:
      dc.foregroundMix = r.U16(0);
      break;
    case kSetMapMode:
      dc.mapping.mode = r.U16(0);
      break;
    case kSetPolyFillMode:
      // Value 2 selects winding fill; any other value leaves it off.
      dc.windingFill = r.U16(0) == 2;
      break;
    case kSetTextColor:
      dc.textColor = Color::FromColorRef(r.U32(0));
      break;
    case kSetTextAlign:
      dc.textAlign = r.U16(0);
      break;
    case kSetWindowOrg:
      dc.mapping.windowOrg = {double(r.I16(2)), double(r.I16(0))};
      dc.mapping.windowOrgSet = true;
      break;
    case kSetWindowExt:
      dc.mapping.windowExt = {double(r.I16(2)), double(r.I16(0))};
      dc.mapping.windowExtSet = true;
      break;
    // Moves the origin whether or not one was set, and leaves windowOrgSet unchanged.
    case kOffsetWindowOrg:
      dc.mapping.windowOrg.x += r.I16(2);
      dc.mapping.windowOrg.y += r.I16(0);
      break;
    // Stored in reverse: y denominator, y numerator, x denominator, x numerator. An extent of 1000
    // scaled by 1/2 becomes 500. A zero denominator leaves both extents unchanged.
    case kScaleWindowExt: {
      const double yDenom = r.I16(0), yNum = r.I16(2), xDenom = r.I16(4), xNum = r.I16(6);
      if (xDenom != 0 && yDenom != 0) {
        dc.mapping.windowExt.x = dc.mapping.windowExt.x * xNum / xDenom;
        dc.mapping.windowExt.y = dc.mapping.windowExt.y * yNum / yDenom;
      }
      break;
    }
    case kMoveTo:
      canvas_.MoveTo({double(r.I16(2)), double(r.I16(0))});
      break;
    case kLineTo: {
      const Point to{double(r.I16(2)), double(r.I16(0))};
      canvas_.Continue({{PathSegment::Kind::line, {to, {}, {}}}}, to);
      break;
    }
    case kIntersectClipRect:
      canvas_.IntersectClip(ReversedBox(r, 0));
      break;
    case kExcludeClipRect:
      canvas_.ExcludeClip(ReversedBox(r, 0));
      break;
    case kRectangle: {
      PathData path;
      AppendRectangle(path, ReversedBox(r, 0));
      canvas_.Draw(path, true, true);
      break;
    }
    case kEllipse: {
      PathData path;
      AppendEllipse(path, ReversedBox(r, 0));
      canvas_.Draw(path, true, true);
      break;
    }
    case kRoundRect: {
      PathData path;
      // The two words before the box are passed x first, as with points.
      AppendRoundRect(path, ReversedBox(r, 4), r.I16(2), r.I16(0));
      canvas_.Draw(path, true, true);
      break;
    }
    case kArc:
    case kChord:
    case kPie:
      ArcRecord(function, r);
      break;
    case kPatBlt: {
      const std::uint32_t rop = r.U32(0);
      // The record holds the operation, then height, width, y and x. Only the three operations
      // that just paint draw anything; any other value is ignored.
      const Box box{double(r.I16(10)), double(r.I16(8)), double(r.I16(10) + r.I16(6)),
                    double(r.I16(8) + r.I16(4))};
      if (rop == 0x00F00021) FillRect(box, dc.brush);
      if (rop == 0x00000042) FillRect(box, Brush{Brush::Style::solid, {0, 0, 0}, 0, {}});
      if (rop == 0x00FF0062) FillRect(box, Brush{Brush::Style::solid, {255, 255, 255}, 0, {}});
      break;
    }
    case kSetPixel: {
      // The color comes first, then y and x. The pixel is filled as a 1 by 1 box.
      const Point p{double(r.I16(6)), double(r.I16(4))};
      FillRect({p.x, p.y, p.x + 1, p.y + 1},
               Brush{Brush::Style::solid, Color::FromColorRef(r.U32(0)), 0, {}});
      break;
    }
    case kPolygon:
    case kPolyline: {
      // A zero or negative count draws nothing.
      const std::int16_t count = r.I16(0);
      if (count > 0) {
        const PathData points = Points(r, 2, static_cast<std::size_t>(count), function == kPolygon);
        if (function == kPolygon) {
          canvas_.Draw(points, true, true);
        } else {
          canvas_.DrawPolyline(points);
        }
      }
      break;
    }
    case kPolyPolygon: {
      // One point count per polygon comes first, then all the points in order. Points checks each
      // polygon's points against the record. All polygons join into one path and are drawn with a
      // single call.
      const std::size_t polygons = r.U16(0);
      if (!r.Has(2, polygons * 2)) {
        throw MetafileError("a polygon list runs past the end of its record");
      }
      PathData path;
      std::size_t at = 2 + polygons * 2;
      for (std::size_t i = 0; i < polygons; ++i) {
        const std::size_t count = r.U16(2 + 2 * i);
        const PathData one = Points(r, at, count, true);
        path.insert(path.end(), one.begin(), one.end());
        // Moves past this polygon's points, four bytes each.
        at += count * 4;
      }
      canvas_.Draw(path, true, true);
      break;
    }
    case kTextOut:
      TextRecord(r, false);
      break;
    case kExtTextOut:
      TextRecord(r, true);
      break;
    case kStretchDib:
    case kDibStretchBlt:
    case kDibBitBlt:
    case kSetDibToDev:
      BitmapRecord(function, r, words);
      break;
    case kSaveDc:
      canvas_.saved.Save(dc);
      break;
    case kRestoreDc:
      canvas_.saved.Restore(r.I16(0), dc);
      break;
    case kCreatePenIndirect: {
      GdiObject object;
      object.kind = GdiObject::Kind::pen;
      // Reads the style at byte 0, the width at 2 and the color at 6; bytes 4 and 5 are not read.
      object.pen = Pen::FromStyle(r.U16(0), r.I16(2), Color::FromColorRef(r.U32(6)));
      objects_.Add(std::move(object));
      break;
    }
    case kCreateBrushIndirect: {
      GdiObject object;
      object.kind = GdiObject::Kind::brush;
      // Reads the style at byte 0, the color at 2 and the hatch at 6.
      object.brush = Brush::FromStyle(r.U16(0), Color::FromColorRef(r.U32(2)), r.U16(6));
      objects_.Add(std::move(object));
      break;
    }
    case kDibCreatePatternBrush: {
      GdiObject object;
      object.kind = GdiObject::Kind::brush;
      if (r.Has(4, 1)) {
        // A record with no bitmap still adds a brush object, left at its default.
        object.brush = canvas_.PatternBrush({r.Part(4, r.Size() - 4), {}, r.U16(2) == 1, false});
      }
      objects_.Add(std::move(object));
      break;
    }
    case kCreateFontIndirect:
      CreateFont(r);
      break;
    case kCreateRegion: {
      GdiObject object;
      object.kind = GdiObject::Kind::region;
      // Only the region's bounding box is kept, from bytes 14 to 21. Clipping and filling then
      // treat the region as that rectangle.
      object.regionBounds = {double(r.I16(14)), double(r.I16(16)), double(r.I16(18)),
                             double(r.I16(20))};
      objects_.Add(std::move(object));
      break;
    }
    case kCreatePalette:
    case kCreatePatternBrush:
      // Objects that are never drawn from are still added as empty entries, so they take part in
      // the object table like any created object.
      objects_.Add(GdiObject{});
      break;
    case kSelectObject: {
      // An unknown index is ignored, and selecting a region or an empty object changes nothing.
      if (const GdiObject* object = objects_.Find(r.U16(0))) {
        switch (object->kind) {
          case GdiObject::Kind::pen:
            dc.pen = object->pen;
            break;
          case GdiObject::Kind::brush:
            dc.brush = object->brush;
            break;
          case GdiObject::Kind::font:
            dc.font = object->font;
            break;
          default:
            break;
        }
      }
      break;
    }
    case kSelectClipRegion: {
      const GdiObject* object = objects_.Find(r.U16(0));
      // The clip resets first, so an index that is not a region leaves no clip at all.
      canvas_.ResetClip();
      if (object != nullptr && object->kind == GdiObject::Kind::region) {
        canvas_.IntersectClip(object->regionBounds);
      }
      break;
    }
    case kFillRegion:
    case kPaintRegion: {
      // FillRegion stores the brush at byte 0 and the region at 2. PaintRegion stores only the
      // region and paints it with the current brush.
      const GdiObject* region = objects_.Find(r.U16(function == kFillRegion ? 2 : 0));
      if (region == nullptr || region->kind != GdiObject::Kind::region) break;
      if (function == kPaintRegion) {
        FillRect(region->regionBounds, dc.brush);
      } else if (const GdiObject* brush = objects_.Find(r.U16(0));
                 brush && brush->kind == GdiObject::Kind::brush) {
        FillRect(region->regionBounds, brush->brush);
      }
      break;
    }
    case kDeleteObject:
      objects_.Remove(r.U16(0));
      break;
    default:
      break;  // not drawn, or not known: skipped
  }
}

// Uses frame_ when set, otherwise the drawn extent, otherwise a unit box, with each side at least
// 1. A placeable file gives sizes in inches: 2880 units at 1440 per inch gives "2in". A plain one
// scales so the longer side is at most 1024: a 4096 by 2048 window gives 1024 by 512. Without a
// window frame, units are used unscaled.
Frame WmfPlayer::OutputFrame() {
  Frame frame;
  if (frame_) {
    frame = {frame_->left, frame_->top, frame_->right - frame_->left, frame_->bottom - frame_->top,
             {},           {}};
  } else if (!canvas_.Writer().DrawnExtent(frame)) {
    frame = {0, 0, 1, 1, {}, {}};
  }
  frame.width = std::max(frame.width, 1.0);
  frame.height = std::max(frame.height, 1.0);
  const auto number = [](double value) {
    char buffer[32];
    // %.4g keeps four significant digits, so 1.33333 becomes "1.333".
    std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return std::string(buffer);
  };
  if (placeable_) {
    frame.widthAttr = number(frame.width / unitsPerInch_) + "in";
    frame.heightAttr = number(frame.height / unitsPerInch_) + "in";
  } else {
    // Matches the units per pixel Play gave the canvas when it fixed the frame from the window.
    const double upp = frame_ ? std::max(1.0, std::max(frame.width, frame.height) / 1024) : 1;
    frame.widthAttr = number(frame.width / upp);
    frame.heightAttr = number(frame.height / upp);
  }
  return frame;
}

// Records run until an Eof function, or until fewer than six bytes remain. The stop flag is
// checked before each record, and each size is checked before the record's parameters are read.
std::string WmfPlayer::Play() {
  std::size_t at = 0;
  ReadHeaders(at);
  while (file_.Has(at, kRecordHeader)) {
    stopCheck_.BeforeRecord();
    const std::uint64_t words = file_.U32(at);
    const std::uint16_t function = file_.U16(at + 4);
    if (function == kEof) {
      break;
    }
    // A size under 3 words would not even cover the header, and a size of 0 would never advance
    // `at`.
    if (words < 3) {
      throw MetafileError("record at byte " + std::to_string(at) + " is smaller than its header");
    }
    // Compared with the bytes left after `at`, so nothing is added that could overflow. words is
    // 64-bit, so words * 2 cannot overflow either.
    if (words * 2 > file_.Size() - at) {
      throw MetafileError("record at byte " + std::to_string(at) +
                          " runs past the end of the file");
    }
    const std::size_t size = static_cast<std::size_t>(words * 2);
    // Checked only once. If no usable window was set before the first drawing record, frame_ stays
    // empty, the mapping stays the identity, and OutputFrame falls back to the drawn extent.
    if (!frameFixed_ && IsDrawing(function)) {
      // A plain metafile's picture is its window as drawing starts.
      const Mapping& m = canvas_.state.mapping;
      if (m.windowExtSet && m.windowExt.x != 0 && m.windowExt.y != 0) {
        const Point far{m.windowOrg.x + m.windowExt.x, m.windowOrg.y + m.windowExt.y};
        frame_ = Box{std::min(m.windowOrg.x, far.x), std::min(m.windowOrg.y, far.y),
                     std::max(m.windowOrg.x, far.x), std::max(m.windowOrg.y, far.y)};
        // Units per pixel is the longer side over 1024, but never below 1.
        canvas_.SetUnitsPerPixel(std::max(
            1.0, std::max(frame_->right - frame_->left, frame_->bottom - frame_->top) / 1024));
      }
      frameFixed_ = true;
    }
    // Recomputed before every record, since the record before may have changed the window or the
    // frame.
    UpdateMapping();
    // Passes only the parameters, so Record cannot read past this record.
    Record(function, file_.Part(at + kRecordHeader, size - kRecordHeader),
           static_cast<std::size_t>(words));
    at += size;
  }
  return canvas_.Writer().Finish(OutputFrame());
}

}  // namespace

// placeable says whether the bytes begin with the 22-byte placeable header. maxBytes caps the
// SVG's size, and stop may be null.
std::string ConvertWmf(std::span<const unsigned char> bytes, bool placeable, std::size_t maxBytes,
                       const std::atomic<bool>* stop) {
  return WmfPlayer(ByteReader(bytes), placeable, maxBytes, stop).Play();
}

}  // namespace korvalin::metafile
