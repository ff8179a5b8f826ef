#pragma once
// The curvature image along Y: a 101-tap kernel shaped as an inverted parabola with
// its centre tap removed and its mean subtracted, so that constant and linear
// columns give 0 and a column curving downward gives a negative response.

#include "imaging/height_image.h"
#include "imaging/roi.h"

// In place, in every column of the region: the first and last 50 rows of the region
// become 0, every row between the sum of the kernel over the 101 input rows centred
// on it, rounded half up (floor(sum + 0.5)) and limited to -32768 ... 32767. Pixels
// outside the region keep their digits; ScaleZ becomes 0.001. Image null -103,
// without digits -116, region -118/-119/-120, a region below 125 rows -53, no
// memory -2; failures leave with module 9 and the image unchanged.
void ImBufParabolaFilterY(TImBuf* img, TRoi* r);
