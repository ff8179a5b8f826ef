#pragma once
// The slope limit of the leveling steps: only the pixels of a slope image whose
// slope lies within plus or minus a limit inside the evaluation area stay valid.

#include "imaging/roi.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"

// With limit > 0: mask := the pixels of `area` whose slope digit lies in -o ... o
// (o the limit as a digit of slope, default height mode) and that slope's mask
// marks valid; slope takes mask as its mask. A limit of 0 or less (or not a
// number) changes nothing. An empty area -118; slope without mask -116.
void LimitSlopes(TImBufValid& slope, const TRoi& area, double limit, TValidField& mask);
