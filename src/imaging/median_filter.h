#pragma once
// The 3 x 3 median filter of a region, in place, through the mathematics library:
// inside the region every pixel whose window lies in the region becomes the median
// of its window; every other pixel keeps its digit.

#include "imaging/height_image.h"
#include "imaging/roi.h"

// img null -103, no digits -116, region -118 to -120; a region 3 pixels or fewer
// wide or high -104; sides the filter cannot take -100; the filter failing -1;
// no memory -2. On failure the image is unchanged. Failure frame module 9.
void ImBufMedianFilter(TImBuf* img, TRoi* r);
