// SPDX-License-Identifier: MIT
// Writes the SVG document: paths, clip paths, patterns, images and text in
// output coordinates, with a hard limit on the document's size.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "Geometry.h"

namespace korvalin::metafile {

struct PathPaint {
  std::string fill = "none";  // "none", "#rrggbb" or "url(#id)"
  bool evenOdd = true;
  std::string stroke = "none";
  double strokeWidth = 1;
  std::vector<double> dashes;
  Pen::Cap cap = Pen::Cap::round;
  Pen::Join join = Pen::Join::round;
  double miterLimit = 10;
  int clipId = 0;
};

struct TextRun {
  std::string utf8;
  Affine placement;  // the text's own space (baseline along x, y down) to output
  double fontSize = 12;
  const Font* font = nullptr;
  Color color;
  std::string anchor = "start";  // start, middle, end
  double baselineShift = 0;      // added to y, in the text's space
  std::vector<double> xs;        // each character's x, when known
  int clipId = 0;
};

struct Frame {
  double x = 0, y = 0, width = 0, height = 0;  // the viewBox
  std::string widthAttr, heightAttr;           // with units
};

std::string ColorText(Color color);

class SvgWriter {
 public:
  explicit SvgWriter(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  void Path(const PathData& outputPath, const PathPaint& paint);
  // A clip path of `outputPath` inside the clip `parent` (0: none); its id.
  int AddClip(const PathData& outputPath, int parent, bool evenOdd);
  // A hatch pattern, `cell` output units square, as a fill value.
  std::string HatchFill(unsigned hatch, Color color, const Color* background, double cell);
  // A pattern of an image, each pixel `pixel` output units, as a fill value.
  std::string ImagePatternFill(const std::string& png, std::uint32_t width, std::uint32_t height,
                               double pixel);
  // An image filling the unit square mapped by `placement`.
  void Image(const std::string& png, const Affine& placement, int clipId);
  void Text(const TextRun& run);

  // The extent of everything drawn, in output units; false when nothing was.
  bool DrawnExtent(Frame& frame) const;
  std::string Finish(const Frame& frame) const;

  std::size_t RoomLeft() const;

 private:
  void Grow(std::string& part, const std::string& text);
  std::string PathText(const PathData& path);
  void Note(Point p);
  std::string Number(double value) const;

  std::size_t maxBytes_;
  std::string defs_;
  std::string body_;
  int nextId_ = 1;
  std::map<std::string, std::string> hatches_;
  bool drawn_ = false;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

}  // namespace korvalin::metafile
