#include "imaging/circle_fits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/debug_check.h"
#include "base/rounding.h"
#include "ovel/ovel.h"

#if !defined(__SSE2__)
#error "the circle fits need SSE2"
#endif
#include <emmintrin.h>

namespace {

// Point i takes part in a fit when there is no use mask or its byte is non-zero.
bool IsUsed(const char* use, int i) { return use == nullptr || use[i] != 0; }

int CountUsed(const char* use, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += IsUsed(use, i) ? 1 : 0;
  return count;
}

struct TAlgebraicCircle {
  double cx = 0;
  double cy = 0;
  double radiusSquared = 0;
  double count = 0;  // the number of points fitted
};

// Solves the normal equations of the algebraic fit from their sums; false when their
// matrix cannot be inverted.
bool SolveAlgebraicCircle(const TCircleSums& s, TAlgebraicCircle& circle) {
  const double a[9] = {s.Sxx, s.Sxy, s.Sx, s.Sxy, s.Syy, s.Sy, s.Sx, s.Sy, s.Count};
  const double b[3] = {-s.SxRR, -s.SyRR, -s.SRR};
  double inverse[9];
  if (!Ovel_InverseMatrix(a, inverse, 3)) return false;
  const double d = inverse[0] * b[0] + inverse[1] * b[1] + inverse[2] * b[2];
  const double e = inverse[3] * b[0] + inverse[4] * b[1] + inverse[5] * b[2];
  const double f = inverse[6] * b[0] + inverse[7] * b[1] + inverse[8] * b[2];
  circle.cx = -d / 2;
  circle.cy = -e / 2;
  circle.radiusSquared = d * d / 4 + e * e / 4 - f;
  circle.count = s.Count;
  return true;
}

bool FitAlgebraicCircle(const double* x, const double* y, const char* use, int n, TAlgebraicCircle& circle) {
  return SolveAlgebraicCircle(SumCirclePoints(x, y, use, n), circle);
}

// Distance of point i from the centre less the radius: positive outside the circle.
double Residual(const double* x, const double* y, int i, const TAlgebraicCircle& circle, double radius) {
  const double dx = x[i] - circle.cx;
  const double dy = y[i] - circle.cy;
  return std::sqrt(dx * dx + dy * dy) - radius;
}

double MeanDeviation(const double* x, const double* y, const char* use, int n, const TAlgebraicCircle& circle,
                     double radius) {
  SARVELS_DCHECK(circle.count > 0);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    if (IsUsed(use, i)) sum += std::fabs(Residual(x, y, i, circle, radius));
  }
  return sum / circle.count;
}

// A radius that a fit may report: NaN and infinity come only from overflowing sums.
bool IsUsableRadius(double radius) { return radius > 0 && std::isfinite(radius); }

double Fail(double* cx, double* cy) {
  *cx = 0;
  *cy = 0;
  return 0;
}

// The radius sqrt(|radius^2|) of a solved fit; 0 when it is not usable.
double PlainRadius(const TAlgebraicCircle& circle) {
  const double radius = std::sqrt(std::fabs(circle.radiusSquared));
  return IsUsableRadius(radius) ? radius : 0;
}

// The plain and the validity fit: the caller has checked that at least three points
// are used and has set meanDev to -1.
double FitUsedPoints(const double* x, const double* y, const char* use, int n, double* cx, double* cy,
                     double* meanDev) {
  SARVELS_DCHECK(CountUsed(use, n) >= 3 && *meanDev == -1);
  TAlgebraicCircle circle;
  if (!FitAlgebraicCircle(x, y, use, n, circle)) return Fail(cx, cy);
  const double radius = PlainRadius(circle);
  if (radius == 0) return Fail(cx, cy);
  *cx = circle.cx;
  *cy = circle.cy;
  *meanDev = MeanDeviation(x, y, use, n, circle, radius);
  return radius;
}

