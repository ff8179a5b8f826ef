/*
 * Each vector form keeps eight running results, one per lane, and folds them into a single digit
 * only after its last load. Blocks shorter than one vector go to the scalar forms, which also
 * serve as the reference. The functions share no state, and lo and hi are written only once the
 * whole block has been read.
 */
#include "imaging/digit_range.h"

#include <algorithm>
#include <cstddef>

#if !defined(__SSE2__)
#error "the digit range needs SSE2"
#endif
#include <emmintrin.h>

#include "base/debug_check.h"

namespace {

// Both builds target x86-64, where SSE2 belongs to the base instruction set.
constexpr int32_t kLanes = 8;

__m128i Load(const int16_t* digits) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits)); }

// The smallest and largest lane of a vector of eight digits.
int16_t LowestLane(__m128i v) {
  // The aligned store below faults on an address that is not a multiple of 16, which a plain
  // int16_t array does not guarantee.
  alignas(16) int16_t lanes[kLanes];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return *std::min_element(lanes, lanes + kLanes);
}
int16_t HighestLane(__m128i v) {
  alignas(16) int16_t lanes[kLanes];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return *std::max_element(lanes, lanes + kLanes);
}

}  // namespace

void DigitRangePlain(const int16_t* digits, int32_t count, int16_t* lo, int16_t* hi) {
  // digits[0] seeds both results before the loop, so an empty block would already read past its
  // end.
  SARVELS_DCHECK(count >= 1);
  int16_t low = digits[0], high = digits[0];
  for (int32_t i = 1; i < count; ++i) {
    low = std::min(low, digits[i]);
    high = std::max(high, digits[i]);
  }
  *lo = low;
  *hi = high;
}

void DigitRange(const int16_t* digits, int32_t count, int16_t* lo, int16_t* hi) {
  SARVELS_DCHECK(count >= 1);
  // With fewer than eight digits, both the first load and the tail load at count - 8 would reach
  // outside the block.
  if (count < kLanes) {
    DigitRangePlain(digits, count, lo, hi);
    return;
  }
  __m128i low = Load(digits), high = low;
  int32_t i = kLanes;
  for (; i + kLanes <= count; i += kLanes) {
    const __m128i d = Load(digits + i);
    low = _mm_min_epi16(low, d);
    high = _mm_max_epi16(high, d);
  }
  // The last, partial vector is read ending at the last digit; lanes read twice do
  // not change a minimum or a maximum.
  if (i < count) {
    // For count 21 the loop ends at i = 16 and this reads digits 13 to 20, taking 13 to 15 again.
    const __m128i d = Load(digits + count - kLanes);
    low = _mm_min_epi16(low, d);
    high = _mm_max_epi16(high, d);
  }
  *lo = LowestLane(low);
  *hi = HighestLane(high);
}

void CopyDigitsWithRange(int16_t* to, const int16_t* from, int32_t count, int16_t* lo, int16_t* hi) {
  SARVELS_DCHECK(count >= 1);
  if (count < kLanes) {
    std::copy_n(from, count, to);
    DigitRangePlain(from, count, lo, hi);
    return;
  }
  __m128i low = Load(from), high = low;
  // Starts at 0 although the first eight digits already seed the range, because they still have to
  // be stored.
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const __m128i d = Load(from + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), d);
    low = _mm_min_epi16(low, d);
    high = _mm_max_epi16(high, d);
  }
  if (i < count) {
    const __m128i d = Load(from + count - kLanes);
    // Digits stored twice get the same value again, since from is not changed by the writes to to.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - kLanes), d);
    low = _mm_min_epi16(low, d);
    high = _mm_max_epi16(high, d);
  }
  *lo = LowestLane(low);
  *hi = HighestLane(high);
}

int16_t SmallestDigitAbovePlain(const int16_t* digits, int32_t count, int16_t floor) {
  // A block whose only digit above the floor is 32767 gives the same result as one with none.
  int16_t above = INT16_MAX;
  for (int32_t i = 0; i < count; ++i) {
    if (digits[i] > floor && digits[i] < above) above = digits[i];
  }
  return above;
}

int16_t SmallestDigitAbove(const int16_t* digits, int32_t count, int16_t floor) {
  if (count < kLanes) return SmallestDigitAbovePlain(digits, count, floor);
  const __m128i floors = _mm_set1_epi16(floor);
  const __m128i none = _mm_set1_epi16(INT16_MAX);
  __m128i above = none;
  const auto take = [&](__m128i d) {
    // Digits at or below the floor count as 32767, which never lowers the result.
    const __m128i over = _mm_cmpgt_epi16(d, floors);
    // The comparison mask picks d or 32767 per lane: with floor 0, a digit 7 stays 7 and -5
    // becomes 32767.
    above = _mm_min_epi16(above, _mm_or_si128(_mm_and_si128(over, d), _mm_andnot_si128(over, none)));
  };
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) take(Load(digits + i));
  if (i < count) take(Load(digits + count - kLanes));
  return LowestLane(above);
}
