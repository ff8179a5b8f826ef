/*
 * Stores a line as a start point plus a unit direction and solves for intersections, feet and
 * distances on that form. Both constructors here go through Set, which normalizes the direction
 * and hands back the length for Len. Perpendicular and Distance rest on FootPoint, which itself
 * reduces to Intersect.
 */
#include "base/plane_geometry.h"

#include <cmath>
#include <utility>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/rounding.h"

namespace {
// Directions and cross products at or below this magnitude count as zero.
constexpr double kParallelEps = 1e-14;
}  // namespace

double TdVect2D::Set(double dx, double dy) {
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) Fail(ErrorCode::UnusableValue);
  DirX = dx / length;
  DirY = dy / length;
  return length;
}

TdVect2D TdVect2D::Normal() const {
  TdVect2D normal;
  normal.Len = normal.Set(DirY, -DirX);
  return normal;
}

double TdVect2D::Angle() const { return pmath::Atan2(DirY, DirX); }

TdLine2D::TdLine2D(const TdPoint2D& p1, const TdPoint2D& p2) : TdPoint2D(p1) {
  Len = Set(p2.x - p1.x, p2.y - p1.y);
  Valid = true;
}

TdLine2D::TdLine2D(double px, double py, double slope) : TdPoint2D(px, py) {
  // Slope 0.75 gives Len 1.25 and direction (0.8, 0.6).
  Len = Set(1, slope);
  Valid = true;
}

bool TdLine2D::IsVertical() const { return std::fabs(DirX) <= kParallelEps; }

TdPoint2D TdLine2D::PointAtX(double px) const {
  if (IsVertical()) Fail(ErrorCode::UnusableValue);
  return TdPoint2D(px, y + (px - x) * DirY / DirX);
}

void TdLine2D::SetEndX(double px) {
  if (IsVertical()) Fail(ErrorCode::UnusableValue);
  const double t = (px - x) / DirX;
  // Len stays non-negative by reversing the direction: from x = 0 along (1, 0), px = -3 gives t =
  // -3, stored as (-1, 0) with Len 3.
  if (t < 0) {
    DirX = -DirX;
    DirY = -DirY;
    Len = -t;
  } else {
    Len = t;
  }
}

TdPoint2D TdLine2D::Intersect(const TdLine2D& other) const {
  const double a = DirX, b = DirY, c = other.DirX, d = other.DirY;
  const double cross = a * d - b * c;
  if (std::fabs(cross) <= kParallelEps) Fail(ErrorCode::UnusableValue);
  // Signed distance from this start to the crossing, since the direction has unit length. From (0,
  // 0) along (1, 0), a line through (2, 5) along (0, 1) gives g = 2.
  const double g = ((y - other.y) * c + (other.x - x) * d) / cross;
  return TdPoint2D(x + a * g, y + b * g);
}

TdPoint2D TdLine2D::FootPoint(const TdPoint2D& p) const {
  TdLine2D normalLine;
  static_cast<TdPoint2D&>(normalLine) = p;
  static_cast<TdVect2D&>(normalLine) = Normal();
  return Intersect(normalLine);
}

// A p equal to its foot gives a zero vector, which Set rejects.
TdLine2D TdLine2D::Perpendicular(const TdPoint2D& p) const { return TdLine2D(FootPoint(p), p); }

double TdLine2D::Distance(const TdPoint2D& p) const {
  const TdPoint2D foot = FootPoint(p);
  const double dx = p.x - foot.x, dy = p.y - foot.y;
  return std::sqrt(dx * dx + dy * dy);
}

TdRect2D::TdRect2D(double x1, double y1, double x2, double y2) : Min(x1, y1), Max(x2, y2) {
  Normalize();
}

void TdRect2D::Normalize() {
  // Axes swap independently, so corners (5, 1) and (2, 7) become (2, 1) and (5, 7).
  if (Min.x > Max.x) std::swap(Min.x, Max.x);
  if (Min.y > Max.y) std::swap(Min.y, Max.y);
}

TiPoint2D RoundPoint(const TdPoint2D& p) { return TiPoint2D(RoundToInt(p.x), RoundToInt(p.y)); }
