// SPDX-License-Identifier: MIT
// Points, the affine maps between the metafile's spaces, and the outlines of
// GDI's shapes (ellipses, arcs, rounded rectangles) as Bezier curves.
#pragma once

#include <vector>

namespace korvalin::metafile {

struct Point {
  double x = 0;
  double y = 0;
};

// x' = a*x + c*y + e, y' = b*x + d*y + f (SVG's matrix(a b c d e f)).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point ApplyLinear(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // This map after `first`: (this * first)(p) = this(first(p)).
  Affine After(const Affine& first) const;
  double Determinant() const { return a * d - b * c; }
  // How much lengths grow on average (the square root of the area scale).
  double LengthScale() const;
  bool IsFinite() const;

  static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

// One outline: moves, lines, cubic curves and closes, in one space.
struct PathSegment {
  enum class Kind { move, line, cubic, close } kind;
  Point p[3];
};
using PathData = std::vector<PathSegment>;

// A box given by two corners, in any order.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// GDI's arc between the rays through `start` and `end` from the centre of
// `box`, drawn counterclockwise (on a y-down screen) unless `clockwise`.
// The first point is a line (`joinWithLine`) or a move.
void AppendArc(PathData& path, const Box& box, Point start, Point end, bool clockwise,
               bool joinWithLine);
void AppendEllipse(PathData& path, const Box& box);
void AppendRoundRect(PathData& path, const Box& box, double cornerWidth, double cornerHeight);
void AppendRectangle(PathData& path, const Box& box);
// The arc's end point (where a chord or the current position continues).
Point ArcEndPoint(const Box& box, Point end);
Point ArcStartPoint(const Box& box, Point start);

}  // namespace korvalin::metafile
