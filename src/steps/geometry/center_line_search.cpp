#include "steps/geometry/center_line_search.h"

#include <algorithm>

#if !defined(__SSE2__)
#error "the ridge search needs SSE2"
#endif
#include <emmintrin.h>

#include "base/debug_check.h"

namespace {

// Both builds target x86-64, where SSE2 belongs to the base instruction set: the row
// scan compares eight columns at a time.
constexpr size_t kLanes = 8;

// One row's digits against the highest so far, columns from .. to - 1, one at a time.
void UpdateColumns(const int16_t* digits, size_t from, size_t to, int16_t row, int16_t* highest, int16_t* rows) {
  for (size_t c = from; c < to; ++c) {
    if (digits[c] > highest[c]) {
      highest[c] = digits[c];
      rows[c] = row;
    }
  }
}

// The same for whole blocks of eight columns: where a digit is strictly higher, it
// and the row replace the highest so far.
size_t UpdateColumnBlocks(const int16_t* digits, size_t columns, int16_t row, int16_t* highest, int16_t* rows) {
  const size_t blocks = columns / kLanes * kLanes;
  const __m128i rowVector = _mm_set1_epi16(row);
  for (size_t c = 0; c < blocks; c += kLanes) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + c));
    __m128i* best = reinterpret_cast<__m128i*>(highest + c);
    __m128i* at = reinterpret_cast<__m128i*>(rows + c);
    const __m128i b = _mm_loadu_si128(best);
    const __m128i higher = _mm_cmpgt_epi16(d, b);
    _mm_storeu_si128(best, _mm_max_epi16(d, b));
    const __m128i r = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(higher, rowVector), _mm_andnot_si128(higher, r)));
  }
  return blocks;
}

}  // namespace

std::vector<int32_t> HighestRows(const TImBuf& ridge, const TRoi& area, int32_t top, int32_t bottom, int16_t floor) {
  SARVELS_DCHECK(0 <= area.Left && area.Right <= ridge.SizeX && 0 <= top && bottom <= ridge.SizeY);
  const size_t columns = static_cast<size_t>(std::max<int64_t>(area.Width(), 0));
  // Rows fit 16 bits: an image has at most 32767 of them.
  std::vector<int16_t> highest(columns, floor), rows(columns, -1);
  // Row by row, so the image is read in memory order; the strict comparison keeps the
  // first row of a plateau, as a walk down each column would.
  for (int32_t y = top; y < bottom; ++y) {
    const int16_t* digits = &ridge.Data[static_cast<ptrdiff_t>(y) * ridge.SizeX + area.Left];
    const int16_t row = static_cast<int16_t>(y);
    const size_t done = UpdateColumnBlocks(digits, columns, row, highest.data(), rows.data());
    UpdateColumns(digits, done, columns, row, highest.data(), rows.data());
  }
  return std::vector<int32_t>(rows.begin(), rows.end());
}

TRoi NarrowRidgeBand(const TImBuf& ridge, const TRoi& area, int16_t floor) {
  const int64_t columns = area.Width();
  SARVELS_DCHECK(columns > 5);
  TRoi band = area, kept = area;
  for (;;) {
    int64_t found = 0, rowSum = 0;
    for (int32_t row : HighestRows(ridge, area, band.Top, band.Bottom, floor)) {
      if (row < 1) continue;
      ++found;
      rowSum += row;
    }
    if (found < columns - 5) break;
    kept = band;
    // Each band is at most 9/10 of the one before, so the band ends empty.
    const int32_t mean = static_cast<int32_t>(rowSum / found);
    const int32_t half = static_cast<int32_t>(9 * band.Height() / 20);
    band.Top = std::max(mean - half, area.Top);
    band.Bottom = std::min(mean + half, area.Bottom);
  }
  kept.Top = static_cast<int32_t>(std::max<int64_t>(int64_t{kept.Top} - 100, area.Top));
  kept.Bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{kept.Bottom} + 100, area.Bottom));
  return kept;
}

void InterpolateGaps(std::span<double> values, std::span<const bool> valid) {
  SARVELS_DCHECK(values.size() == valid.size());
  const auto first = std::find(valid.begin(), valid.end(), true);
  if (first == valid.end()) return;
  const size_t firstValid = static_cast<size_t>(first - valid.begin());
  size_t previous = firstValid;
  std::fill(values.begin(), values.begin() + static_cast<ptrdiff_t>(firstValid), values[firstValid]);
  for (size_t i = firstValid + 1; i < values.size(); ++i) {
    if (!valid[i]) continue;
    const double from = values[previous], rise = values[i] - from, run = static_cast<double>(i - previous);
    for (size_t k = previous + 1; k < i; ++k) values[k] = from + rise * static_cast<double>(k - previous) / run;
    previous = i;
  }
  std::fill(values.begin() + static_cast<ptrdiff_t>(previous) + 1, values.end(), values[previous]);
}
