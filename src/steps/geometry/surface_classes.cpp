#include "steps/geometry/surface_classes.h"

#include <algorithm>

#if !defined(__SSE2__)
#error "the class snapping needs SSE2"
#endif
#include <emmintrin.h>

#include "base/arrays.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "imaging/image_args.h"
#include "imaging/roi.h"
#include "imaging/row_blocks.h"
#include "imaging/threshold.h"

namespace {

// The mask passes below run over whole masks of image size several times per step;
// each is a row kernel of its own with __restrict pointers (row_blocks.h), so that
// GCC vectorizes it.

[[gnu::noinline]] void OrBytes(uint8_t* __restrict into, const uint8_t* __restrict other, int32_t count) {
  ForEachInRow(count, [&](int32_t i) { into[i] = static_cast<uint8_t>(into[i] | other[i]); });
}

// One pass for what a fill of the marked pixels and an OR into members do.
[[gnu::noinline]] void WriteClassBytes(int16_t* __restrict digits, uint8_t* __restrict members,
                                       const uint8_t* __restrict pixels, int32_t count, int16_t digit) {
  ForEachInRow(count, [&](int32_t i) {
    const uint8_t marked = pixels[i];
    digits[i] = marked != 0 ? digit : digits[i];
    members[i] = static_cast<uint8_t>(members[i] | marked);
  });
}

// Pixels whose digit lies in lo ... hi take digit and are marked in snapped: the
// plain form, for the ends of a block.
void SnapDigitsPlain(int16_t* digits, uint8_t* snapped, int32_t count, int16_t lo, int16_t hi, int16_t digit) {
  for (int32_t i = 0; i < count; ++i) {
    const int16_t d = digits[i];
    const bool near = d >= lo && d <= hi;
    digits[i] = near ? digit : d;
    snapped[i] = near ? uint8_t{1} : snapped[i];
  }
}

// The same sixteen pixels at a time. Hand-written with SSE2: GCC leaves the two
// comparisons over digits and bytes of different widths unvectorized.
void SnapDigits(int16_t* digits, uint8_t* snapped, int32_t count, int16_t lo, int16_t hi, int16_t digit) {
  const __m128i low = _mm_set1_epi16(lo), high = _mm_set1_epi16(hi), to = _mm_set1_epi16(digit);
  const __m128i one = _mm_set1_epi8(1);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i* d = reinterpret_cast<__m128i*>(digits + i);
    __m128i* s = reinterpret_cast<__m128i*>(snapped + i);
    const __m128i d0 = _mm_loadu_si128(d), d1 = _mm_loadu_si128(d + 1);
    // near: neither below lo nor above hi.
    const __m128i far0 = _mm_or_si128(_mm_cmpgt_epi16(low, d0), _mm_cmpgt_epi16(d0, high));
    const __m128i far1 = _mm_or_si128(_mm_cmpgt_epi16(low, d1), _mm_cmpgt_epi16(d1, high));
    _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(far0, d0), _mm_andnot_si128(far0, to)));
    _mm_storeu_si128(d + 1, _mm_or_si128(_mm_and_si128(far1, d1), _mm_andnot_si128(far1, to)));
    const __m128i far = _mm_packs_epi16(far0, far1);  // 0xFF where far, bytes in pixel order
    const __m128i old = _mm_loadu_si128(s);
    _mm_storeu_si128(s, _mm_or_si128(_mm_and_si128(far, old), _mm_andnot_si128(far, one)));
  }
  SnapDigitsPlain(digits + i, snapped + i, count - i, lo, hi, digit);
}

// The snapping works on blocks of pixels that stay in the cache while every class
// passes over them.
constexpr int32_t kSnapBlock = 4096;

}  // namespace

TUsedPeaks ReadUsedPeaks() {
  const TIntAr& line = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  TUsedPeaks used{};
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) used[slot] = line.Get(slot);
  return used;
}

int16_t ClassDigit(const TImBuf& classes, double classValue) {
  int16_t digit = 0;
  classes.ZToDigit(classValue, -1, &digit);
  return digit;
}

std::vector<int16_t> UsedClassDigits(const TImBuf& classes, const TUsedPeaks& used) {
  std::vector<int16_t> digits;
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    if (HasPeak(used[slot])) digits.push_back(ClassDigit(classes, SurfaceClassValue(slot)));
  }
  return digits;
}

void MarkDigitRange(TImBuf& img, int32_t lo, int32_t hi, TValidField& out) {
  constexpr int32_t kMin = INT16_MIN, kMax = INT16_MAX;
  if (lo > kMax || hi < kMin || lo > hi) {
    out.AllocLike(&img, 0);  // no digit lies in the range
    return;
  }
  const auto low = static_cast<int16_t>(std::max(lo, kMin));
  const auto high = static_cast<int16_t>(std::min(hi, kMax));
  TRoi whole = TRoi::Full();
  ImBufThreshold(&img, &out, &whole, low, false, &high);
}

void WriteClass(TImBuf& classes, TValidField& pixels, int16_t digit, TValidField& members) {
  classes.CheckData();
  pixels.CheckSize(&classes);
  members.CheckSameSize(&pixels);
  WriteClassBytes(classes.Data, members.Data, pixels.Data, classes.Count, digit);
  MarkDigitsWritten(classes);
}

void OrMask(TValidField& into, const TValidField& other) {
  into.CheckSameSize(&other);
  other.CheckData();
  // Bytes of 0 and 1 give 0 and 1; any other non-zero byte stays non-zero (valid).
  OrBytes(into.Data, other.Data, into.Count);
}

void SnapToClasses(TImBuf& classes, std::span<const int16_t> classDigits, TValidField& snapped) {
  snapped.AllocLike(&classes, 0);
  for (int32_t first = 0; first < classes.Count; first += kSnapBlock) {
    const int32_t count = std::min(kSnapBlock, classes.Count - first);
    for (const int16_t digit : classDigits) {
      // digit - 1 ... digit + 1, cut to the digits that exist.
      const auto lo = static_cast<int16_t>(std::max<int32_t>(digit - 1, INT16_MIN));
      const auto hi = static_cast<int16_t>(std::min<int32_t>(digit + 1, INT16_MAX));
      SnapDigits(classes.Data + first, snapped.Data + first, count, lo, hi, digit);
    }
  }
  MarkDigitsWritten(classes);
}
