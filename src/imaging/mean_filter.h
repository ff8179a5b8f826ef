#pragma once
// Separable moving average over a region of an image: along X and/or down Y, with
// an odd window of up to 255 pixels whose samples past the region's edge repeat the
// edge pixel. Each output is the window's integer sum divided by the window length,
// truncated toward zero.

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// The direction bits of ImBufMeanFilter.
namespace MeanFilterDirection {
inline constexpr unsigned AlongX = 0x1;
inline constexpr unsigned AlongY = 0x2;
}  // namespace MeanFilterDirection

// Filters the region of src into dst (a whole copy of src first) or, with dst null
// or src, in place; the X pass runs before the Y pass. width is made odd (width | 1).
// A mask with bytes must have the image's size (-117) and plays no other part.
// width > 255, or a window not smaller than the extent it filters: -53. width < 3
// or no direction bit: nothing is filtered (dst is then the plain copy).
// Failure frame module 9.
void ImBufMeanFilter(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int width, unsigned dirBits);