// Stores the residual of every point (kept or not) from x, y .. x, y + n - 1, two
// points at a time, and returns the sum of the magnitudes of the kept ones, in point
// order as MeanDeviation sums them. Hand-written: each residual needs a square root,
// and GCC keeps the loop scalar, with a test for a negative argument after every
// root. The residuals take the operations of Residual. A point not kept adds +0 to
// the sum, which leaves its bits as skipping the point does: the sum starts at +0
// and adds magnitudes, so it is never -0.
double StoreResiduals(const double* x, const double* y, const char* keep, int n, const TAlgebraicCircle& circle,
                      double radius, double* residuals) {
  const __m128d cx = _mm_set1_pd(circle.cx);
  const __m128d cy = _mm_set1_pd(circle.cy);
  const __m128d r = _mm_set1_pd(radius);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
  __m128d sum = _mm_setzero_pd();
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const __m128d dx = _mm_sub_pd(_mm_loadu_pd(x + i), cx);
    const __m128d dy = _mm_sub_pd(_mm_loadu_pd(y + i), cy);
    const __m128d distance = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
    const __m128d residual = _mm_sub_pd(distance, r);
    _mm_storeu_pd(residuals + i, residual);
    const __m128i kept = _mm_set_epi64x(keep[i + 1] != 0 ? -1 : 0, keep[i] != 0 ? -1 : 0);
    const __m128d added = _mm_and_pd(residual, _mm_and_pd(magnitude, _mm_castsi128_pd(kept)));
    sum = _mm_add_sd(sum, added);
    sum = _mm_add_sd(sum, _mm_unpackhi_pd(added, added));
  }
  double total = _mm_cvtsd_f64(sum);
  for (; i < n; ++i) {
    residuals[i] = Residual(x, y, i, circle, radius);
    if (keep[i]) total += std::fabs(residuals[i]);
  }
  return total;
}

// One round of the robust fit: the kept points with their fit and its outlier bounds.
// The fast form builds its sums with SumCirclePoints and its residuals with
// StoreResiduals, keeps the residuals of each fit for its outlier tests, counts the
// points it removes, and works on the span from the first to the last kept point only
// (points only ever leave, mostly at the ends). The plain form, the reference of the
// tests, makes the plain sums and computes every residual where it is needed, one at
// a time, over all points.
template <bool kFast>
class TTrimmingRound {
 public:
  // residuals holds one element per point (unused by the plain form).
  TTrimmingRound(const double* x, const double* y, std::vector<char>& keep, double* residuals, double lowFactor,
                 double highFactor)
      : x_(x), y_(y), keep_(keep), residuals_(residuals), lowFactor_(lowFactor), highFactor_(highFactor),
        last_(Size() - 1) {}

  // Fits the kept points; false for a failed or imaginary fit.
  bool Fit() {
    if (kFast) NarrowSpan();
    const TCircleSums sums = kFast ? SumCirclePoints(x_ + first_, y_ + first_, keep_.data() + first_, End() - first_)
                                   : SumCirclePointsPlain(x_, y_, keep_.data(), Size());
    if (!SolveAlgebraicCircle(sums, circle_)) return false;
    if (!(circle_.radiusSquared > 0)) return false;
    radius_ = std::sqrt(circle_.radiusSquared);
    if (!std::isfinite(radius_)) return false;
    if (!kFast) {
      meanDeviation_ = MeanDeviation(x_, y_, keep_.data(), Size(), circle_, radius_);
      return true;
    }
    SARVELS_DCHECK(circle_.count > 0);
    const double sum = StoreResiduals(x_ + first_, y_ + first_, keep_.data() + first_, End() - first_, circle_,
                                      radius_, residuals_ + first_);
    meanDeviation_ = sum / circle_.count;
    return true;
  }

  // Removes outliers from the first kept point forward (step +1) or from the last one
  // backward (step -1), up to the first kept point that fits; returns how many left.
  int TrimEnd(int step) {
    int removed = 0;
    for (int i = step > 0 ? first_ : End() - 1; i >= first_ && i < End(); i += step) {
      if (!keep_[i]) continue;
      if (!IsOutlier(i)) break;
      keep_[i] = 0;
      ++removed;
    }
    return removed;
  }

  // Returns how many left.
  int RemoveAllOutliers() {
    int removed = 0;
    for (int i = first_; i < End(); ++i) {
      if (keep_[i] && IsOutlier(i)) {
        keep_[i] = 0;
        ++removed;
      }
    }
    return removed;
  }

