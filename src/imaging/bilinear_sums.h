#pragma once
// The accumulators of the resampling: per pixel of the whole image, the sum of the
// values spread onto it and the sum of their weights, both in single precision, and
// the means they resolve to. Results are compared exactly, so the arithmetic is
// fixed: the weights are products of single-precision fractions, a value times its
// weight is formed in double precision and added to the single-precision sum, and a
// mean is the sum over the weight in double precision.

#include <emmintrin.h>

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/debug_check.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"

class TBilinearSums {
 public:
  // Sums of the image's size, all 0; spreading is bounded by the region's last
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
    TCell* cell = cells_.get() + static_cast<ptrdiff_t>(j) * sizeX_ + i;
    const bool right = i < lastColumn_;
    cell[0].Add((1 - fx) * (1 - fy), value);
    if (right) cell[1].Add(fx * (1 - fy), value);
    if (j < lastRow_) {
      cell[sizeX_].Add((1 - fx) * fy, value);
      if (right) cell[sizeX_ + 1].Add(fx * fy, value);
    }
  }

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
  void Resolve(const TDigitRule& rule, int16_t* digits, uint8_t* received) const;
  // As Resolve, with any rule: each digit from digitOf(mean).
  template <class DigitOf>
  void ResolveBy(DigitOf digitOf, int16_t* digits, uint8_t* received) const {
    for (int32_t k = 0; k < count_; ++k) {
      const bool hit = cells_[k].weight > 0;
      if (received) received[k] = hit ? 1 : 0;
      digits[k] = hit ? digitOf(static_cast<double>(cells_[k].sum) / cells_[k].weight) : int16_t{0};
    }
  }

 private:
  // Sum and weight side by side: a spread touches both.
  struct TCell {
    float sum;
    float weight;
    void Add(float w, double value) {
      sum = static_cast<float>(sum + w * value);
      weight += w;
    }
  };
  static_assert(sizeof(TCell) == 2 * sizeof(float));

  // (sum, weight) += (share, weight) in double precision, rounded back.
  static void AddPair(TCell* cell, __m128d increment) {
    const __m128 stored = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell)));
    const __m128d sum = _mm_add_pd(_mm_cvtps_pd(stored), increment);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cell), _mm_castps_si128(_mm_cvtpd_ps(sum)));
  }

 public:
  // Spread in vector form, for a walk that spreads many points: a view of the sums
  // kept in the walk's own registers (the stores into the cells would otherwise make
  // the compiler reload the sums' fields after each of them).
  class TVectorSpreader {
   public:
    explicit TVectorSpreader(TBilinearSums& sums)
        : cells_(sums.cells_.get()),
          sizeX_(sums.sizeX_),
          lastColumn_(sums.lastColumn_),
          lastRow_(sums.lastRow_) {
      SARVELS_DCHECK(sums.count_ % sums.sizeX_ == 0);
      sizeY_ = sums.count_ / sums.sizeX_;
    }

    // weights holds the four shares (1 - fx)(1 - fy), fx (1 - fy), (1 - fx) fy and
    // fx fy of the pixel (i, j) inside the image, in single precision as Spread forms
    // them, and value the value in both lanes. Each cell adds the value times its
    // weight to its sum and the weight to its weight in one double-precision
    // addition rounded to single precision: for the weight that is the same as the
    // single-precision addition of Spread, since a double holds more than twice a
    // float's digits plus two, so rounding twice rounds like once.
    void Spread(int32_t i, int32_t j, __m128 weights, __m128d value) const {
      SARVELS_DCHECK(i >= 0 && i < sizeX_ && j >= 0 && j < sizeY_);
      TCell* cell = cells_ + static_cast<ptrdiff_t>(j) * sizeX_ + i;
      const __m128d upperWeights = _mm_cvtps_pd(weights);
      const __m128d lowerWeights = _mm_cvtps_pd(_mm_movehl_ps(weights, weights));
      const __m128d upperShares = _mm_mul_pd(upperWeights, value);
      const __m128d lowerShares = _mm_mul_pd(lowerWeights, value);
      const bool right = i < lastColumn_;
      AddPair(cell, _mm_unpacklo_pd(upperShares, upperWeights));
      if (right) AddPair(cell + 1, _mm_unpackhi_pd(upperShares, upperWeights));
      if (j < lastRow_) {
        AddPair(cell + sizeX_, _mm_unpacklo_pd(lowerShares, lowerWeights));
        if (right) AddPair(cell + sizeX_ + 1, _mm_unpackhi_pd(lowerShares, lowerWeights));
      }
    }

   private:
    TCell* cells_;
    int32_t sizeX_, sizeY_ = 0;
    int32_t lastColumn_, lastRow_;
  };

 private:
  std::unique_ptr<TCell[]> cells_;
  int32_t sizeX_;
  int32_t count_;
  int32_t lastColumn_;
  int32_t lastRow_;
};
