#include "steps/evaluation/form_deviation_shape.h"

#include <cmath>

#include "base/numeric_helpers.h"
#include "base/portable_math.h"

namespace {

using pmath::kPi;
// Cut lines with a smaller opening angle (degrees) get no shape.
constexpr double kSmallestOpening = 0.5;
// Length of the tangent lines, which also stands as the distance of the shape from
// each flank line.
constexpr double kCircleTangentLength = 1e-10;
constexpr double kEllipseTangentLength = 1e-8;
// An ellipse's tangent line is the perpendicular to the flank through a point this
// far off the tangent point.
constexpr double kEllipseTangentOffset = 0.05;
// The slope that stands for a vertical flank line.
constexpr double kVerticalSlope = 1e8;

// The perpendicular from `toward` onto a flank line, starting at its foot, with
// its length replaced.
TdLine2D TangentLine(const TdLine2D& flank, const TdPoint2D& toward, double length) {
  TdLine2D tangent = flank.Perpendicular(toward);
  tangent.Len = length;
  return tangent;
}

// The arc between the samples of the end points of the two tangent lines.
void SetArcBetweenTangents(const TFDvGrid& grid, TFDvCut& cut) {
  const int32_t p = grid.IndexOf(cut.LoTangent.GetEndPoint().x);
  const int32_t q = grid.IndexOf(cut.HiTangent.GetEndPoint().x);
  if (p <= q) {
    SetFDvArcArea(cut, p, q, grid.Samples);
  } else {
    SetFDvArcArea(cut, -1, -1, grid.Samples);
  }
}

// The circle of radius R touching both lines: its centre lies on the bisector at
// R / sin(half the opening angle) below the top point.
void PlaceCircle(double radius, TFDvCut& cut) {
  const double phi = (cut.Lo.Angle() + cut.Hi.Angle()) / 2;
  const double distance = radius / pmath::Sin(cut.Angle * 0.5 * kPi / 180);
  cut.Center = TdPoint2D(cut.Top.x - distance * pmath::Cos(phi), cut.Top.y - distance * pmath::Sin(phi));
  cut.Radius = radius;
  cut.LoTangent = TangentLine(cut.Lo, cut.Center, kCircleTangentLength);
  cut.HiTangent = TangentLine(cut.Hi, cut.Center, kCircleTangentLength);
  cut.DeltaLo = cut.DeltaHi = kCircleTangentLength;
}

double SlopeOf(const TdLine2D& line) {
  if (line.DirX == 0) return line.DirY >= 0 ? kVerticalSlope : -kVerticalSlope;
  return line.DirY / line.DirX;
}

TdPoint2D Along(const TdPoint2D& from, double angle, double length) {
  return TdPoint2D(from.x + length * pmath::Cos(angle), from.y + length * pmath::Sin(angle));
}

// The ellipse touching both lines: its tangent points for the two slopes, relative
// to its centre, fix the chord between the touching points; the triangle of the top
// point and the two touching points, solved by the law of sines, places them on the
// lines. False when a tangent point does not exist.
bool PlaceEllipse(double a, double b, TFDvCut& cut) {
  TdPoint2D t0, t1;
  if (!EllipseTangentPoint(a, b, SlopeOf(cut.Lo), &t0) || !EllipseTangentPoint(a, b, SlopeOf(cut.Hi), &t1)) {
    return false;
  }
  const double lo = cut.Lo.Angle(), hi = cut.Hi.Angle();
  const double dx = t1.x - t0.x, dz = t1.y - t0.y;
  const double phi = pmath::Atan2(dz, dx);
  const double chord = std::sqrt(dx * dx + dz * dz);
  const double g = pmath::Sin(hi - lo);
  const TdPoint2D onLo = Along(cut.Top, lo + kPi, pmath::Sin(phi - (hi - kPi)) * chord / g);
  const TdPoint2D onHi = Along(cut.Top, hi + kPi, pmath::Sin(lo - phi) * chord / g);
  cut.Center = TdPoint2D(onLo.x - t0.x, onLo.y - t0.y);
  cut.EllipseA = a;
  cut.EllipseB = b;
  cut.LoTangent = TangentLine(cut.Lo, Along(onLo, lo + kPi / 2, kEllipseTangentOffset), kEllipseTangentLength);
  cut.HiTangent = TangentLine(cut.Hi, Along(onHi, hi + kPi / 2, kEllipseTangentOffset), kEllipseTangentLength);
  cut.DeltaLo = cut.DeltaHi = kEllipseTangentLength;
  return true;
}

// The line between two points turned back: -104 when they coincide.
TdLine2D TurnedBack(const TFDvTurn& turn, const TdLine2D& line) {
  return TdLine2D(turn.Back(line.GetStartPoint()), turn.Back(line.GetEndPoint()));
}

}  // namespace

