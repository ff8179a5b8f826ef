#pragma once
// Measurements over a region of a height image: the histogram of the digits, the
// extremes with the position of the maximum, the mean digit and the centre of
// gravity of the low pixels. Digits are raw (no ScaleZ) except on the histogram's
// X axis; positions are pixel indices of the image, not of the region.
//
// Each function follows the conventions of image_args.h: the region is normalised
// and clipped in place, a mask holding bytes selects the pixels that count (any
// non-zero byte), one without bytes counts as absent, and failures leave with
// module 9. A null output pointer fails with -103 after the argument check and
// before anything is written.

#include <cstdint>

#include "base/profile_line.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"

// The digits of the region in `bins` classes between its smallest and largest
// digit, as percentages of the counted pixels. Class i covers the digits d with
// floor((d - min) * bins / (max - min + 1)) = i (the largest digit is put into the
// last class); out's X axis runs from min * ScaleZ in steps of
// (max - min) * ScaleZ / (bins - 1), each class at the centre of its step.
// Fewer than 2 bins -100; min not below max (a constant region, or no pixel
// selected) -104; out keeps the errors of TdLBuffer's sizing and scaling.
void ImBufHistogram(TImBufValid* img, TRoi* r, TValidField* mask, int bins, TdLBuffer* out);

// The smallest and largest digit of the region, scanned row by row from the left.
// maxX and maxY receive the position of the first pixel holding the maximum, or -1
// when no pixel exceeds -32768; count receives the number of selected pixels, or
// -1 without a mask. No pixel selected: min 32767 and max -32768.
void ImBufMinMax(TImBufValid* img, TRoi* r, int16_t* min, int16_t* max, TValidField* mask, int16_t* maxX = nullptr,
                 int16_t* maxY = nullptr, int32_t* count = nullptr);

// The mean digit of the selected pixels; -104 when a mask selects none.
void ImBufMean(TImBufValid* img, TRoi* r, double* mean, TValidField* mask);

// Mean column and row and the number of the selected pixels whose digit is at or
// below threshold; all three 0 (no error) when there is none.
void ImBufCenterOfGravity(TImBuf* img, TRoi* r, TValidField* mask, int16_t threshold, double* meanX, double* meanY,
                          int32_t* count);
