#include "steps/evaluation/form_deviation_contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/rounding.h"
#include "steps/evaluation/form_deviation_pairs.h"

namespace {

using pmath::kPi;
// The ellipse's normal when the reference point lies on its minor axis.
constexpr double kVerticalNormalSlope = 1e11;
// The ellipse is drawn over this share more than its larger diameter.
constexpr double kEllipseWindowShare = 1.2;
// The measured samples searched around the running sample for each ellipse point.
constexpr int32_t kSearchBefore = 15;
constexpr int32_t kSearchAfter = 14;

bool IsNone(double z) { return z == kNoneMarker; }

// The samples of the two tangent points.
struct TTangentSamples {
  int32_t Lo;  // s0
  int32_t Hi;  // s1
};

// The upper half of the nominal circle over the samples s0 .. s1; false when the
// cut line has no radius.
bool DrawCircle(const TFDvGrid& grid, TFDvCut& cut, TTangentSamples t) {
  const double r = cut.Radius;
  if (r <= 0) return false;
  for (int32_t j = t.Lo; j <= t.Hi; ++j) {
    const double d = grid.X[j] - cut.Center.x;
    const double v = r * r - d * d;
    if (v >= 0) cut.RefZ[j] = std::sqrt(v) + cut.Center.y;
  }
  return true;
}

// The upper half of the nominal ellipse, whose axes lie along the leveled frame:
// on a turned cut line it is drawn over the samples j0 - w .. j0 + w (within the
// line), each point turned back about the centre onto the sample nearest it within
// s0 .. s1 (the first point to reach a sample keeps it), and the samples left
// without a point between s0 and s1 are closed from their neighbours. False when
// the cut line has no semi-axes.
bool DrawEllipse(const TFDvGrid& grid, TFDvCut& cut, TTangentSamples t) {
  const double a = cut.EllipseA, b = cut.EllipseB;
  if (a <= 0 || b <= 0) return false;
  const TdPoint2D c = cut.Center;
  double* r = cut.RefZ;
  const double s = cut.Slope;
  if (s == 0) {
    for (int32_t j = t.Lo; j <= t.Hi; ++j) {
      const double d = grid.X[j] - c.x;
      const double v = b * b * (1 - d * d / (a * a));
      if (v >= 0) r[j] = std::fabs(std::sqrt(v)) + c.y;
    }
    return true;
  }
  const int64_t w = TruncToInt(std::max(2 * a, 2 * b) / grid.Step * kEllipseWindowShare) / 2;
  const int64_t first = std::max<int64_t>(grid.ZeroId - w, 0);
  const int64_t last = std::min<int64_t>(grid.ZeroId + w, int64_t{grid.Samples} - 1);
  const TFDvTurn turn(s);
  for (int64_t j = first; j <= last; ++j) {
    const double d = grid.X[j] - c.x;
    const double v = b * b * (1 - d * d / (a * a));
    if (v < 0) continue;
    const double z = std::fabs(std::sqrt(v)) + c.y;
    const TdPoint2D back = turn.Back(d, z - c.y);
    const int32_t k = TruncToInt((back.x + c.x) / grid.Step + grid.ZeroId + 0.5);
    if (k >= t.Lo && k <= t.Hi && IsNone(r[k])) r[k] = back.y + c.y;
  }
  for (int32_t k = t.Lo + 1; k <= t.Hi - 1; ++k) {
    if (!IsNone(r[k])) continue;
    r[k] = !IsNone(r[k - 1]) && !IsNone(r[k + 1]) ? (r[k - 1] + r[k + 1]) / 2 : r[k - 1];
  }
  return true;
}

// The flank lines from their areas up to the tangent points.
void DrawFlanks(const TFDvGrid& grid, TFDvCut& cut, TTangentSamples t) {
  if (cut.Lo.Valid && cut.LoArea.Dev >= 0) {
    for (int32_t j = cut.LoArea.First; j < t.Lo; ++j) cut.RefZ[j] = cut.Lo.PointAtX(grid.X[j]).y;
  }
  if (cut.Hi.Valid && cut.HiArea.Dev >= 0) {
    for (int32_t j = t.Hi + 1; j <= cut.HiArea.Last; ++j) cut.RefZ[j] = cut.Hi.PointAtX(grid.X[j]).y;
  }
}

// Whether the angle of the perpendicular (dx, dz) from a line exceeds the line's own
// angle `angle` (both atan2, in (-pi, pi]). The perpendicular lies a quarter turn to
// the left or the right of the line; only where that quarter turn wraps past pi does
// the left one come out smaller, so the side decides without an atan2 per sample.
bool PerpendicularExceeds(const TdLine2D& line, double angle, double dx, double dz) {
  const double side = line.DirX * dz - line.DirY * dx;
  if (side > 0) return angle <= kPi / 2;
  if (side < 0) return angle <= -kPi / 2;
  return pmath::Atan2(dz, dx) > angle;
}

// Calls visit(j, lane) for the samples j = from .. last - 1 in order, each pair of
// them first filled by fill(j, both) (both false for a last sample alone), until
// visit returns true; whether it did.
template <class Fill, class Visit>
bool ForSamplePairs(int32_t from, int32_t last, Fill fill, Visit visit) {
  for (int32_t j = from; j < last; j += 2) {
    const bool both = j + 1 < last;
    fill(j, both);
    if (visit(j, 0)) return true;
    if (both && visit(j + 1, 1)) return true;
  }
  return false;
}

// The three scans over the measured samples of one cut line, with the running
// sample that each hands on to the next, and the statistics they fill.
class TDeviationScan {
 public:
  TDeviationScan(const TFDvGrid& grid, TFDvCut& cut, TTangentSamples t) : grid_(grid), cut_(cut), t_(t) {
    for (TCustomStats* stats : {&lo_, &arc_, &hi_, &all_}) stats->Start(grid.Samples);
  }

