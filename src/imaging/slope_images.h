#pragma once
// Slope images of a height image, in thousandths: the magnitude of the surface
// slope and the signed slopes along X and along Y. Every result image gets ScaleZ
// 0.001, so DigitToZ with mode 1 gives the slope as height change per unit length.
//
// The slope at a pixel is the central difference of its two neighbours along an
// axis, (z(+1) - z(-1)) * ScaleZ / (2 * Scale) / 0.001, truncated toward zero; the
// magnitude is sqrt(gx^2 + gy^2) / 0.001 of the two unscaled gradients. A pixel gets
// a result only when it and every neighbour read lie in the region and are valid in
// the input mask (so the image border and the region's edge rows or columns along
// the read axis have none) and the result fits -32768 ... 32767; every other pixel
// of the whole image gets the invalid marker: -1 for the magnitude, -32768 for the
// signed slopes. A zero scale (an undefined slope) counts as out of range.
//
// mask is both input and output: when it holds bytes it selects the valid input
// pixels (it must have the image's size, -117); when it is not null it receives the
// validity of the results, sized to the image. Image null -103, without digits
// -116, region -118/-119/-120, no memory -2; failures leave with module 9, and
// leave the source image and the mask unchanged (a destination may already have
// taken the source's sizes and properties).

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// Slope magnitude into dst (null or src: in place; otherwise dst first takes src's
// sizes and properties).
void ImBufSlope(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask);

// Signed slope along X, destination as for ImBufSlope.
void ImBufSlopeX(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask);

// Signed slope along Y, in place.
void ImBufSlopeY(TImBuf* img, TRoi* r, TValidField* mask);
