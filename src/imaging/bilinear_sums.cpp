#include "imaging/bilinear_sums.h"

#include <emmintrin.h>

#include <algorithm>
#include <limits>

#include "base/rounding.h"
#include "imaging/raw_block.h"
#include "imaging/vector_loops.h"

namespace {

using TDigitRule = TBilinearSums::TDigitRule;

constexpr int16_t kLowest = std::numeric_limits<int16_t>::min();
constexpr int16_t kHighest = std::numeric_limits<int16_t>::max();

// The plain forms, pixel by pixel.

// The digit of a mean height: ZToDigit in the default mode.
int16_t HeightDigit(const TDigitRule& rule, double mean) {
  const double level = rule.withOffset ? (mean - rule.offsetZ) / rule.scaleZ : mean / rule.scaleZ;
  return RoundToShort(level);  // a saturated digit is kept as it is
}

// The integer part of mean + 0.5 (toward zero), limited to the digit range.
int16_t HalfUpDigit(double mean) {
  return static_cast<int16_t>(std::clamp<int32_t>(TruncToInt(mean + 0.5), kLowest, kHighest));
}

int16_t DigitOf(const TDigitRule& rule, double mean) {
  return rule.kind == TDigitRule::Kind::Height ? HeightDigit(rule, mean) : HalfUpDigit(mean);
}

// The vector forms, two doubles at a time. A value rounded toward zero becomes a digit
// once it is limited to [-32769, 32768]: the conversion then cannot overflow, the
// 16-bit packing saturates the two ends to -32768 and 32767 as the plain form
// does, and a NaN, which max passes over to its second operand, ends as -32768 as
// well (the plain form's saturation of NaN).
__m128d LimitForPacking(__m128d v) {
  return _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-32769.0)), _mm_set1_pd(32768.0));
}

// Halves away from zero: v >= 0: floor(v + 0.5), else ceil(v - 0.5). Both round the
// same sum toward zero (v + 0.5 > 0, v - 0.5 < 0), and v - 0.5 is v + (-0.5).
__m128d AddHalfAwayFromZero(__m128d v) {
  const __m128d nonNegative = _mm_cmpge_pd(v, _mm_setzero_pd());
  const __m128d half = _mm_or_pd(_mm_and_pd(nonNegative, _mm_set1_pd(0.5)), _mm_andnot_pd(nonNegative, _mm_set1_pd(-0.5)));
  return _mm_add_pd(v, half);
}

// The digits of two means (the 32-bit integers in the low half).
__m128i DigitsOf(const TDigitRule& rule, __m128d mean) {
  __m128d rounded;
  if (rule.kind == TDigitRule::Kind::Height) {
    const __m128d shifted = rule.withOffset ? _mm_sub_pd(mean, _mm_set1_pd(rule.offsetZ)) : mean;
    rounded = AddHalfAwayFromZero(_mm_div_pd(shifted, _mm_set1_pd(rule.scaleZ)));
  } else {
    rounded = _mm_add_pd(mean, _mm_set1_pd(0.5));
  }
  return _mm_cvttpd_epi32(LimitForPacking(rounded));
}

// The means of four cells, (sum, weight) pairs at cells, as four 32-bit integer
// digits, and the cells' weights.
__m128i FourDigits(const TDigitRule& rule, const float* cells, __m128* weights) {
  const __m128 first = _mm_loadu_ps(cells), second = _mm_loadu_ps(cells + 4);
  const __m128 sums = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
  *weights = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
  // A cell without weight divides by 0 here; its digit is replaced by 0 below.
  const __m128d low = _mm_div_pd(_mm_cvtps_pd(sums), _mm_cvtps_pd(*weights));
  const __m128d high = _mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(sums, sums)), _mm_cvtps_pd(_mm_movehl_ps(*weights, *weights)));
  return _mm_unpacklo_epi64(DigitsOf(rule, low), DigitsOf(rule, high));
}

}  // namespace

TBilinearSums::TBilinearSums(const TImBuf& img, const TRoi& region)
    : cells_(NewBlock<TCell>(img.Count)),
      sizeX_(img.SizeX),
      count_(img.Count),
      lastColumn_(region.Right - 1),
      lastRow_(region.Bottom - 1) {
  std::fill_n(cells_.get(), count_, TCell{0.0f, 0.0f});
}

void TBilinearSums::Resolve(const TDigitRule& rule, int16_t* digits, uint8_t* received) const {
  const float* cells = &cells_[0].sum;
  int32_t k = 0;
  // Hand-written: the compiler does not vectorize the saturating conversions.
  if (VectorLoopsEnabled()) {
    for (; k + 8 <= count_; k += 8) {
      __m128 weightsLow, weightsHigh;
      const __m128i low = FourDigits(rule, cells + 2 * k, &weightsLow);
      const __m128i high = FourDigits(rule, cells + 2 * k + 8, &weightsHigh);
      const __m128 zero = _mm_setzero_ps();
      const __m128i hit = _mm_packs_epi32(_mm_castps_si128(_mm_cmpgt_ps(weightsLow, zero)),
                                          _mm_castps_si128(_mm_cmpgt_ps(weightsHigh, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + k), _mm_and_si128(_mm_packs_epi32(low, high), hit));
      if (received) {
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(hit, hit), _mm_set1_epi8(1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(received + k), bytes);
      }
    }
  }
  for (; k < count_; ++k) {
    const bool hit = cells_[k].weight > 0;
    if (received) received[k] = hit ? 1 : 0;
    digits[k] = hit ? DigitOf(rule, static_cast<double>(cells_[k].sum) / cells_[k].weight) : int16_t{0};
  }
}
