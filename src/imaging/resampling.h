#pragma once
// Resampling of an image into the local frame of a 3-D coordinate system. Every
// valid pixel of the region becomes a 3-D point (its world X and Y without offsets
// and a height), the point is taken into the system's local frame, and a value is
// spread bilinearly onto the four pixels around the point's local X and Y. Each
// pixel of the result is the weighted mean of what it received; a pixel that
// received nothing is 0 and invalid. The result covers the whole image, also
// outside the region.
//
// Both functions follow the conventions of image_args.h with a destination that
// takes the source's sizes and properties only, and report failures with module 9:
// -103 null source, -116 source without digits, -117 a mask of another size,
// -118/-119/-120 region, -53 a system without a valid inverse, -2 no memory.
//
// A system that IsIdentity (Origin is not looked at) resamples nothing: a separate
// destination becomes a whole copy of the source, in place the image is left as it
// is, and maskOut becomes a copy of the input mask (ImBufTransformByHeight: of
// extraMask when one is given), or is freed when there is none.

#include "base/spatial_geometry.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// Resamples a height image: the 3-D point of a pixel has the pixel's own height
// (default height mode), and what is spread is the point's local height. The means
// go back into digits by the source's ZToDigit (default mode; saturating).
// mask (optional) selects the input pixels; maskOut (optional) receives the
// validity of the result.
void ImBufTransform(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs);

// Resamples a companion image of a height image: the 3-D point of a pixel takes its
// height from height (default height mode), and what is spread is the raw digit of
// src; the means are rounded to digits by truncating mean + 0.5. The input pixels
// are those valid in mask and in extraMask (both optional; extraMask must have the
// image's size, -117). Unless the system is the identity, height must have src's
// size (-53, also when null).
void ImBufTransformByHeight(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs,
                            TImBuf* height, TValidField* extraMask);
