#include "steps/evaluation/kfactor_points.h"

#include <algorithm>
#include <cmath>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/rounding.h"
#include "imaging/profile_filters.h"

#if !defined(__SSE2__)
#error "the distance profiles need SSE2"
#endif
#include <emmintrin.h>

namespace {

using pmath::kPi;
// Lengths at or below this size count as no length.
constexpr double kShortestLength = 1e-14;
// The line that measures the K radius lies this far inside the material, square to
// the bisector of the flanks.
constexpr double kRadiusLineDepth = 100;
constexpr double kFarAway = 1e100;

double Distance(const TdPoint2D& a, const TdPoint2D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

TdPoint2D SampleAt(const TKFactorLine& line, int64_t i) { return TdPoint2D(line.X[i], line.Z[i]); }

// The sum of v[first .. last], the range cut to the samples of v.
double SumOver(const std::vector<double>& v, int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, static_cast<int64_t>(v.size()) - 1);
  double sum = 0;
  for (int64_t i = first; i <= last; ++i) sum += v[i];
  return sum;
}

// The distances of samples first .. end - 1 from one flank line, its heights in the
// arithmetic of TdLine2D::PointAtX (y + (x - x0) dy / dx; the caller has made sure
// the line is not vertical). Two samples at a time with SSE2, which both builds
// have; lane by lane the same IEEE operations as the plain loop, which takes the
// last odd sample.
void FillSpan(const TKFactorLine& line, const TdLine2D& flank, int64_t first, int64_t end, double* distance,
              double* height) {
  const double* x = line.X;
  const double* z = line.Z;
  const double x0 = flank.x, y0 = flank.y, dx = flank.DirX, dy = flank.DirY;
  int64_t i = first;
  const __m128d vx0 = _mm_set1_pd(x0), vy0 = _mm_set1_pd(y0), vdx = _mm_set1_pd(dx), vdy = _mm_set1_pd(dy);
  const __m128d noSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  for (; i + 2 <= end; i += 2) {
    const __m128d onLine = _mm_add_pd(vy0, _mm_div_pd(_mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(x + i), vx0), vdy), vdx));
    const __m128d zi = _mm_loadu_pd(z + i);
    _mm_storeu_pd(distance + i, _mm_and_pd(_mm_sub_pd(onLine, zi), noSign));
    _mm_storeu_pd(height + i, _mm_sub_pd(zi, onLine));
  }
  for (; i < end; ++i) {
    const double onLine = y0 + (x[i] - x0) * dy / dx;
    distance[i] = std::fabs(onLine - z[i]);
    height[i] = z[i] - onLine;
  }
}

// The smoothed distance of sample q depends on the raw distances up to q + 4 and, through
// the running sums of both passes, on nothing after them: the passes over the first
// q + 5 samples give it the same bits as the passes over the whole line.
constexpr int64_t kSmoothingReach = 4;

// The distance profiles of the first `filled` samples (beyond the top index t):
// from the lower flank line up to t and from the upper one after it; the absolute
// distance is smoothed over them, which gives the first filled - kSmoothingReach
// their values of the whole line. -104 for a flank line that PointAtX refuses.
void FillDistances(const TKFactorLine& line, const TKFactorFlanks& flanks, int64_t top, int64_t filled,
                   TKFactorScratch& scratch) {
  SARVELS_DCHECK(scratch.Distance.size() == static_cast<size_t>(line.Count) &&
                 scratch.Height.size() == scratch.Distance.size() && top < filled && filled <= line.Count);
  if (flanks.Lower.IsVertical() || flanks.Upper.IsVertical()) Fail(ErrorCode::UnusableValue);
  double* distance = scratch.Distance.data();
  double* height = scratch.Height.data();
  FillSpan(line, flanks.Lower, 0, top + 1, distance, height);
  FillSpan(line, flanks.Upper, top + 1, filled, distance, height);
  ProfileMeanSmooth(distance, static_cast<int>(filled));
}

// The heights of the samples filled .. last from the upper flank line, for points
// that the area mode moved past the filled samples.
void FillHeightsUpTo(const TKFactorLine& line, const TKFactorFlanks& flanks, int64_t filled, int64_t last,
                     TKFactorScratch& scratch) {
  if (last < filled) return;
  FillSpan(line, flanks.Upper, filled, last + 1, scratch.Distance.data(), scratch.Height.data());
}

// The break-off sample: the first from `from` stepping by `step` to `to` (inclusive)
// whose distance lies below the threshold; -1 when there is none.
int64_t BreakOff(const std::vector<double>& distance, int64_t from, int64_t to, int64_t step, double threshold) {
  for (int64_t i = from; step < 0 ? i >= to : i <= to; i += step) {
    if (distance[i] < threshold) return i;
  }
  return -1;
}

struct TBreakOffPair {
  int64_t A = -1, B = -1;
};

// A and B at the horizontal projection, along each flank line, of the factor times
// the square root of the area between profile and flank line from the break-off
// point to j0. False when an area is not positive or the points cross over.
bool MoveToAreaPoints(const TKFactorLine& line, const TKFactorFlanks& flanks, const TBreakOffSettings& settings,
                      const std::vector<double>& distance, TBreakOffPair& points) {
  const int64_t zero = line.ZeroId;
  const double areaA = line.Step * SumOver(distance, points.A, zero);
  const double areaB = line.Step * SumOver(distance, zero, points.B);
  if (!(areaA > 0) || !(areaB > 0)) return false;
  const int64_t backA =
      TruncToInt(std::sqrt(areaA) * settings.AreaFactor * flanks.Lower.DirX / line.Step + 0.5);
  const int64_t aheadB =
      TruncToInt(std::sqrt(areaB) * settings.AreaFactor * flanks.Upper.DirX / line.Step + 0.5);
  // Flank lines that run backwards could carry the points past the other end of the
  // line: both are kept on its samples, and a pair that crosses measures nothing.
  points.A = std::clamp<int64_t>(zero - backA, 0, int64_t{line.Count} - 1);
  points.B = std::clamp<int64_t>(zero + aheadB, 0, int64_t{line.Count} - 1);
  return points.A <= points.B;
}

