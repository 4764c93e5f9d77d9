// SPDX-License-Identifier: MIT
// Draws GDI's primitives with the device context's pen, brush and font into
// the SVG: logical coordinates go through the mapping given by the player,
// and between BeginPath and EndPath the outlines are gathered instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "DeviceContext.h"
#include "DibImage.h"
#include "Geometry.h"
#include "SvgWriter.h"

namespace korvalin::metafile {

class Canvas {
 public:
  // `unitsPerPixel`: the output length of one device pixel, for the
  // thinnest lines and hatch cells.
  Canvas(std::size_t maxBytes, double unitsPerPixel)
      : writer_(maxBytes), unitsPerPixel_(unitsPerPixel), pixelsLeft_(maxBytes) {}

  DcState state;
  DcStack saved;

  void SetMapping(const Affine& logicalToOutput) {
    if (logicalToOutput.IsFinite()) {
      toOutput_ = logicalToOutput;
    }
  }
  const Affine& Mapping() const { return toOutput_; }
  void SetUnitsPerPixel(double unitsPerPixel) { unitsPerPixel_ = unitsPerPixel; }

  // Shapes in logical coordinates, filled and/or outlined as GDI would.
  void Draw(const PathData& logical, bool fill, bool stroke);
  void FillWith(const PathData& logical, const Brush& brush);
  // An open line of points (Polyline). GDI strokes it and never fills it, so
  // without a pen it shows nothing at all; exporters that write the fill of an
  // open shape this way, a brush selected and no pen, mean that fill, and get
  // it.
  void DrawPolyline(const PathData& logical);
  // Lines or curves from the current position (LineTo, PolylineTo, ArcTo...):
  // inside a path they continue the open figure. Moves the current position
  // to `end`.
  void Continue(const PathData& logicalWithoutMove, Point end);
  void MoveTo(Point logical);

  // Paths (EMF).
  void BeginPath();
  void EndPath() { recording_ = false; }
  void AbortPath();
  void CloseFigure();
  bool Recording() const { return recording_; }
  void DrawPath(bool fill, bool stroke);
  void ClipToPath(unsigned mode);

  // The clip, by rectangles in logical coordinates or output-space regions.
  void IntersectClip(const Box& logical);
  void ExcludeClip(const Box& logical);
  void ClipToOutputRects(const std::vector<Box>& outputRects, unsigned mode);
  void ResetClip() {
    state.clipId = 0;
    state.clipBox.reset();
  }

  void Text(std::string utf8, Point logical, const std::vector<double>& advances,
            std::size_t characters);
  // The same, clipped to a logical rectangle as well when there is one.
  void TextWithin(const std::optional<Box>& clipLogical, std::string utf8, Point logical,
                  const std::vector<double>& advances, std::size_t characters);
  // The bitmap into the logical rectangle (x, y, w, h); w or h may be negative.
  void Bitmap(const DibSource& source, std::optional<PixelRect> crop, const Box& logical);
  // A brush from a pattern bitmap.
  Brush PatternBrush(const DibSource& source);

  std::size_t RoomLeft() const { return writer_.RoomLeft(); }
  SvgWriter& Writer() { return writer_; }

 private:
  PathPaint PaintFor(bool fill, bool stroke, const Brush& brush);
  // The pen and brush colours after the foreground mix, for the mixes that
  // do not depend on what is already drawn.
  void ApplyForegroundMix(PathPaint& paint, const Brush& brush) const;
  bool MixDrawsNothing() const;
  // Writes a shape; an opaque background fills a broken line's gaps.
  void Emit(const PathData& outputPath, PathPaint paint);
  std::string FillOf(const Brush& brush);
  PathData ToOutput(const PathData& logical) const;
  // The bitmap in `source`, or nothing when it is malformed, too large for
  // the room left, or past what the whole picture may decode.
  std::optional<PngImage> Decode(const DibSource& source, std::optional<PixelRect> crop);

  SvgWriter writer_;
  double unitsPerPixel_;
  Affine toOutput_;
  bool recording_ = false;
  bool figureOpen_ = false;  // the path's last figure goes on from the current position
  PathData path_;            // output space
  // Every bitmap decoded costs its whole size in pixels, however little of
  // it is drawn (a run-length-encoded one is expanded whole), so the picture
  // as a whole may decode no more pixels than its output may hold bytes:
  // time stays linear in the input.
  std::size_t pixelsLeft_;
};

}  // namespace korvalin::metafile
