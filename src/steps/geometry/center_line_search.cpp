#include "steps/geometry/center_line_search.h"

#include <algorithm>

#include "base/debug_check.h"

std::vector<int32_t> HighestRows(const TImBuf& ridge, const TRoi& area, int32_t top, int32_t bottom, int16_t floor) {
  SARVELS_DCHECK(0 <= area.Left && area.Right <= ridge.SizeX && 0 <= top && bottom <= ridge.SizeY);
  const size_t columns = static_cast<size_t>(std::max<int64_t>(area.Width(), 0));
  std::vector<int32_t> rows(columns, -1);
  std::vector<int16_t> highest(columns, floor);
  // Row by row, so the image is read in memory order; the strict comparison keeps the
  // first row of a plateau, as a walk down each column would.
  for (int32_t y = top; y < bottom; ++y) {
    const int16_t* digits = &ridge.Data[static_cast<ptrdiff_t>(y) * ridge.SizeX + area.Left];
    for (size_t c = 0; c < columns; ++c) {
      if (digits[c] > highest[c]) {
        highest[c] = digits[c];
        rows[c] = y;
      }
    }
  }
  return rows;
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