// The K radius: the profile point of A .. B farthest out along the bisector of the
// flank lines, as the point farthest from a line deep inside the material square to
// the bisector (the first of equal distance).
void MeasureRadius(const TKFactorLine& line, const TKFactorFlanks& flanks, const TBreakOffPair& points,
                   TKFactorPoints& out) {
  const double inward = (flanks.Lower.Angle() + flanks.Upper.Angle()) / 2 - kPi / 2;
  TdVect2D bisector;
  bisector.DirX = pmath::Cos(inward);
  bisector.DirY = pmath::Sin(inward);
  TdLine2D deep;
  deep.x = flanks.Top.x + kRadiusLineDepth * bisector.DirX;
  deep.y = flanks.Top.y + kRadiusLineDepth * bisector.DirY;
  static_cast<TdVect2D&>(deep) = bisector.Normal();
  deep.Valid = true;
  double farthest = -kFarAway;
  int64_t outermost = -1;
  for (int64_t i = points.A; i <= points.B; ++i) {
    const double d = deep.Distance(SampleAt(line, i));
    if (d > farthest) {
      farthest = d;
      outermost = i;
    }
  }
  if (outermost < 0) return;  // no comparable distance (heights that are not numbers)
  out.HasRadius = true;
  out.RadiusPoint = SampleAt(line, outermost);
  out.Radius = Distance(flanks.Top, out.RadiusPoint);
}

// LenA and LenB as distances from T, and their ratio; false when either is too short.
bool MeasureLengths(const TKFactorFlanks& flanks, TKFactorPoints& out) {
  out.LenA = Distance(flanks.Top, out.A);
  if (std::fabs(out.LenA) <= kShortestLength) return false;
  out.LenB = Distance(flanks.Top, out.B);
  if (std::fabs(out.LenB) <= kShortestLength) return false;
  out.Factor = out.LenA / out.LenB;
  return true;
}

// ISO 13715: LenA and LenB as the distances of A from the upper and of B from the
// lower flank line.
void MeasureIsoLengths(const TKFactorFlanks& flanks, TKFactorPoints& out) {
  const TdLine2D toA = flanks.Upper.Perpendicular(out.A);
  const TdLine2D toB = flanks.Lower.Perpendicular(out.B);
  out.LenA = toA.Len;
  out.LenB = toB.Len;
  out.IsoA = toA.GetStartPoint();
  out.IsoB = toB.GetStartPoint();
  out.Factor = 0;
}

}  // namespace

TBreakOffBounds BreakOffBounds(double lowerFlankStart, double upperFlankEnd, int32_t zeroId, double step) {
  return {int64_t{FloorToInt(lowerFlankStart / step)} + zeroId, int64_t{FloorToInt(upperFlankEnd / step)} + zeroId};
}

TKFactorPoints MeasureKFactorPoints(const TKFactorLine& line, const TKFactorFlanks& flanks,
                                    const TBreakOffBounds& bounds, const TBreakOffSettings& settings,
                                    TKFactorScratch& scratch) {
  TKFactorPoints out;
  const int64_t count = line.Count;
  const int64_t top = int64_t{FloorToInt(flanks.Top.x / line.Step)} + line.ZeroId;
  if (top < 0 || top >= count) return out;
  // The bounds come from the segments of all cut lines: cut to this line's samples.
  const int64_t lowest = std::clamp<int64_t>(bounds.Lower, 0, count - 1);
  const int64_t highest = std::clamp<int64_t>(bounds.Upper, 0, count - 1);
  // The distances read below lie at or before the last break-off candidate, the top
  // and j0: only those samples (and the reach of the smoothing) are filled. The
  // heights are read up to the points, which the area mode may move farther.
  const int64_t lastRead = std::max({highest - 1, top, int64_t{line.ZeroId}});
  const int64_t filled = std::min(count, lastRead + 1 + kSmoothingReach);
  FillDistances(line, flanks, top, filled, scratch);
  if (!(lowest < highest)) return out;
  const std::vector<double>& distance = scratch.Distance;
  TBreakOffPair points{BreakOff(distance, top, lowest, -1, settings.Threshold),
                       BreakOff(distance, top + 1, highest - 1, 1, settings.Threshold)};
  if (points.A < 0 || points.B < 0) return out;
  if (settings.AreaMode && !MoveToAreaPoints(line, flanks, settings, distance, points)) return out;

  out.Points = true;
  out.A = SampleAt(line, points.A);
  out.B = SampleAt(line, points.B);
  const int64_t zero = line.ZeroId;
  FillHeightsUpTo(line, flanks, filled, std::max(points.B, zero), scratch);
  out.AreaSign = static_cast<int16_t>((SumOver(scratch.Height, zero, points.B) > 0 ? 2 : 0) +
                                      (SumOver(scratch.Height, points.A, zero) > 0 ? 1 : 0));
  if (settings.Iso13715) {
    MeasureIsoLengths(flanks, out);
  } else {
    if (!MeasureLengths(flanks, out)) {
      out.LenA = out.LenB = out.Factor = 0;
      return out;
    }
    MeasureRadius(line, flanks, points, out);
  }
  out.Measured = true;
  return out;
}