bool EllipseTangentPoint(double a, double b, double m, TdPoint2D* point) {
  const double a2 = IntPower(a, 2), b2 = IntPower(b, 2), a4 = IntPower(a, 4);
  // The formula below divides by m; its limit at m = 0 is the top of the ellipse.
  if (m == 0) {
    *point = TdPoint2D(0, b);
    return true;
  }
  const double x2 = 1 / (b2 / (a4 * (m * m)) + 1 / a2);
  if (x2 < 0) return false;
  const double x = m > 0 ? -std::sqrt(x2) : std::sqrt(x2);
  *point = TdPoint2D(x, -(x * b2 / (a2 * m)));
  return true;
}

bool PlaceNominalShape(const TFDvGrid& grid, const TFDvAreaOffsets& areas, const TFDvShape& shape, TFDvCut& cut) {
  if (shape.Kind == TFDvShapeKind::None || !(cut.Lo.Valid && cut.Hi.Valid) || cut.Angle < kSmallestOpening) {
    return false;
  }
  if (shape.Kind == TFDvShapeKind::Circle) {
    PlaceCircle(shape.Radius, cut);
  } else if (!PlaceEllipse(shape.A, shape.B, cut)) {
    return false;
  }
  PlaceFlankAreas(cut, areas, cut.ZeroId, true, grid.Samples);
  SetArcBetweenTangents(grid, cut);
  return true;
}

bool TurnBackToMeasuredFrame(const TFDvGrid& grid, TFDvCut& cut) {
  if (cut.Slope == 0) return false;
  const TFDvTurn turn(cut.Slope);
  // The sample of the measured line that a point of the leveled profile turns back
  // to (-101 for a point off the line).
  const auto measuredSample = [&](int64_t k) {
    const double x = grid.XAt(k);
    return grid.IndexOf(turn.Back(x, cut.RefZ[k]).x);
  };
  cut.ZeroId = measuredSample(cut.ZeroId);

  TdLine2D lo = TurnedBack(turn, cut.Lo), hi = TurnedBack(turn, cut.Hi);
  cut.Top = lo.Intersect(hi);
  lo.SetEndX(cut.Top.x);
  hi.SetEndX(cut.Top.x);
  cut.Lo = lo;
  cut.Hi = hi;

  cut.LoTangent = TurnedBack(turn, cut.LoTangent);
  cut.HiTangent = TurnedBack(turn, cut.HiTangent);
  cut.Center = turn.Back(cut.Center);

  const TFDvArea loArea = cut.LoArea, hiArea = cut.HiArea;
  const int32_t loFirst = measuredSample(loArea.First), loLast = measuredSample(loArea.Last);
  const int32_t hiFirst = measuredSample(hiArea.First), hiLast = measuredSample(hiArea.Last);
  SetFDvArea(cut.LoArea, loFirst, loLast, loLast, grid.Samples);
  SetFDvArea(cut.HiArea, hiFirst, hiLast, hiFirst, grid.Samples);
  SetArcBetweenTangents(grid, cut);
  return true;
}
