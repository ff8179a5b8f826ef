/*
 * Smooths the Y values of the centre line in place. A mean pass runs first in every case; lowPass
 * then selects a median pass at 0, a polynomial fit below 0, or the subtraction of a Fourier
 * filter's output above 0. The last two work on a float copy, whose length CheckLowPass limits
 * beforehand.
 */
#include "steps/geometry/center_line_smoothing.h"

#include <vector>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/profile_filters.h"
#include "ovel/ovel.h"
#include "steps/geometry/work_buffer.h"

namespace {

// The longest array the mathematics library takes (its lengths are 16-bit).
constexpr int64_t kMaxFilterLength = 32767;

// The Fourier filter's width: 20, 15, 10, 5 for p = 1 .. 4.
int32_t FilterWidth(int32_t lowPass) { return 25 - 5 * lowPass; }

// The line in the middle of a float array, continued at each end along the slope of
// its two end samples.
std::vector<float> PaddedCopy(std::span<const double> y, int32_t pad) {
  const size_t n = y.size();
  std::vector<float> padded = NewWorkBuffer<float>(static_cast<int64_t>(n) + 2 * int64_t{pad});
  // Reads two samples at each end, so the line needs at least two. A line starting 4, 6 is
  // continued outwards as 2, 0, -2, which spares the filter a jump at the ends.
  const double first = y[0], startSlope = y[1] - y[0];
  const double last = y[n - 1], endSlope = y[n - 1] - y[n - 2];
  for (int32_t k = 1; k <= pad; ++k) {
    padded[static_cast<size_t>(pad - k)] = static_cast<float>(first - k * startSlope);
    padded[static_cast<size_t>(pad) + n - 1 + static_cast<size_t>(k)] = static_cast<float>(last + k * endSlope);
  }
  for (size_t i = 0; i < n; ++i) padded[static_cast<size_t>(pad) + i] = static_cast<float>(y[i]);
  return padded;
}

void FitPolynomial(std::span<double> y, int32_t lowPass) {
  std::vector<float> values = PaddedCopy(y, 0);
  double work[8] = {};
  // Only -3 fits a cubic; the other negative values fit a parabola.
  const uint16_t degree = lowPass == -3 ? 3 : 2;
  Ovel_Polynom2D(values.data(), work, static_cast<uint16_t>(values.size()), degree, 0);
  for (size_t i = 0; i < y.size(); ++i) y[i] = values[i];
}

void SubtractShortWaves(std::span<double> y, int32_t lowPass) {
  const int32_t pad = LowPassPadding(lowPass);
  std::vector<float> values = PaddedCopy(y, pad);
  Ovel_FourierLorenzFilter2D(values.data(), static_cast<uint16_t>(values.size()),
                             static_cast<uint16_t>(FilterWidth(lowPass)));
  // The offset skips the padding, so each sample is paired with its own filter output.
  for (size_t i = 0; i < y.size(); ++i) y[i] -= values[static_cast<size_t>(pad) + i];
}

}  // namespace

// Gives 60, 75, 70 and 45 samples at each end for lowPass 1 to 4; for 2 that is 5 * 15.
int32_t LowPassPadding(int32_t lowPass) {
  if (lowPass <= 0) return 0;
  return (2 * lowPass + 1) * FilterWidth(lowPass);
}

void CheckLowPass(int32_t lowPass, int64_t samples) {
  if (lowPass < kLowPassMin || lowPass > kLowPassMax) Fail(ErrorCode::UnusableValue);
  // The padding counts twice: at lowPass 2 the longest line is 32767 - 150 = 32617 samples. The
  // median pass at 0 is exempt from this limit.
  if (lowPass != 0 && samples + 2 * int64_t{LowPassPadding(lowPass)} > kMaxFilterLength) {
    Fail(ErrorCode::UnusableValue);
  }
}

void SmoothCenterLineY(std::span<double> y, int32_t lowPass) {
  CheckLowPass(lowPass, static_cast<int64_t>(y.size()));
  SARVELS_DCHECK(y.size() >= 2);
  const int n = static_cast<int>(y.size());
  ProfileMeanSmooth(y.data(), n);
  if (lowPass == 0) {
    ProfileMedianSmooth(y.data(), n);
  } else if (lowPass < 0) {
    FitPolynomial(y, lowPass);
  } else {
    SubtractShortWaves(y, lowPass);
  }
}
