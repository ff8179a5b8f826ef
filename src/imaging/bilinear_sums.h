#pragma once
// The accumulators of the resampling: per pixel of the whole image, the sum of the
// values spread onto it and the sum of their weights, both in single precision, and
// the means they resolve to. Results are compared exactly, so the arithmetic is
// fixed: the weights are products of single-precision fractions, a value times its
// weight is formed in double precision and added to the single-precision sum, and a
// mean is the sum over the weight in double precision. Each pixel receives its
// shares in the order of the points that spread them.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/debug_check.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"

// Where the points of a block of consecutive pixels of one row landed, column by
// column: the whole parts (i, j) of the fractional pixel, j = -1 for a pixel that
// spreads nothing (invalid, or landing outside the image), and its four shares:
// the single-precision weights (1 - fx)(1 - fy), fx (1 - fy), (1 - fx) fy and
// fx fy of the pixels (i, j), (i + 1, j), (i, j + 1) and (i + 1, j + 1), and each
// weight times the value in double precision.
struct TLandings {
  static constexpr int32_t kCapacity = 256;
  enum Corner { kUpperLeft, kUpperRight, kLowerLeft, kLowerRight, kCorners };
  alignas(16) int32_t i[kCapacity];
  alignas(16) int32_t j[kCapacity];
  alignas(16) float weight[kCorners][kCapacity];
  alignas(16) double share[kCorners][kCapacity];
};

class TBilinearSums {
 public:
  // Sums of the image's size, all 0 (each row is cleared when a point first reaches
  // it, or before resolving: the rows being spread are then in the cache); spreading is bounded by the region's last
  // column and row. No memory -2.
  TBilinearSums(const TImBuf& img, const TRoi& region);

  // Spreads value onto the pixel that holds the fractional pixel (qx, qy), which lies
  // inside the image, and onto its right, lower and lower-right neighbours. A
  // neighbour receives its share only while its column and row lie before the
  // region's last ones (the region, not the image, bounds the spreading).
  void Spread(double qx, double qy, double value) {
    SARVELS_DCHECK(qx >= 0 && qx < sizeX_ && qy >= 0 && qy < count_ / sizeX_);
    // Inside the image the whole parts are exact int conversions.
    const auto i = static_cast<int32_t>(qx);
    const auto j = static_cast<int32_t>(qy);
    const float fx = static_cast<float>(qx - i);
    const float fy = static_cast<float>(qy - j);
    const ptrdiff_t k = static_cast<ptrdiff_t>(j) * sizeX_ + i;
    const bool right = i < lastColumn_;
    ZeroRowsBefore(j + 2);
    Add(k, (1 - fx) * (1 - fy), value);
    if (right) Add(k + 1, fx * (1 - fy), value);
    if (j < lastRow_) {
      Add(k + sizeX_, (1 - fx) * fy, value);
      if (right) Add(k + sizeX_ + 1, fx * fy, value);
    }
  }

  // Spreads the first count landings of a block as Spread does, point after point:
  // the same sums. Runs of points that land in consecutive pixels of one row go
  // several pixels at a time.
  void SpreadLandings(const TLandings& landings, int32_t count);
  // The same, one landing after the other: the plain form.
  void SpreadLandingsOneByOne(const TLandings& landings, int32_t count);

  // How the means become digits: a height in the image's default mode, with the
  // rounding of ZToDigit (halves away from zero, saturating), or the mean itself
  // rounded by truncating mean + 0.5 into the digit range.
  struct TDigitRule {
    enum class Kind { Height, HalfUp } kind;
    double scaleZ = 1;   // Height: the digit's height scale
    double offsetZ = 0;  // Height, withOffset: the height offset
    bool withOffset = false;
  };

  // Every pixel with weight > 0 gets the digit of its mean and the mask byte 1;
  // every other pixel the digit 0 and the byte 0. received may be null (no mask).
  void Resolve(const TDigitRule& rule, int16_t* digits, uint8_t* received);
  // As Resolve, with any rule: each digit from digitOf(mean).
  template <class DigitOf>
  void ResolveBy(DigitOf digitOf, int16_t* digits, uint8_t* received) {
    ZeroRowsBefore(count_ / sizeX_);
    for (int32_t k = 0; k < count_; ++k) {
      const bool hit = weights_[k] > 0;
      if (received) received[k] = hit ? 1 : 0;
      digits[k] = hit ? digitOf(static_cast<double>(sums_[k]) / weights_[k]) : int16_t{0};
    }
  }

 private:
  // Rows before `row` (at most the last row + 1) are cleared when they were not yet.
  void ZeroRowsBefore(int32_t row) {
    if (row > zeroedRows_) ZeroRows(row);
  }
  void ZeroRows(int32_t row);

  // One share: the sum takes value times weight in double precision, rounded back.
  void Add(ptrdiff_t k, float weight, double value) { AddShare(k, weight * value, weight); }
  void AddShare(ptrdiff_t k, double share, float weight) {
    sums_[k] = static_cast<float>(sums_[k] + share);
    weights_[k] += weight;
  }
  // The four shares of landing p onto the pixels that exist.
  void SpreadLanding(const TLandings& landings, int32_t p);
  // A run of n >= 1 landings from p that land in consecutive pixels of one row, all
  // with a right and a lower neighbour.
  void SpreadRun(const TLandings& landings, int32_t p, int32_t n);
  int32_t RunEnd(const TLandings& landings, int32_t q, int32_t count) const;

  // Both planes in one block, the sums first: one allocation as large as an
  // interleaved layout's, which the allocator serves again from one call to the next.
  std::unique_ptr<float[]> block_;
  float* sums_;
  float* weights_;
  int32_t sizeX_;
  int32_t count_;
  int32_t lastColumn_;
  int32_t lastRow_;
  int32_t zeroedRows_ = 0;  // rows 0 ... zeroedRows_ - 1 are cleared
};