  // From the first valid sample, the samples whose foot on the lower line lies
  // after the area's first sample, until one reaches the lower tangent point.
  void LowerFlank() {
    const TdLine2D& lo = cut_.Lo;
    const double angle = lo.Angle();
    TFDvFeet f;
    const auto fill = [&](int32_t j, bool both) { FillFeet(lo, j, both, f); };
    const auto visit = [&](int32_t j, int lane) {
      if (Skipped(j)) return false;
      const int32_t k = TruncToInt(f.Position[lane]);
      if (k >= t_.Lo) {
        running_ = j;
        return true;
      }
      if (k <= cut_.LoArea.First) return false;
      const double d = f.Distance[lane];
      cut_.DeltaZ[k] = PerpendicularExceeds(lo, angle, f.Dx[lane], f.Dz[lane]) ? d : -d;
      if (k < cut_.LoArea.Dev) Count(lo_, d, k);
      return false;
    };
    if (!ForSamplePairs(cut_.First, cut_.Last, fill, visit)) running_ = 0;
  }

  // The samples whose ray from the centre meets the circle between the tangent
  // points, until one meets it beyond the upper one.
  void CircleArc() {
    const double r = cut_.Radius;
    const TdPoint2D& c = cut_.Center;
    TFDvRays rays;
    const auto fill = [&](int32_t j, bool both) {
      if (both) {
        RaysFromCenterPair(grid_, c, r, X() + j, H() + j, rays);
      } else {
        RaysFromCenterPlain(grid_, c, r, X()[j], H()[j], rays, 0);
      }
    };
    const auto visit = [&](int32_t j, int lane) {
      if (Skipped(j)) return false;
      if (rays.Length[lane] == 0) Fail(ErrorCode::UnusableValue);  // the point at the centre has no ray
      const int32_t k = TruncToInt(rays.Position[lane]);
      if (k < t_.Lo) return false;
      if (k > t_.Hi) {
        running_ = j;
        return true;
      }
      const double deviation = rays.Length[lane] - r;
      cut_.DeltaZ[k] = deviation;
      if (InArc(k)) Count(arc_, std::fabs(deviation), k);
      return false;
    };
    if (!ForSamplePairs(running_, cut_.Last, fill, visit)) running_ = 0;
  }

  // For each reference sample of the arc, the measured sample nearest the
  // ellipse's normal there, searched around the running sample (within the line),
  // which then moves to it.
  void EllipseArc() {
    const double a = cut_.EllipseA, b = cut_.EllipseB;
    const TdPoint2D& c = cut_.Center;
    const double s = cut_.Slope;
    const TFDvTurn turn(s);
    for (int32_t k = t_.Lo; k <= t_.Hi; ++k) {
      if (IsNone(cut_.RefZ[k]) || IsNone(cut_.Heights[k])) continue;
      const TdPoint2D q(grid_.X[k], cut_.RefZ[k]);
      // q in the ellipse's own axes.
      const double u = turn.Sin * (q.y - c.y) + turn.Cos * (q.x - c.x);
      const double v = turn.Cos * (q.y - c.y) - turn.Sin * (q.x - c.x);
      const double t = u != 0 ? a * a * v / (b * b * u) : kVerticalNormalSlope;
      const TdLine2D normal(q.x, q.y, pmath::Tan(pmath::Atan(t) + s));
      const int32_t i = NearestTo(normal);
      if (i < 0) continue;
      const TdPoint2D h(grid_.X[i], cut_.Heights[i]);
      const double dist = std::sqrt(Square(h.x - q.x) + Square(h.y - q.y));
      const bool inside = Square(q.x - c.x) + Square(q.y - c.y) > Square(h.x - c.x) + Square(h.y - c.y);
      cut_.DeltaZ[k] = inside || h.y < c.y ? -dist : dist;
      if (InArc(k)) Count(arc_, dist, k);
      running_ = i;
    }
  }

