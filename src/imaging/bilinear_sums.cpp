#include "imaging/bilinear_sums.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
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

// The level of a shifted mean height, shifted / scaleZ, as a division would give it
// or as a product with the scale's reciprocal where that provably rounds to the same
// digit. With the scale and its reciprocal normal numbers, the product and the
// quotient differ from the exact shifted / scaleZ by one rounding (quotient) or two
// (reciprocal, product), so from each other by less than 3.01 * 2^-53 of their size,
// or by less than the smallest subnormal where they are that small, and they have
// the same sign. Below 40000 that is less than 2e-11, so where the product lies
// farther than kHalfMargin from every point k + 0.5 both lie between the same two
// such points, and halves away from zero round both to the same integer (the
// rounding is monotone and constant between them). From 40000 on, and for a NaN
// (which the minimum below passes over to 40000; the quotient is a NaN too), both
// saturate alike.
class TLevelDivision {
 public:
  explicit TLevelDivision(double scaleZ)
      : scale_(_mm_set1_pd(scaleZ)),
        reciprocal_(_mm_set1_pd(1.0 / scaleZ)),
        useReciprocal_(std::fabs(scaleZ) > 1e-300 && std::fabs(scaleZ) < 1e300) {}

  [[gnu::always_inline]] __m128d Level(__m128d shifted) const {
    // Hand-written: a division each two cells was half the time of resolving.
    if (useReciprocal_) {
      const __m128d product = _mm_mul_pd(shifted, reciprocal_);
      if (FarFromHalves(product)) return product;
    }
    return _mm_div_pd(shifted, scale_);
  }

 private:
  static constexpr double kHalfMargin = 1.0 / (1 << 20);

  [[gnu::always_inline]] static bool FarFromHalves(__m128d level) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d size = _mm_min_pd(_mm_andnot_pd(sign, level), _mm_set1_pd(40000.0));
    const __m128d fraction = _mm_sub_pd(size, _mm_cvtepi32_pd(_mm_cvttpd_epi32(size)));
    const __m128d distance = _mm_andnot_pd(sign, _mm_sub_pd(fraction, _mm_set1_pd(0.5)));
    return _mm_movemask_pd(_mm_cmpgt_pd(distance, _mm_set1_pd(kHalfMargin))) == 3;
  }

  __m128d scale_, reciprocal_;
  bool useReciprocal_;
};

// The digits of two means (the 32-bit integers in the low half).
// Inlined, as FourDigits: as calls they reload the rule and the scale each time.
[[gnu::always_inline]] inline __m128i DigitsOf(const TDigitRule& rule, const TLevelDivision& division, __m128d mean) {
  __m128d rounded;
  if (rule.kind == TDigitRule::Kind::Height) {
    const __m128d shifted = rule.withOffset ? _mm_sub_pd(mean, _mm_set1_pd(rule.offsetZ)) : mean;
    rounded = AddHalfAwayFromZero(division.Level(shifted));
  } else {
    rounded = _mm_add_pd(mean, _mm_set1_pd(0.5));
  }
  return _mm_cvttpd_epi32(LimitForPacking(rounded));
}

// The means of four cells as four 32-bit integer digits.
[[gnu::always_inline]] inline __m128i FourDigits(const TDigitRule& rule, const TLevelDivision& division,
                                                const float* sums, const float* weights) {
  const __m128 s = _mm_loadu_ps(sums);
  const __m128 w = _mm_loadu_ps(weights);
  // A cell without weight divides by 0 here; its digit is replaced by 0 below.
  const __m128d low = _mm_div_pd(_mm_cvtps_pd(s), _mm_cvtps_pd(w));
  const __m128d high = _mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), _mm_cvtps_pd(_mm_movehl_ps(w, w)));
  return _mm_unpacklo_epi64(DigitsOf(rule, division, low), DigitsOf(rule, division, high));
}

