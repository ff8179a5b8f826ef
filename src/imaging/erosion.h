#pragma once
// Erosion of validity masks: one step clears both pixels of every neighbouring pair
// whose validity differs, judged on the mask as it stood before the step. A valid
// run thus loses one pixel at each end where it meets an invalid pixel, and a valid
// run of one or two pixels between invalid ones disappears; the mask border is no
// boundary.

#include "imaging/valid_field.h"

// One step along the rows and/or, on the result of that, down the columns.
// Null mask -103; mask without bytes -116.
void ValidErode(TValidField* mask, bool rows, bool columns);

// max(nX, nY) rounds; round i runs the row step while i < nX and the column step
// while i < nY. The checks of ValidErode are made in every round.
void ValidErodeN(TValidField* mask, int nX, int nY);
