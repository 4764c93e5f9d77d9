// SPDX-License-Identifier: MIT
#include "Geometry.h"

#include <cmath>
#include <numbers>

namespace korvalin::metafile {

// The result's linear part is this matrix times first's, and its translation is this map applied
// to first's translation. For example, Translate(5, 0).After(Scale(2, 2)) gives a = d = 2 and e =
// 5, so (1, 1) goes to (7, 2).
Affine Affine::After(const Affine& first) const {
  return {a * first.a + c * first.b, b * first.a + d * first.b,     a * first.c + c * first.d,
          b * first.c + d * first.d, a * first.e + c * first.f + e, b * first.e + d * first.f + f};
}

// The absolute value keeps a mirroring map, whose determinant is negative, at a positive scale.
// For example, Scale(4, 1) has determinant 4 and length scale 2.
double Affine::LengthScale() const { return std::sqrt(std::fabs(Determinant())); }

bool Affine::IsFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

namespace {

struct Ellipse {
  double cx, cy, rx, ry;
};

// Half the absolute extents give the radii, so corners given in either order yield the same
// ellipse.
Ellipse EllipseOf(const Box& box) {
  return {(box.left + box.right) / 2, (box.top + box.bottom) / 2,
          std::fabs(box.right - box.left) / 2, std::fabs(box.bottom - box.top) / 2};
}

// Dividing by the radii gives the parametric angle t whose point At(e, t) lies on the ray from the
// centre through p. A zero radius leaves that axis undivided. A point at the centre gets angle 0.
double AngleOf(const Ellipse& e, Point p) {
  const double dx = e.rx > 0 ? (p.x - e.cx) / e.rx : p.x - e.cx;
  const double dy = e.ry > 0 ? (p.y - e.cy) / e.ry : p.y - e.cy;
  if (dx == 0 && dy == 0) {
    return 0;
  }
  return std::atan2(dy, dx);
}

Point At(const Ellipse& e, double t) {
  return {e.cx + e.rx * std::cos(t), e.cy + e.ry * std::sin(t)};
}

// Curves from angle `from` over `sweep` (radians, either sign), at most a
// quarter turn each.
void AppendCurves(PathData& path, const Ellipse& e, double from, double sweep) {
  // Subtracting 1e-9 lets a sweep of a quarter turn, give or take rounding, stay one piece rather
  // than two. The floor of 1 makes even a zero sweep emit one curve. For example, a sweep of 3π/2
  // gives 3 pieces.
  const int pieces =
      std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // This is the control-arm length for a circular arc of angle `step` on the unit circle, later
  // scaled per axis by rx and ry. A quarter turn gives about 0.5523, and a negative step makes k
  // negative so the arms follow the reversed direction.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = from;
  for (int i = 0; i < pieces; ++i) {
    const double t2 = t + step;
    const Point p0 = At(e, t), p3 = At(e, t2);
    // The control points lie along the tangent (-rx sin t, ry cos t): c1 steps forward from p0 and
    // c2 steps back from p3. Only end points are appended, so the caller must already have placed
    // At(e, from).
    const Point c1{p0.x - k * e.rx * std::sin(t), p0.y + k * e.ry * std::cos(t)};
    const Point c2{p3.x + k * e.rx * std::sin(t2), p3.y - k * e.ry * std::cos(t2)};
    path.push_back({PathSegment::Kind::cubic, {c1, c2, p3}});
    t = t2;
  }
}

}  // namespace

Point ArcStartPoint(const Box& box, Point start) {
  const Ellipse e = EllipseOf(box);
  return At(e, AngleOf(e, start));
}

Point ArcEndPoint(const Box& box, Point end) {
  const Ellipse e = EllipseOf(box);
  return At(e, AngleOf(e, end));
}

void AppendArc(PathData& path, const Box& box, Point start, Point end, bool clockwise,
               bool joinWithLine) {
  const Ellipse e = EllipseOf(box);
  const double from = AngleOf(e, start);
  const double to = AngleOf(e, end);
  constexpr double kTurn = 2 * std::numbers::pi;
  // On a y-down screen a growing angle turns clockwise.
  double sweep = clockwise ? to - from : from - to;
  // fmod keeps the sign, so a result at or below 1e-9 gets a full turn added, leaving the sweep in
  // (1e-9, 2π]. Equal start and end angles then draw the whole ellipse. For example, clockwise
  // from 0 to -π/2 gives -π/2, which becomes 3π/2.
  sweep = std::fmod(sweep, kTurn);
  if (sweep <= 1e-9) {
    sweep += kTurn;
  }
  path.push_back(
      {joinWithLine ? PathSegment::Kind::line : PathSegment::Kind::move, {At(e, from), {}, {}}});
  // The sign is restored so a counterclockwise arc walks angles downward.
  AppendCurves(path, e, from, clockwise ? sweep : -sweep);
}

void AppendEllipse(PathData& path, const Box& box) {
  const Ellipse e = EllipseOf(box);
  // The outline starts at angle 0, the right end of the horizontal axis, and runs one full
  // clockwise turn before closing.
  path.push_back({PathSegment::Kind::move, {At(e, 0), {}, {}}});
  AppendCurves(path, e, 0, 2 * std::numbers::pi);
  path.push_back({PathSegment::Kind::close, {}});
}

void AppendRectangle(PathData& path, const Box& box) {
  path.push_back({PathSegment::Kind::move, {{box.left, box.top}, {}, {}}});
  path.push_back({PathSegment::Kind::line, {{box.right, box.top}, {}, {}}});
  path.push_back({PathSegment::Kind::line, {{box.right, box.bottom}, {}, {}}});
  path.push_back({PathSegment::Kind::line, {{box.left, box.bottom}, {}, {}}});
  path.push_back({PathSegment::Kind::close, {}});
}

void AppendRoundRect(PathData& path, const Box& box, double cornerWidth, double cornerHeight) {
  // The corners are normalised first so swapped corners and negative corner sizes work. The radii
  // are capped at half the box: a 100×40 box with a 30×80 corner gives rx 15 and ry 20.
  const double left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const double top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  const double rx = std::min(std::fabs(cornerWidth) / 2, (right - left) / 2);
  const double ry = std::min(std::fabs(cornerHeight) / 2, (bottom - top) / 2);
  if (rx <= 0 || ry <= 0) {
    AppendRectangle(path, {left, top, right, bottom});
    return;
  }
  constexpr double kQuarter = std::numbers::pi / 2;
  path.push_back({PathSegment::Kind::move, {{left + rx, top}, {}, {}}});
  path.push_back({PathSegment::Kind::line, {{right - rx, top}, {}, {}}});
  // The corners are traced clockwise on a y-down screen: top-right from -π/2, then bottom-right
  // from 0, bottom-left from π/2 and top-left from π. Each corner ends where the next straight
  // edge starts.
  AppendCurves(path, {right - rx, top + ry, rx, ry}, -kQuarter, kQuarter);
  path.push_back({PathSegment::Kind::line, {{right, bottom - ry}, {}, {}}});
  AppendCurves(path, {right - rx, bottom - ry, rx, ry}, 0, kQuarter);
  path.push_back({PathSegment::Kind::line, {{left + rx, bottom}, {}, {}}});
  AppendCurves(path, {left + rx, bottom - ry, rx, ry}, kQuarter, kQuarter);
  path.push_back({PathSegment::Kind::line, {{left, top + ry}, {}, {}}});
  AppendCurves(path, {left + rx, top + ry, rx, ry}, 2 * kQuarter, kQuarter);
  path.push_back({PathSegment::Kind::close, {}});
}

}  // namespace korvalin::metafile