// Four cells take the shares a[0..3] and then b[0..3] (doubles) and the weights
// wa[0..3] and then wb[0..3], each addition rounded to single precision as the
// plain form does it cell by cell.
void AddTwoSharesToFour(float* sums, float* weights, const double* a, const float* wa, const double* b,
                        const float* wb) {
  const __m128 s = _mm_loadu_ps(sums);
  __m128d low = _mm_add_pd(_mm_cvtps_pd(s), _mm_loadu_pd(a));
  __m128d high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), _mm_loadu_pd(a + 2));
  const __m128 once = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  low = _mm_add_pd(_mm_cvtps_pd(once), _mm_loadu_pd(b));
  high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(once, once)), _mm_loadu_pd(b + 2));
  _mm_storeu_ps(sums, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
  const __m128 w = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(weights), _mm_loadu_ps(wa)), _mm_loadu_ps(wb));
  _mm_storeu_ps(weights, w);
}

}  // namespace

TBilinearSums::TBilinearSums(const TImBuf& img, const TRoi& region)
    : block_(NewBlock<float>(2 * static_cast<int64_t>(img.Count))),
      sums_(block_.get()),
      weights_(block_.get() + img.Count),
      sizeX_(img.SizeX),
      count_(img.Count),
      lastColumn_(region.Right - 1),
      lastRow_(region.Bottom - 1) {}

void TBilinearSums::ZeroRows(int32_t row) {
  const int32_t rows = count_ / sizeX_;
  if (row > rows) row = rows;
  const ptrdiff_t first = static_cast<ptrdiff_t>(zeroedRows_) * sizeX_;
  const ptrdiff_t n = static_cast<ptrdiff_t>(row - zeroedRows_) * sizeX_;
  std::fill_n(sums_ + first, n, 0.0f);
  std::fill_n(weights_ + first, n, 0.0f);
  zeroedRows_ = row;
}

void TBilinearSums::SpreadLanding(const TLandings& landings, int32_t p) {
  const int32_t i = landings.i[p], j = landings.j[p];
  SARVELS_DCHECK(i >= 0 && i < sizeX_ && j >= 0 && j < count_ / sizeX_);
  const ptrdiff_t k = static_cast<ptrdiff_t>(j) * sizeX_ + i;
  const bool right = i < lastColumn_;
  ZeroRowsBefore(j + 2);
  const auto add = [&](ptrdiff_t cell, int corner) {
    AddShare(cell, landings.share[corner][p], landings.weight[corner][p]);
  };
  add(k, TLandings::kUpperLeft);
  if (right) add(k + 1, TLandings::kUpperRight);
  if (j < lastRow_) {
    add(k + sizeX_, TLandings::kLowerLeft);
    if (right) add(k + sizeX_ + 1, TLandings::kLowerRight);
  }
}

namespace {

// One row of the cells of a run of n landings: cell t takes the share that landing
// t - 1 gives its right neighbour (a, wa), then the one landing t gives its own
// column (b, wb); the first cell only the latter, the last only the former. That
// is the order in which the landings reach each cell one after the other.
void SpreadRunRow(float* sums, float* weights, const double* b, const float* wb, const double* a, const float* wa,
                  int32_t n) {
  sums[0] = static_cast<float>(sums[0] + b[0]);
  weights[0] += wb[0];
  int32_t t = 1;
  // Hand-written: the compiler keeps the two roundings of each cell apart and does
  // not vectorize them.
  for (; t + 4 <= n; t += 4) AddTwoSharesToFour(sums + t, weights + t, a + t - 1, wa + t - 1, b + t, wb + t);
  for (; t < n; ++t) {
    sums[t] = static_cast<float>(static_cast<float>(sums[t] + a[t - 1]) + b[t]);
    weights[t] = (weights[t] + wa[t - 1]) + wb[t];
  }
  sums[n] = static_cast<float>(sums[n] + a[n - 1]);
  weights[n] += wa[n - 1];
}

}  // namespace

void TBilinearSums::SpreadRun(const TLandings& landings, int32_t p, int32_t n) {
  SARVELS_DCHECK(n >= 1 && landings.i[p] >= 0 && landings.i[p] + n - 1 < lastColumn_);
  SARVELS_DCHECK(landings.j[p] >= 0 && landings.j[p] < lastRow_);
  const ptrdiff_t k = static_cast<ptrdiff_t>(landings.j[p]) * sizeX_ + landings.i[p];
  ZeroRowsBefore(landings.j[p] + 2);
  const auto row = [&](ptrdiff_t cell, int own, int next) {
    SpreadRunRow(sums_ + cell, weights_ + cell, landings.share[own] + p, landings.weight[own] + p,
                 landings.share[next] + p, landings.weight[next] + p, n);
  };
  row(k, TLandings::kUpperLeft, TLandings::kUpperRight);
  row(k + sizeX_, TLandings::kLowerLeft, TLandings::kLowerRight);
}

