#pragma once
// Division of window sums by the odd window length of the mean filters, truncating
// toward zero, without a hardware division per sample.
//
// For a divisor d (odd, 3 to 255) let M = ceil(2^32 / d) and e = M * d - 2^32, so
// 0 < e < d. For 0 <= n < 2^24:  n * M / 2^32 = n / d + n * e / (d * 2^32), and
// n * e < 2^24 * 255 < 2^32 keeps the error term below 1 / d, so
// floor(n * M / 2^32) = floor(n / d) exactly. A window sum of at most 255 digits
// stays below 2^23 in magnitude; truncation divides the magnitude and restores the
// sign.

#include <cstdint>

#include "base/debug_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TTruncatingDivider {
 public:
  static constexpr int32_t kMaxDivisor = 255;
  // Sums of up to kMaxDivisor int16 values have magnitudes below this bound.
  static constexpr int64_t kSumBound = int64_t{1} << 24;

  // divisor: odd, 3 to kMaxDivisor (the caller guarantees it).
  explicit TTruncatingDivider(int32_t divisor)
      : multiplier_(static_cast<uint32_t>(((uint64_t{1} << 32) + static_cast<uint64_t>(divisor) - 1) /
                                          static_cast<uint64_t>(divisor))) {
    // The error bound above holds for odd divisors of this range only.
    SARVELS_DCHECK(divisor >= 3 && divisor <= kMaxDivisor && divisor % 2 == 1);
  }

  // trunc(sum / divisor) for |sum| < kSumBound.
  int32_t Divide(int32_t sum) const {
    SARVELS_DCHECK(sum > -kSumBound && sum < kSumBound);
    const uint32_t sign = sum < 0 ? ~uint32_t{0} : 0;
    const uint32_t magnitude = (static_cast<uint32_t>(sum) ^ sign) - sign;
    const auto quotient = static_cast<uint32_t>((uint64_t{magnitude} * multiplier_) >> 32);
    return static_cast<int32_t>((quotient ^ sign) - sign);
  }

#if defined(__SSE2__)
  // Divide on four lanes.
  __m128i Divide(__m128i sums) const {
    SARVELS_DCHECK(LanesWithinBound(sums));
    const __m128i multiplier = _mm_set1_epi32(static_cast<int32_t>(multiplier_));
    const __m128i sign = _mm_srai_epi32(sums, 31);
    const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(sums, sign), sign);
    // 64-bit products of lanes 0, 2 and of lanes 1, 3; each quotient is the high half.
    const __m128i even = _mm_mul_epu32(magnitude, multiplier);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(magnitude, 32), multiplier);
    const __m128i highHalves = _mm_set_epi32(-1, 0, -1, 0);
    const __m128i quotient = _mm_or_si128(_mm_srli_epi64(even, 32), _mm_and_si128(odd, highHalves));
    return _mm_sub_epi32(_mm_xor_si128(quotient, sign), sign);
  }
#endif

 private:
#if defined(__SSE2__)
  static bool LanesWithinBound(__m128i sums) {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    for (const int32_t sum : lanes) {
      if (sum <= -kSumBound || sum >= kSumBound) return false;
    }
    return true;
  }
#endif

  uint32_t multiplier_;
};