  // From the running sample, the samples whose foot on the upper line lies after
  // the upper tangent point, until one reaches the area's last sample.
  void UpperFlank() {
    const TdLine2D& hi = cut_.Hi;
    TFDvFeet f;
    const auto fill = [&](int32_t j, bool both) { FillFeet(hi, j, both, f); };
    const auto visit = [&](int32_t j, int lane) {
      if (Skipped(j)) return false;
      const int32_t k = TruncToInt(f.Position[lane]);
      if (k >= cut_.HiArea.Last) return true;
      if (k <= t_.Hi) return false;
      const double d = f.Distance[lane];
      // Inside the material the perpendicular points down and back: its angle lies
      // strictly between pi and 3 pi / 2.
      cut_.DeltaZ[k] = f.Dx[lane] < 0 && f.Dz[lane] < 0 ? -d : d;
      if (k > cut_.HiArea.Dev) Count(hi_, d, k);
      return false;
    };
    ForSamplePairs(running_, cut_.Last, fill, visit);
  }

  // Each statistic holds the largest absolute deviation as Min, Max and Mean.
  void Finish() {
    for (TCustomStats* stats : {&lo_, &arc_, &hi_, &all_}) {
      const double largest = LargestMagnitude(stats->Values.Data, stats->Count);
      stats->Calc();
      if (largest >= 0) {
        stats->Min = stats->Max = stats->Mean = largest;
      } else {
        stats->Count = 0;
      }
      stats->MeanIndex = -1;
    }
    cut_.DevLo = lo_;
    cut_.DevArc = arc_;
    cut_.DevHi = hi_;
    cut_.DevAll = all_;
  }

 private:
  static double Square(double v) { return v * v; }

  const double* X() const { return grid_.X.data(); }
  // The feet of sample j (and j + 1 with both) on a flank line.
  void FillFeet(const TdLine2D& line, int32_t j, bool both, TFDvFeet& f) const {
    if (both) {
      FeetOnLinePair(grid_, line, X() + j, H() + j, f);
    } else {
      FeetOnLinePlain(grid_, line, X()[j], H()[j], f, 0);
    }
  }
  const double* H() const { return cut_.Heights; }
  bool Skipped(int32_t j) const { return IsNone(cut_.RefZ[j]) || IsNone(cut_.Heights[j]); }
  int32_t SampleOf(double x) const { return TruncToInt(x / grid_.Step + grid_.ZeroId + 0.5); }
  bool InArc(int32_t k) const { return cut_.ArcFirst <= k && k <= cut_.ArcLast; }

  void Count(TCustomStats& part, double d, int32_t k) {
    part.Add(d, k);
    all_.Add(d, k);
  }

  // The measured sample of the search window nearest a line (the first of equal
  // distance), passing over none markers; -1 when there is none.
  int32_t NearestTo(const TdLine2D& line) const {
    const int32_t first = std::max(running_ - kSearchBefore, 0);
    const int32_t last = std::min(running_ + kSearchAfter, grid_.Samples - 1);
    int32_t nearest = -1;
    double best = 0;
    for (int32_t i = first; i <= last; ++i) {
      if (IsNone(cut_.Heights[i])) continue;
      const double d = DistanceToLine(line, grid_.X[i], cut_.Heights[i]);
      if (nearest < 0 || d < best) {
        nearest = i;
        best = d;
      }
    }
    return nearest;
  }

  const TFDvGrid& grid_;
  TFDvCut& cut_;
  const TTangentSamples t_;
  int32_t running_ = 0;
  TCustomStats lo_, arc_, hi_, all_;
};

}  // namespace

TFDvArcOverlap MeasureDeviations(const TFDvGrid& grid, TFDvShapeKind shape, TFDvCut& cut) {
  const int32_t samples = grid.Samples;
  std::fill_n(cut.RefZ, samples, kNoneMarker);
  TFDvArcOverlap overlap;
  if (!(cut.LoTangent.Valid && cut.HiTangent.Valid)) return overlap;
  const TTangentSamples t{grid.IndexOf(cut.LoTangent.x), grid.IndexOf(cut.HiTangent.x)};
  if (!(0 <= t.Lo && t.Lo < t.Hi && t.Hi < samples)) return overlap;
  if (!(0 <= cut.ArcFirst && cut.ArcFirst < cut.ArcLast && cut.ArcLast < samples)) return overlap;

  const bool circle = shape == TFDvShapeKind::Circle;
  if (!(circle ? DrawCircle(grid, cut, t) : DrawEllipse(grid, cut, t))) return overlap;
  DrawFlanks(grid, cut, t);

  if (!(cut.LoArea.First < cut.LoArea.Dev && cut.LoArea.First >= 0 && cut.HiArea.Last < samples)) return overlap;
  overlap.Lo = cut.ArcFirst < cut.LoArea.Dev;
  overlap.Hi = cut.HiArea.Dev < cut.ArcLast;
  TDeviationScan scan(grid, cut, t);
  scan.LowerFlank();
  if (circle) {
    scan.CircleArc();
  } else {
    scan.EllipseArc();
  }
  scan.UpperFlank();
  scan.Finish();
  return overlap;
}