  // The number of points kept after a round that began with `kept` and removed
  // `removed` of them.
  int KeptAfter(int kept, int removed) const { return kFast ? kept - removed : CountUsed(keep_.data(), Size()); }

  // Whether the centre lies above the mean height of the kept points. With no point
  // kept there is no mean height to compare, and the fit stands.
  bool CenterAboveKeptPoints() const {
    double sum = 0;
    int count = 0;
    for (int i = first_; i < End(); ++i) {
      if (!keep_[i]) continue;
      sum += y_[i];
      ++count;
    }
    return count > 0 && sum / count < circle_.cy;
  }

  const TAlgebraicCircle& Circle() const { return circle_; }
  double Radius() const { return radius_; }

 private:
  int Size() const { return static_cast<int>(keep_.size()); }
  int End() const { return last_ + 1; }

  // Moves the span's ends onto the first and the last kept point.
  void NarrowSpan() {
    while (first_ <= last_ && !keep_[first_]) ++first_;
    while (last_ >= first_ && !keep_[last_]) --last_;
  }

  // Point i must be one that the last fit kept.
  bool IsOutlier(int i) const {
    const double residual = kFast ? residuals_[i] : Residual(x_, y_, i, circle_, radius_);
    return residual > meanDeviation_ * highFactor_ || residual < -meanDeviation_ * lowFactor_;
  }

  const double* x_;
  const double* y_;
  std::vector<char>& keep_;
  double* residuals_;
  double lowFactor_;
  double highFactor_;
  TAlgebraicCircle circle_;
  double radius_ = 0;
  double meanDeviation_ = 0;
  // The points first_ .. last_ hold every kept point: all points in the plain form.
  int first_ = 0;
  int last_;
};

template <bool kFast>
double FitRobust(const double* x, const double* y, const char* valid, int n, double* cx, double* cy,
                 double fraction, double lowFactor, double highFactor) noexcept {
  if (x == nullptr || y == nullptr || n < 3) return Fail(cx, cy);
  fraction = std::clamp(fraction, 0.0, 1.0);
  lowFactor = std::clamp(lowFactor, 0.5, 10.0);
  highFactor = std::clamp(highFactor, 0.5, 10.0);

  std::vector<char> keep;
  std::unique_ptr<double[]> residuals;  // each written before it is read
  int kept = n;
  try {
    if (valid == nullptr) {
      keep.assign(static_cast<size_t>(n), 1);
    } else {
      keep.resize(static_cast<size_t>(n));
      kept = 0;
      for (int i = 0; i < n; ++i) {
        keep[i] = valid[i] != 0 ? 1 : 0;
        kept += keep[i];
      }
    }
    if (kFast) residuals.reset(new double[static_cast<size_t>(n)]);
  } catch (...) {
    return Fail(cx, cy);
  }
  if (kept < 3) return Fail(cx, cy);
  const int minKeep = std::max(3, TruncToInt(kept * fraction));  // NaN fraction: 3

  TTrimmingRound<kFast> round(x, y, keep, residuals.get(), lowFactor, highFactor);
  for (;;) {
    if (!round.Fit()) return Fail(cx, cy);
    int removed = round.TrimEnd(+1) + round.TrimEnd(-1);
    if (removed == 0 && kept > minKeep) removed = round.RemoveAllOutliers();
    const int left = round.KeptAfter(kept, removed);
    if (left == kept || left < minKeep) break;
    kept = left;
  }
  if (round.CenterAboveKeptPoints()) return Fail(cx, cy);
  *cx = round.Circle().cx;
  *cy = round.Circle().cy;
  return round.Radius();
}

}  // namespace

TCircleSums SumCirclePointsPlain(const double* x, const double* y, const char* use, int n) noexcept {
  SARVELS_DCHECK(n == 0 || (x != nullptr && y != nullptr && n > 0));
  TCircleSums s;
  for (int i = 0; i < n; ++i) {
    if (!IsUsed(use, i)) continue;
    const double xx = x[i] * x[i];
    const double yy = y[i] * y[i];
    const double rr = xx + yy;
    s.Sxx += xx;
    s.Sxy += x[i] * y[i];
    s.Sx += x[i];
    s.Syy += yy;
    s.Sy += y[i];
    s.Count += 1;
    s.SxRR += x[i] * rr;
    s.SyRR += y[i] * rr;
    s.SRR += rr;
  }
  return s;
}

