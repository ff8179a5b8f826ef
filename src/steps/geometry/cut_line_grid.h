#pragma once
// The sample grid of the cut lines: their length (1.4 times the leveled image's Y
// extent, in whole pixel rows), the samples per line at a given number of samples
// per row, their spacing and the index of the sample at the cut origin.

#include <cstdint>

#include "imaging/height_image.h"

struct TCutLineGrid {
  double Length = 0;      // H, in whole rows
  int32_t Samples = 0;    // N = S x (rows + 1)
  double Step = 0;        // ScaleY / S
  int32_t ZeroId = 0;     // j0 = S x (rows of H / 2, rounded)
  // From the cut origin back to sample 0, in whole rows: j0 samples. Half the length
  // for an even number of rows; half a row more for an odd one, so that sample j0
  // lies on the origin.
  double StartOffset = 0;
};

// The grid for the leveled image at `subPixelRate` samples per row. -104 for a
// rate below 1, scales that are not positive and finite, or a line longer than an
// array can hold.
TCutLineGrid CutGridFor(const TImBuf& leveled, int32_t subPixelRate);

// -104 unless `lines` lines of the grid's samples fit into one array each of the
// line families (the total count of samples within the array limit).
void CheckCutLineSizes(const TCutLineGrid& grid, int64_t lines);
