// SPDX-License-Identifier: MIT
// What a metafile's drawing records draw with: the pen, brush and font, the
// colours and modes, the mapping of logical to output space and the clip,
// with SaveDC/RestoreDC's stack of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "PngEncoder.h"

namespace korvalin::metafile {

// A COLORREF's red, green and blue.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  static Color FromColorRef(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
  }
  bool operator==(const Color&) const = default;
};

struct Pen {
  enum class Style { solid, dash, dot, dashDot, dashDotDot, none } style = Style::solid;
  double width = 0;       // logical units; 0 is one device pixel
  bool cosmetic = false;  // always one device pixel wide (EXTCREATEPEN without PS_GEOMETRIC)
  Color color;
  enum class Cap { round, square, flat } cap = Cap::round;
  enum class Join { round, bevel, miter } join = Join::round;
  std::vector<double> dashes;  // PS_USERSTYLE lengths, logical units

  static Pen FromStyle(std::uint32_t style, double width, Color color);
};

struct Brush {
  enum class Style { solid, none, hatched, pattern } style = Style::solid;
  Color color{255, 255, 255};
  unsigned hatch = 0;       // HS_HORIZONTAL .. HS_DIAGCROSS
  std::string patternFill;  // a pattern brush's fill in the SVG

  static Brush FromStyle(std::uint32_t style, Color color, std::uint32_t hatch);
};

struct Font {
  double height = 12;     // logical; negative: the character height, positive: the cell
  double escapement = 0;  // tenths of a degree, counterclockwise
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  unsigned charset = 0;
  std::string faceUtf8;
};

struct Mapping {
  int mode = 1;  // MM_TEXT
  Point windowOrg{0, 0}, windowExt{1, 1};
  Point viewportOrg{0, 0}, viewportExt{1, 1};
  bool windowExtSet = false, windowOrgSet = false;
  Affine world;  // EMF world transform
};

struct DcState {
  Pen pen;
  Brush brush;
  Font font;
  Color textColor{0, 0, 0};
  Color backgroundColor{255, 255, 255};
  bool opaqueBackground = true;
  bool windingFill = false;     // WINDING; ALTERNATE otherwise
  unsigned foregroundMix = 13;  // how pens and brushes meet the picture (SetROP2): R2_COPYPEN
  unsigned textAlign = 0;
  bool clockwiseArcs = false;
  double miterLimit = 10;
  Mapping mapping;
  Point current{0, 0};  // logical
  int clipId = 0;       // 0: none; else the output's clip path
  // When the clip is one upright rectangle (output space): so that a run of
  // IntersectClipRect gives one clip path rather than a chain of them.
  std::optional<Box> clipBox;
};

// SaveDC/RestoreDC. Each saved state is restored at most once, so any run of
// records costs time linear in their number.
class DcStack {
 public:
  void Save(const DcState& state) { saved_.push_back(state); }
  // `which` < 0 counts back from the latest save, > 0 names a save by its
  // number from the first. False (and no change) for a save that is not there.
  bool Restore(int which, DcState& state);

 private:
  std::vector<DcState> saved_;
};

}  // namespace korvalin::metafile
