#pragma once
// The threshold mask: which pixels of a region hold digits inside (or outside)
// given bounds.

#include <cstdint>

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// out becomes a mask of img's size in which a region pixel with digit d is valid
// when
//   hi null, invert false: d <= lo        hi given, invert false: lo <= d <= *hi
//   hi null, invert true:  d >= lo        hi given, invert true:  d < lo or d > *hi
// and every other pixel, those outside the region included, is invalid. img null
// -103 (checked first), img without digits -116, out null -103, then the region
// checks. No failure frame: the errors keep module 0.
void ImBufThreshold(TImBuf* img, TValidField* out, TRoi* r, int16_t lo, bool invert, const int16_t* hi);
