// SPDX-License-Identifier: MIT
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvalin::metafile {

namespace {

// AppendOutsideOf adds a square this far out on every side; under the even-odd rule, shapes added
// after it become holes, so the clip is everything outside them.
constexpr double kEverywhere = 1e7;  // output units: a box around any picture

// A character cell above and below the baseline, in ems (a common sans font's).
constexpr double kAscent = 0.905;
// The cell is 1.115 em tall in all, with the baseline 0.905 em below its top.
constexpr double kDescent = 0.21;

void AppendOutsideOf(PathData& path) {
  AppendRectangle(path, {-kEverywhere, -kEverywhere, kEverywhere, kEverywhere});
}

}  // namespace

// Copies the path and maps every point slot of every segment, used or not; the input stays in
// logical units.
PathData Canvas::ToOutput(const PathData& logical) const {
  PathData output = logical;
  for (PathSegment& segment : output) {
    for (Point& p : segment.p) {
      p = toOutput_.Apply(p);
    }
  }
  return output;
}

// Hatch cells are eight device pixels wide, and the background colour is passed only while the
// background is opaque, so a transparent one leaves the hatch gaps empty. A pattern brush with no
// fill text falls through to the brush colour, as a solid brush does.
std::string Canvas::FillOf(const Brush& brush) {
  switch (brush.style) {
    case Brush::Style::none:
      return "none";
    case Brush::Style::hatched:
      return writer_.HatchFill(brush.hatch, brush.color,
                               state.opaqueBackground ? &state.backgroundColor : nullptr,
                               8 * unitsPerPixel_);
    case Brush::Style::pattern:
      if (!brush.patternFill.empty()) {
        return brush.patternFill;
      }
      break;
    case Brush::Style::solid:
      break;
  }
  return ColorText(brush.color);
}

// A pen of width 3 under a length scale of 0.5 strokes 1.5 output units wide.
PathPaint Canvas::PaintFor(bool fill, bool stroke, const Brush& brush) {
  PathPaint paint;
  paint.clipId = state.clipId;
  paint.evenOdd = !state.windingFill;
  if (fill) {
    paint.fill = FillOf(brush);
  }
  const Pen& pen = state.pen;
  if (stroke && pen.style != Pen::Style::none) {
    paint.stroke = ColorText(pen.color);
    // One device pixel for a cosmetic pen or a pen of width 0, else the
    // pen's own width, however thin.
    const double width = pen.cosmetic ? 0 : pen.width * toOutput_.LengthScale();
    paint.strokeWidth = width > 0 ? width : unitsPerPixel_;
    paint.cap = pen.cap;
    paint.join = pen.join;
    paint.miterLimit = state.miterLimit;
    // Stock dash styles are measured in stroke widths: a dashed pen 2 units wide gets 12 on and 4
    // off. A pen's own dash lengths are only scaled.
    const double unit = paint.strokeWidth;
    switch (pen.style) {
      case Pen::Style::dash:
        paint.dashes = {6 * unit, 2 * unit};
        break;
      case Pen::Style::dot:
        paint.dashes = {unit, unit};
        break;
      case Pen::Style::dashDot:
        paint.dashes = {6 * unit, 2 * unit, unit, 2 * unit};
        break;
      case Pen::Style::dashDotDot:
        paint.dashes = {6 * unit, 2 * unit, unit, 2 * unit, unit, 2 * unit};
        break;
      default:
        for (const double length : pen.dashes) {
          paint.dashes.push_back(length * toOutput_.LengthScale());
        }
        break;
    }
    // An odd list is written twice over: {3, 1, 2} becomes {3, 1, 2, 3, 1, 2}.
    if (!paint.dashes.empty() && paint.dashes.size() % 2 == 1) {
      paint.dashes.insert(paint.dashes.end(), paint.dashes.begin(), paint.dashes.end());
    }
  }
  return paint;
}

namespace {

// GDI's binary raster operation codes for black, not-copy-pen, no-op and white.
enum : unsigned { kMixBlack = 1, kMixNotCopyPen = 4, kMixNop = 11, kMixWhite = 16 };

Color Inverted(Color c) {
  return {static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
          static_cast<std::uint8_t>(255 - c.b)};
}

}  // namespace

bool Canvas::MixDrawsNothing() const { return state.foregroundMix == kMixNop; }

// Under not-copy-pen only a solid fill is inverted and a hatched or pattern fill keeps its own; a
// pen of (10, 20, 30) strokes in (245, 235, 225).
void Canvas::ApplyForegroundMix(PathPaint& paint, const Brush& brush) const {
  const unsigned mix = state.foregroundMix;
  if (mix != kMixBlack && mix != kMixWhite && mix != kMixNotCopyPen) {
    return;  // the copy, and mixes with what is there, drawn as the copy
  }
  const auto mixed = [mix](Color c) {
    return mix == kMixBlack   ? Color{0, 0, 0}
           : mix == kMixWhite ? Color{255, 255, 255}
                              : Inverted(c);
  };
  if (paint.fill != "none" && (mix != kMixNotCopyPen || brush.style == Brush::Style::solid)) {
    paint.fill = ColorText(mixed(brush.color));
  }
  if (paint.stroke != "none") {
    paint.stroke = ColorText(mixed(state.pen.color));
  }
}

// With dashes and an opaque background this writes three paths, and the last carries only the
// dashes.
void Canvas::Emit(const PathData& outputPath, PathPaint paint) {
  if (!paint.dashes.empty() && paint.stroke != "none" && state.opaqueBackground) {
    // Fill, then the whole line in the background colour, then its dashes.
    PathPaint interior = paint;
    interior.stroke = "none";
    writer_.Path(outputPath, interior);
    PathPaint gaps = paint;
    gaps.fill = "none";
    gaps.stroke = ColorText(state.backgroundColor);
    gaps.dashes.clear();
    writer_.Path(outputPath, gaps);
    paint.fill = "none";
  }
  writer_.Path(outputPath, paint);
}

void Canvas::MoveTo(Point logical) {
  state.current = logical;
  // The next Continue then starts a new figure with a move.
  figureOpen_ = false;
}

void Canvas::Continue(const PathData& logicalWithoutMove, Point end) {
  PathData path;
  path.reserve(logicalWithoutMove.size() + 1);
  // Outside a path each call is its own shape and needs a move; inside one, LineTo after LineTo
  // extends the same figure.
  if (!recording_ || !figureOpen_) {
    path.push_back({PathSegment::Kind::move, {state.current, {}, {}}});
  }
  path.insert(path.end(), logicalWithoutMove.begin(), logicalWithoutMove.end());
  // Draw clears figureOpen_, so it is set again afterwards for a figure being recorded.
  const bool wasRecording = recording_;
  Draw(path, false, true);
  figureOpen_ = wasRecording;
  state.current = end;
}

void Canvas::Draw(const PathData& logical, bool fill, bool stroke) {
  figureOpen_ = false;
  if (recording_) {
    const PathData output = ToOutput(logical);
    // Gathered segments are counted against the bytes the SVG still has room for, so a path cannot
    // grow without bound before it is drawn.
    if (path_.size() + output.size() > RoomLeft()) {
      throw MetafileError("the picture's path is larger than its SVG may be");
    }
    path_.insert(path_.end(), output.begin(), output.end());
    return;
  }
  if (MixDrawsNothing()) {
    return;
  }
  PathPaint paint = PaintFor(fill, stroke, state.brush);
  ApplyForegroundMix(paint, state.brush);
  Emit(ToOutput(logical), paint);
}

void Canvas::DrawPolyline(const PathData& logical) {
  // Inside a path the flags are ignored, so only a polyline drawn directly turns into a fill.
  const bool fillInstead = !recording_ && state.pen.style == Pen::Style::none;
  Draw(logical, fillInstead, !fillInstead);
}

// Neither the foreground mix nor the opaque-background dash handling applies here, and nothing is
// gathered while recording.
void Canvas::FillWith(const PathData& logical, const Brush& brush) {
  if (recording_) {
    return;
  }
  writer_.Path(ToOutput(logical), PaintFor(true, false, brush));
}

void Canvas::BeginPath() {
  path_.clear();
  figureOpen_ = false;
  recording_ = true;
}

void Canvas::AbortPath() {
  path_.clear();
  recording_ = false;
}

void Canvas::CloseFigure() {
  // A close is added once: not to an empty path and not twice in a row.
  if (recording_ && !path_.empty() && path_.back().kind != PathSegment::Kind::close) {
    path_.push_back({PathSegment::Kind::close, {}});
  }
  figureOpen_ = false;
}

void Canvas::DrawPath(bool fill, bool stroke) {
  recording_ = false;
  PathData path;
  // Swapping leaves the gathered path empty; its points are already in output space, so they are
  // not mapped again.
  path.swap(path_);
  if (fill) {
    // A filled path closes its open figures.
    PathData closed;
    closed.reserve(path.size() + path.size() / 2);
    // Move, line, move, line becomes move, line, close, move, line, close.
    bool open = false;
    for (const PathSegment& segment : path) {
      if (segment.kind == PathSegment::Kind::move && open) {
        closed.push_back({PathSegment::Kind::close, {}});
      }
      closed.push_back(segment);
      open = segment.kind != PathSegment::Kind::close;
    }
    if (open) {
      closed.push_back({PathSegment::Kind::close, {}});
    }
    path.swap(closed);
  }
  // The gathered path is consumed even when the mix draws nothing.
  if (MixDrawsNothing()) {
    return;
  }
  PathPaint paint = PaintFor(fill, stroke, state.brush);
  ApplyForegroundMix(paint, state.brush);
  Emit(path, paint);
}

void Canvas::ClipToPath(unsigned mode) {
  recording_ = false;
  PathData path;
  path.swap(path_);
  if (path.empty()) {
    return;
  }
  // Copy replaces the clip; every other mode nests the path under the current clip.
  const int parent = mode == 5 /* RGN_COPY */ ? 0 : state.clipId;
  if (mode == 4 /* RGN_DIFF */) {
    AppendOutsideOf(path);
    state.clipId = writer_.AddClip(path, parent, true);
    // The clip is no longer a plain box, so IntersectClip cannot take its shortcut.
    state.clipBox.reset();
    return;
  }
  state.clipId = writer_.AddClip(path, parent, !state.windingFill);
  state.clipBox.reset();
}

void Canvas::IntersectClip(const Box& logical) {
  PathData path;
  // When the mapping neither rotates nor skews and the clip is none or a known box, boxes are
  // intersected in output space and written as a fresh top-level clip.
  const bool upright = toOutput_.b == 0 && toOutput_.c == 0;
  if (upright && (state.clipId == 0 || state.clipBox)) {
    const Point a = toOutput_.Apply({logical.left, logical.top});
    const Point b = toOutput_.Apply({logical.right, logical.bottom});
    Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (state.clipBox) {
      box = {std::max(box.left, state.clipBox->left), std::max(box.top, state.clipBox->top),
             std::min(box.right, state.clipBox->right),
             std::min(box.bottom, state.clipBox->bottom)};
      // Disjoint boxes collapse to zero width: 0–10 against a clip of 20–30 gives left 20 and
      // right max(10, 20) = 20.
      box.right = std::max(box.right, box.left);
      box.bottom = std::max(box.bottom, box.top);
    }
    AppendRectangle(path, box);
    state.clipId = writer_.AddClip(path, 0, false);
    state.clipBox = box;
    return;
  }
  AppendRectangle(path, logical);
  state.clipId = writer_.AddClip(ToOutput(path), state.clipId, false);
  state.clipBox.reset();
}

void Canvas::ExcludeClip(const Box& logical) {
  PathData path;
  AppendOutsideOf(path);
  PathData hole;
  AppendRectangle(hole, logical);
  hole = ToOutput(hole);
  path.insert(path.end(), hole.begin(), hole.end());
  state.clipId = writer_.AddClip(path, state.clipId, true);
  state.clipBox.reset();
}

void Canvas::ClipToOutputRects(const std::vector<Box>& outputRects, unsigned mode) {
  // An empty region removes the clip under copy; any other mode leaves the clip unchanged.
  if (outputRects.empty()) {
    if (mode == 5 /* RGN_COPY */) {
      state.clipId = 0;
      state.clipBox.reset();
    }
    return;
  }
  PathData path;
  if (mode == 4 /* RGN_DIFF */) {
    AppendOutsideOf(path);
  }
  for (const Box& box : outputRects) {
    AppendRectangle(path, box);
  }
  // Only AND and DIFF keep the current clip as the parent; other modes start from the rectangles
  // alone.
  const int parent = mode == 1 /* RGN_AND */ || mode == 4 ? state.clipId : 0;
  state.clipId = writer_.AddClip(path, parent, mode == 4);
  state.clipBox.reset();
}

void Canvas::Text(std::string utf8, Point logical, const std::vector<double>& advances,
                  std::size_t characters) {
  if (recording_ || utf8.empty()) {
    return;
  }
  // Bit 1 of the alignment makes text start at, and move, the current position.
  const bool updateCurrent = (state.textAlign & 1) != 0;
  const Point reference = updateCurrent ? state.current : logical;
  const Font& font = state.font;
  const double scale = toOutput_.LengthScale();
  // A negative height is the em itself; a positive one is the cell, taken as 1.15 em, so 23 gives
  // 20. Height 0 means twelve device pixels in logical units.
  double em = font.height < 0 ? -font.height : font.height / 1.15;
  if (font.height == 0) {
    em = scale > 0 ? 12 * unitsPerPixel_ / scale : 12;
  }
  Affine linear = toOutput_;
  linear.e = linear.f = 0;
  // A mirroring mapping, such as one whose y axis points up, is flipped back so glyphs stay
  // upright.
  if (linear.Determinant() < 0) {
    linear = linear.After(Affine::Scale(1, -1));
  }
  // Escapement is in tenths of a degree: 900 gives an angle of minus pi over 2.
  const double angle = -font.escapement / 10 * std::numbers::pi / 180;
  const Affine rotate{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
  const Point at = toOutput_.Apply(reference);

  TextRun run;
  run.utf8 = std::move(utf8);
  run.placement = Affine::Translate(at.x, at.y).After(linear).After(rotate);
  run.fontSize = em;
  run.font = &font;
  run.color = state.textColor;
  run.clipId = state.clipId;
  // Vertical bits: 24 is baseline, 8 bottom and anything else top, which puts the baseline one
  // ascent below the reference point.
  switch (state.textAlign & 24) {
    case 24:
      run.baselineShift = 0;
      break;  // TA_BASELINE
    case 8:
      run.baselineShift = -kDescent * em;
      break;  // TA_BOTTOM
    default:
      run.baselineShift = kAscent * em;
      break;  // TA_TOP
  }
  const unsigned horizontal = state.textAlign & 6;
  double total = 0;
  for (const double advance : advances) {
    total += advance;
  }
  // Per-character positions need one advance per character: centring three advances of 10 gives x
  // = -15, -5 and 5. Otherwise the anchor places the text.
  if (!advances.empty() && advances.size() == characters) {
    double x = horizontal == 6 ? -total / 2 : horizontal == 2 ? -total : 0;
    for (const double advance : advances) {
      run.xs.push_back(x);
      x += advance;
    }
  } else {
    run.anchor = horizontal == 6 ? "middle" : horizontal == 2 ? "end" : "start";
  }
  if (state.opaqueBackground && !run.xs.empty()) {
    // An opaque background fills the character cells first; their width is
    // known only from the advances.
    const double left = run.xs.front(), right = left + total;
    PathData cell;
    AppendRectangle(cell, {std::min(left, right), run.baselineShift - kAscent * em,
                           std::max(left, right), run.baselineShift + kDescent * em});
    for (PathSegment& segment : cell) {
      for (Point& p : segment.p) {
        p = run.placement.Apply(p);
      }
    }
    writer_.Path(cell,
                 PaintFor(true, false, Brush{Brush::Style::solid, state.backgroundColor, 0, {}}));
  }
  writer_.Text(run);
  // Only left-aligned text moves the current position, by the sum of its advances.
  if (updateCurrent && horizontal == 0) {
    state.current.x += total;
  }
}

void Canvas::TextWithin(const std::optional<Box>& clipLogical, std::string utf8, Point logical,
                        const std::vector<double>& advances, std::size_t characters) {
  if (!clipLogical || recording_) {
    Text(std::move(utf8), logical, advances, characters);
    return;
  }
  // The clip is narrowed for this one text, then restored with its box.
  const int keptClip = state.clipId;
  const std::optional<Box> keptBox = state.clipBox;
  IntersectClip(*clipLogical);
  Text(std::move(utf8), logical, advances, characters);
  state.clipId = keptClip;
  state.clipBox = keptBox;
}

std::optional<PngImage> Canvas::Decode(const DibSource& source, std::optional<PixelRect> crop) {
  const auto size = DibSize(source.info);
  if (!size) {
    return std::nullopt;
  }
  // The multiplication is done in 64 bits so two large dimensions cannot wrap.
  const auto pixels =
      static_cast<unsigned long long>(size->width) * static_cast<unsigned long long>(size->height);
  if (pixels > pixelsLeft_) {
    return std::nullopt;
  }
  // Pixels are spent before decoding, so a bitmap that then fails still uses up its share.
  pixelsLeft_ -= static_cast<std::size_t>(pixels);
  return DecodeDib(source, RoomLeft() / 4, crop);
}

void Canvas::Bitmap(const DibSource& source, std::optional<PixelRect> crop, const Box& logical) {
  if (recording_) {
    return;
  }
  const auto image = Decode(source, crop);
  if (!image) {
    return;
  }
  // Maps the unit square onto the box; a negative width or height mirrors the image.
  const Affine unitToLogical{
      logical.right - logical.left, 0, 0, logical.bottom - logical.top, logical.left, logical.top};
  writer_.Image(EncodePng(*image), toOutput_.After(unitToLogical), state.clipId);
}

Brush Canvas::PatternBrush(const DibSource& source) {
  Brush brush;
  const auto image = Decode(source, std::nullopt);
  if (!image) {
    // An undecodable pattern leaves the brush in its default style, painting mid grey.
    brush.color = {128, 128, 128};
    return brush;
  }
  brush.style = Brush::Style::pattern;
  brush.patternFill =
      writer_.ImagePatternFill(EncodePng(*image), image->width, image->height, unitsPerPixel_);
  return brush;
}

}  // namespace korvalin::metafile