// The run goes on at landing q while q lands in the pixel right of landing q - 1, in
// the same row, and has a right neighbour itself (a j of -1 never equals one that
// landed). The first landing from q on that breaks it, or count.
int32_t TBilinearSums::RunEnd(const TLandings& landings, int32_t q, int32_t count) const {
  // Hand-written: four landings compared at a time, the runs being long.
  const __m128i one = _mm_set1_epi32(1), lastColumn = _mm_set1_epi32(lastColumn_);
  for (; q + 4 <= count; q += 4) {
    const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(landings.i + q));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(landings.i + q - 1));
    const __m128i j = _mm_loadu_si128(reinterpret_cast<const __m128i*>(landings.j + q));
    const __m128i jBefore = _mm_loadu_si128(reinterpret_cast<const __m128i*>(landings.j + q - 1));
    const __m128i goesOn = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(i, _mm_add_epi32(before, one)),
                                                       _mm_cmpeq_epi32(j, jBefore)),
                                         _mm_cmplt_epi32(i, lastColumn));
    const int bits = _mm_movemask_ps(_mm_castsi128_ps(goesOn));
    if (bits != 0xF) return q + __builtin_ctz(~bits);
  }
  while (q < count && landings.j[q] == landings.j[q - 1] && landings.i[q] == landings.i[q - 1] + 1 &&
         landings.i[q] < lastColumn_) {
    ++q;
  }
  return q;
}

void TBilinearSums::SpreadLandings(const TLandings& landings, int32_t count) {
  SARVELS_DCHECK(count >= 0 && count <= TLandings::kCapacity);
  if (!VectorLoopsEnabled()) return SpreadLandingsOneByOne(landings, count);
  int32_t p = 0;
  while (p < count) {
    const int32_t i = landings.i[p], j = landings.j[p];
    if (j < 0) {
      ++p;
      continue;
    }
    if (i >= lastColumn_ || j >= lastRow_) {
      SpreadLanding(landings, p++);
      continue;
    }
    const int32_t q = RunEnd(landings, p + 1, count);
    SpreadRun(landings, p, q - p);
    p = q;
  }
}

void TBilinearSums::SpreadLandingsOneByOne(const TLandings& landings, int32_t count) {
  for (int32_t p = 0; p < count; ++p) {
    if (landings.j[p] >= 0) SpreadLanding(landings, p);
  }
}

void TBilinearSums::Resolve(const TDigitRule& rule, int16_t* digits, uint8_t* received) {
  ZeroRowsBefore(count_ / sizeX_);
  int32_t k = 0;
  // Hand-written: the compiler does not vectorize the saturating conversions.
  if (VectorLoopsEnabled()) {
    const float* sums = sums_;
    const float* weights = weights_;
    const TLevelDivision division(rule.scaleZ);
    for (; k + 8 <= count_; k += 8) {
      const __m128 zero = _mm_setzero_ps();
      const __m128i hit = _mm_packs_epi32(_mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(weights + k), zero)),
                                          _mm_castps_si128(_mm_cmpgt_ps(_mm_loadu_ps(weights + k + 4), zero)));
      // A pixel that received nothing is 0 whatever its quotient: eight of them
      // together (outside the landed area, in the holes of the input mask) skip
      // the divisions.
      __m128i eight = _mm_setzero_si128();
      if (_mm_movemask_epi8(hit) != 0) {
        const __m128i low = FourDigits(rule, division, sums + k, weights + k);
        const __m128i high = FourDigits(rule, division, sums + k + 4, weights + k + 4);
        eight = _mm_and_si128(_mm_packs_epi32(low, high), hit);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + k), eight);
      if (received) {
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(hit, hit), _mm_set1_epi8(1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(received + k), bytes);
      }
    }
  }
  for (; k < count_; ++k) {
    const bool hit = weights_[k] > 0;
    if (received) received[k] = hit ? 1 : 0;
    digits[k] = hit ? DigitOf(rule, static_cast<double>(sums_[k]) / weights_[k]) : int16_t{0};
  }
}
