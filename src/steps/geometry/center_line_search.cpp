#include "steps/geometry/center_line_search.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// The highest digit above the floor and its row in every column of an area, as a
// scan down the rows finds them (the first row of a plateau wins). Rows fit 16 bits:
// an image has at most 32767 of them.
struct TColumnHighest {
  TColumnHighest(size_t columns, int16_t floor) : Digit(columns, floor), Row(columns, -1) {}
  std::vector<int16_t> Digit, Row;
};

// Continues the scan with the rows top .. bottom - 1, which lie below every row
// scanned so far; row by row, so the image is read in memory order.
void ScanRows(const TImBuf& ridge, const TRoi& area, int32_t top, int32_t bottom, TColumnHighest& highest) {
  const size_t columns = highest.Digit.size();
  for (int32_t y = top; y < bottom; ++y) {
    const int16_t* digits = &ridge.Data[static_cast<ptrdiff_t>(y) * ridge.SizeX + area.Left];
    const int16_t row = static_cast<int16_t>(y);
    const size_t done = UpdateColumnBlocks(digits, columns, row, highest.Digit.data(), highest.Row.data());
    UpdateColumns(digits, done, columns, row, highest.Digit.data(), highest.Row.data());
  }
}

// The highest digit above the floor in rows top .. bottom - 1 of column c alone.
void ScanColumn(const TImBuf& ridge, const TRoi& area, size_t c, int32_t top, int32_t bottom, int16_t floor,
                TColumnHighest& highest) {
  int16_t digit = floor, row = -1;
  const int32_t x = area.Left + static_cast<int32_t>(c);
  for (int32_t y = top; y < bottom; ++y) {
    const int16_t d = ridge.Data[static_cast<ptrdiff_t>(y) * ridge.SizeX + x];
    if (d > digit) {
      digit = d;
      row = static_cast<int16_t>(y);
    }
  }
  highest.Digit[c] = digit;
  highest.Row[c] = row;
}

// The scan of band `from` turned into the scan of band `to`. Inside the rows both
// bands share, a column keeps its highest row when that row is one of them (no
// earlier shared row can hold the same digit, or it would have won); only the other
// columns are scanned again there. The rows of `to` outside `from` are scanned for
// every column, in order: the rows above, then the shared ones, then the rows below.
void MoveBand(const TImBuf& ridge, const TRoi& area, const TRoi& from, const TRoi& to, int16_t floor,
              TColumnHighest& highest) {
  const int32_t top = std::max(from.Top, to.Top), bottom = std::min(from.Bottom, to.Bottom);
  TColumnHighest moved(highest.Digit.size(), floor);
  if (top >= bottom) {
    ScanRows(ridge, area, to.Top, to.Bottom, moved);
    highest = std::move(moved);
    return;
  }
  for (size_t c = 0; c < highest.Row.size(); ++c) {
    const int32_t row = highest.Row[c];
    if (row >= 0 && (row < top || row >= bottom)) ScanColumn(ridge, area, c, top, bottom, floor, highest);
  }
  ScanRows(ridge, area, to.Top, top, moved);
  for (size_t c = 0; c < highest.Row.size(); ++c) {
    if (highest.Digit[c] > moved.Digit[c]) {
      moved.Digit[c] = highest.Digit[c];
      moved.Row[c] = highest.Row[c];
    }
  }
  ScanRows(ridge, area, bottom, to.Bottom, moved);
  highest = std::move(moved);
}

// The area's columns, at least one (a region inside an image).
size_t AreaColumns(const TRoi& area) { return static_cast<size_t>(std::max<int64_t>(area.Width(), 0)); }

// The next band: 9/10 of the band's height around the mean ridge row of its
// columns, within the area; nothing when fewer than n - 5 columns find a ridge.
std::optional<TRoi> NextRidgeBand(const std::vector<int16_t>& rows, const TRoi& area, const TRoi& band) {
  int64_t found = 0, rowSum = 0;
  for (const int32_t row : rows) {
    if (row < 1) continue;
    ++found;
    rowSum += row;
  }
  if (found < area.Width() - 5) return std::nullopt;
  const int32_t mean = static_cast<int32_t>(rowSum / found);
  const int32_t half = static_cast<int32_t>(9 * band.Height() / 20);
  TRoi next = band;
  next.Top = std::max(mean - half, area.Top);
  next.Bottom = std::min(mean + half, area.Bottom);
  return next;
}

// The last band kept, widened by 100 rows each way within the area.
TRoi WidenedBand(TRoi kept, const TRoi& area) {
  kept.Top = static_cast<int32_t>(std::max<int64_t>(int64_t{kept.Top} - 100, area.Top));
  kept.Bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{kept.Bottom} + 100, area.Bottom));
  return kept;
}

}  // namespace

std::vector<int32_t> HighestRows(const TImBuf& ridge, const TRoi& area, int32_t top, int32_t bottom, int16_t floor) {
  SARVELS_DCHECK(0 <= area.Left && area.Right <= ridge.SizeX && 0 <= top && bottom <= ridge.SizeY);
  TColumnHighest highest(AreaColumns(area), floor);
  ScanRows(ridge, area, top, bottom, highest);
  return std::vector<int32_t>(highest.Row.begin(), highest.Row.end());
}

TRoi NarrowRidgeBand(const TImBuf& ridge, const TRoi& area, int16_t floor) {
  SARVELS_DCHECK(area.Width() > 5);
  // Each band is at most 9/10 of the one before, so the band ends empty.
  TRoi band = area, kept = area;
  TColumnHighest highest(AreaColumns(area), floor);
  ScanRows(ridge, area, band.Top, band.Bottom, highest);
  while (const std::optional<TRoi> next = NextRidgeBand(highest.Row, area, band)) {
    kept = band;
    MoveBand(ridge, area, band, *next, floor, highest);
    band = *next;
  }
  return WidenedBand(kept, area);
}

TRoi NarrowRidgeBandPlain(const TImBuf& ridge, const TRoi& area, int16_t floor) {
  SARVELS_DCHECK(area.Width() > 5);
  TRoi band = area, kept = area;
  for (;;) {
    const std::vector<int32_t> found = HighestRows(ridge, area, band.Top, band.Bottom, floor);
    const std::optional<TRoi> next = NextRidgeBand(std::vector<int16_t>(found.begin(), found.end()), area, band);
    if (!next) break;
    kept = band;
    band = *next;
  }
  return WidenedBand(kept, area);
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
