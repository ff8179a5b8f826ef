// The least-squares constructors of TdLine2D (declared with the record in
// base/plane_geometry.h). They read profile lines, so they live with the profile
// functions.

#include <cstdint>
#include <initializer_list>

#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "imaging/failure_frames.h"

namespace {

// The sums of a least-squares fit over the points used.
struct TLineFit {
  int32_t count = 0;
  double meanX = 0, meanY = 0;
  double sxx = 0, sxy = 0;  // sums of (x - meanX)^2 and of (y - meanY)(x - meanX)
  double minX = 0, maxX = 0;

  // The fitted line runs through (meanX, meanY) with slope sxy / sxx; it exists when
  // the x values differ and the slope is not too steep to meet a vertical.
  bool GivesLine() const { return sxx != 0 && !Axis().IsVertical(); }
  TdLine2D Axis() const { return TdLine2D(meanX, meanY, sxy / sxx); }
};

// point(i) gives the point i of [first, end), used(i) whether it counts. The means
// come first, the sums about them in a second pass.
template <class PointAt, class IsUsed>
TLineFit Fit(int32_t first, int32_t end, PointAt point, IsUsed used) {
  TLineFit fit;
  double sumX = 0, sumY = 0;
  for (int32_t i = first; i < end; ++i) {
    if (!used(i)) continue;
    const TdPoint2D p = point(i);
    sumX += p.x;
    sumY += p.y;
    if (fit.count == 0 || p.x < fit.minX) fit.minX = p.x;
    if (fit.count == 0 || p.x > fit.maxX) fit.maxX = p.x;
    ++fit.count;
  }
  if (fit.count == 0) return fit;
  fit.meanX = sumX / fit.count;
  fit.meanY = sumY / fit.count;
  for (int32_t i = first; i < end; ++i) {
    if (!used(i)) continue;
    const TdPoint2D p = point(i);
    const double dx = p.x - fit.meanX, dy = p.y - fit.meanY;
    fit.sxx += dx * dx;
    fit.sxy += dy * dx;
  }
  return fit;
}

// The fitted line's segment from its point at the smallest x to the one at the
// largest (the other way with reverse).
TdLine2D Segment(const TLineFit& fit, bool reverse) {
  const TdLine2D axis = fit.Axis();
  const TdPoint2D low = axis.PointAtX(fit.minX), high = axis.PointAtX(fit.maxX);
  return reverse ? TdLine2D(high, low) : TdLine2D(low, high);
}

TdLine2D FitProfile(const TdLBuffer* line, int start, int count) {
  if (line == nullptr) Fail(ErrorCode::InvalidArgument);
  line->CheckMinCount(2, false);
  const int32_t first = start == -1 ? 0 : start;
  const int32_t n = count != -1 ? count : (first >= 0 ? line->Count - first : 0);
  line->CheckRange(first, n);
  const double* samples = element_block::Checked(line->GetData(), line->Count);
  const uint8_t* valid =
      line->ValidEnabled && line->Valid != nullptr ? element_block::Checked(line->Valid, line->Count) : nullptr;
  const TLineFit fit = Fit(
      first, first + n, [&](int32_t i) { return TdPoint2D(line->OffsetX + i * line->ScaleX, samples[i]); },
      [&](int32_t i) { return valid == nullptr || valid[i] != 0; });
  if (fit.count < 2) Fail(ErrorCode::TooFewValues);
  // Only a zero ScaleX, written into the field, puts every sample at one x.
  if (!fit.GivesLine()) Fail(ErrorCode::UnusableValue);
  return Segment(fit, false);
}

void CheckPointArrays(std::initializer_list<const void*> arrays, int n) {
  for (const void* array : arrays) {
    if (array == nullptr) Fail(ErrorCode::NullPointer);
  }
  if (n < 3) Fail(ErrorCode::UnusableValue);
}

}  // namespace

TdLine2D::TdLine2D(TdLBuffer* line, int start, int count)
    : TdLine2D(RunRegressionFunction([&] { return FitProfile(line, start, count); })) {}

TdLine2D::TdLine2D(const double* px, const double* py, int n, bool reverse) {
  CheckPointArrays({px, py}, n);
  const TLineFit fit = Fit(
      0, n, [&](int32_t i) { return TdPoint2D(px[i], py[i]); }, [](int32_t) { return true; });
  if (fit.GivesLine()) *this = Segment(fit, reverse);
}

TdLine2D::TdLine2D(const double* px, const double* py, const char* valid, int n) {
  CheckPointArrays({px, py, valid}, n);
  const TLineFit fit = Fit(
      0, n, [&](int32_t i) { return TdPoint2D(px[i], py[i]); }, [&](int32_t i) { return valid[i] != 0; });
  if (fit.count >= 2 && fit.GivesLine()) *this = Segment(fit, false);
}
