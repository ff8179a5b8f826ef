#pragma once
// Gap filling: short runs of invalid pixels between two valid ones along the rows
// and the columns of a region get digits interpolated linearly between those two
// and become valid.

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// Fills the region of src, or of dst after it became a whole copy of src, using
// and updating mask (the image's validity, required to act): three rounds, each of
// a row pass (maxGapX >= 1) then a column pass (maxGapY >= 1), every pass seeing the
// fills before it. A run is filled when its length is at most the pass's limit and
// a valid pixel inside the region bounds it on both sides. A mask without bytes
// fills nothing; one of another size fails with -117. Failure frame module 9.
void ImBufFillGaps(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int maxGapX, int maxGapY);
