#include "imaging/parabola_filter.h"

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/debug_check.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/row_blocks.h"

namespace {

constexpr int32_t kHalfWidth = 50;
constexpr int32_t kTaps = 2 * kHalfWidth + 1;
// The smallest region filtered: the zero margins of 50 rows and 25 result rows.
constexpr int32_t kMinRegionRows = 125;
// The result is a curvature in thousandths, like the slope images.
constexpr double kResultScaleZ = 0.001;

using Kernel = std::array<double, kTaps>;

// c[50 +- k] = 1 - (0.02 k)^2 with the centre tap 0, less the mean of all taps.
Kernel ParabolaKernel() {
  Kernel c{};
  for (int32_t k = 1; k <= kHalfWidth; ++k) {
    const double t = 0.02 * k;
    c[kHalfWidth - k] = c[kHalfWidth + k] = 1 - t * t;
  }
  double sum = 0;
  for (double tap : c) sum += tap;
  const double mean = sum / kTaps;
  for (double& tap : c) tap -= mean;
  return c;
}

// sums[i] += tap * z[i] along a row: each pixel's sum runs over the taps in order.
[[gnu::noinline]] void AddTapRow(const int16_t* __restrict z, double tap, int32_t width, double* __restrict sums) {
  ForEachInRow(width, [&](int32_t i) { sums[i] += tap * z[i]; });
}

int16_t LimitedDigit(double sum) {
  constexpr int32_t kLow = std::numeric_limits<int16_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int16_t>::max();
  const int32_t rounded = FloorToInt(sum + 0.5);
  return static_cast<int16_t>(rounded < kLow ? kLow : rounded > kHigh ? kHigh : rounded);
}

}  // namespace

void ImBufParabolaFilterY(TImBuf* img, TRoi* r) {
  RunImageFunction([&] {
    CheckImageAndRoi(img, r);
    TResultDigits result(img, nullptr, DestinationCopy::Whole);
    const int32_t height = static_cast<int32_t>(r->Height());
    if (height < kMinRegionRows) Fail(ErrorCode::ImageOperation);

    static const Kernel c = ParabolaKernel();
    const int32_t width = static_cast<int32_t>(r->Width());
    // One result row at a time across the region: every pixel's sum runs over the
    // taps in increasing order, as the columns are independent.
    std::vector<double> sums(static_cast<size_t>(width));
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
      int16_t* out = &result.At(r->Left, y);
      const bool margin = y < r->Top + kHalfWidth || y >= r->Bottom - kHalfWidth;
      if (margin) {
        std::fill(out, out + width, int16_t{0});
        continue;
      }
      // The kernel's rows lie inside the region: the margins keep it off the edges.
      SARVELS_DCHECK(y - kHalfWidth >= r->Top && y + kHalfWidth < r->Bottom);
      std::fill(sums.begin(), sums.end(), 0.0);
      for (int32_t l = 0; l < kTaps; ++l) {
        const int16_t* z = img->Data + PixelIndex(img->SizeX, r->Left, y - kHalfWidth + l);
        AddTapRow(z, c[static_cast<size_t>(l)], width, sums.data());
      }
      for (int32_t i = 0; i < width; ++i) out[i] = LimitedDigit(sums[static_cast<size_t>(i)]);
    }
    SetResultScaleZ(result.Target(), kResultScaleZ);
    result.Commit();
  });
}