// The sums of SumCirclePointsPlain, x in the low and y in the high lane of SSE2
// registers: (Sxx, Syy), (Sx, Sy), (SxRR, SyRR) and (Sxy, SRR). Hand-written: GCC
// keeps the loop scalar. Each lane makes the plain form's operations on its values
// (x y as y x and x^2 + y^2 as y^2 + x^2 in the high lanes, the same numbers: IEEE
// sums and products do not depend on the order of their two operands).
TCircleSums SumCirclePoints(const double* x, const double* y, const char* use, int n) noexcept {
  SARVELS_DCHECK(n == 0 || (x != nullptr && y != nullptr && n > 0));
  __m128d squares = _mm_setzero_pd(), plain = squares, timesRR = squares, productRR = squares;
  double count = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsUsed(use, i)) continue;
    const __m128d v = _mm_set_pd(y[i], x[i]);
    const __m128d vv = _mm_mul_pd(v, v);
    const __m128d rr = _mm_add_pd(vv, _mm_shuffle_pd(vv, vv, 1));
    const __m128d xy = _mm_mul_pd(v, _mm_shuffle_pd(v, v, 1));
    squares = _mm_add_pd(squares, vv);
    plain = _mm_add_pd(plain, v);
    timesRR = _mm_add_pd(timesRR, _mm_mul_pd(v, rr));
    productRR = _mm_add_pd(productRR, _mm_unpacklo_pd(xy, rr));
    count += 1;
  }
  alignas(16) double lanes[4][2];
  _mm_store_pd(lanes[0], squares);
  _mm_store_pd(lanes[1], plain);
  _mm_store_pd(lanes[2], timesRR);
  _mm_store_pd(lanes[3], productRR);
  TCircleSums s;
  s.Sxx = lanes[0][0];
  s.Syy = lanes[0][1];
  s.Sx = lanes[1][0];
  s.Sy = lanes[1][1];
  s.SxRR = lanes[2][0];
  s.SyRR = lanes[2][1];
  s.Sxy = lanes[3][0];
  s.SRR = lanes[3][1];
  s.Count = count;
  return s;
}

double CircleFromSums(const TCircleSums& sums, double* cx, double* cy) noexcept {
  SARVELS_DCHECK(sums.Count >= 3);
  TAlgebraicCircle circle;
  if (!SolveAlgebraicCircle(sums, circle)) return Fail(cx, cy);
  const double radius = PlainRadius(circle);
  if (radius == 0) return Fail(cx, cy);
  *cx = circle.cx;
  *cy = circle.cy;
  return radius;
}

double ProfileCircleFit(const double* x, const double* y, int n, double* cx, double* cy, double* meanDev) noexcept {
  *meanDev = -1;
  if (n < 3) return Fail(cx, cy);
  return FitUsedPoints(x, y, nullptr, n, cx, cy, meanDev);
}

double ProfileCircleFitValid(const double* x, const double* y, const char* valid, int n, double* cx, double* cy,
                             double* meanDev) noexcept {
  *meanDev = -1;
  if (x == nullptr || y == nullptr || valid == nullptr || CountUsed(valid, n) < 3) return Fail(cx, cy);
  return FitUsedPoints(x, y, valid, n, cx, cy, meanDev);
}

double ProfileCircleFitRobust(const double* x, const double* y, const char* valid, int n, double* cx, double* cy,
                              double fraction, double lowFactor, double highFactor) noexcept {
  return FitRobust<true>(x, y, valid, n, cx, cy, fraction, lowFactor, highFactor);
}

double ProfileCircleFitRobustPlain(const double* x, const double* y, const char* valid, int n, double* cx,
                                   double* cy, double fraction, double lowFactor, double highFactor) noexcept {
  return FitRobust<false>(x, y, valid, n, cx, cy, fraction, lowFactor, highFactor);
}
