#pragma once
// The search for the ridge row of every column in the ridge image: the band of rows
// narrowed onto the ridge, the ridge row of each column inside it, and the columns
// without a ridge filled in between their neighbours.

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/height_image.h"
#include "imaging/roi.h"

// Per column of `area` (column area.Left + c at index c): the row of the largest digit
// above `floor` in the rows top .. bottom - 1 (the first row of a plateau wins), or -1
// when no digit there exceeds the floor. The rows must lie inside the image.
std::vector<int32_t> HighestRows(const TImBuf& ridge, const TRoi& area, int32_t top, int32_t bottom, int16_t floor);

// The band of rows around the ridge: starting with the whole area, while at least
// n - 5 of its n columns find a ridge row of 1 or more in the band, the band is kept
// and narrowed to 9/10 of its height around their mean row; the last band kept,
// widened by 100 rows each way within the area, is the result. The area needs more
// than five columns (the narrowing could never end otherwise).
TRoi NarrowRidgeBand(const TImBuf& ridge, const TRoi& area, int16_t floor);

// Fills the values of the columns without a ridge: linearly between the two valid
// neighbours of a gap, with the first valid value before the first and the last one
// after the last. Nothing changes without a valid column.
void InterpolateGaps(std::span<double> values, std::span<const bool> valid);
