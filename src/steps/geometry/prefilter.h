#pragma once
// Step 1: pre-processing of the source height image (work image 1) into the image
// that the leveling steps read (work image 4). Work image 4 is a copy of the source,
// its heights negated on request, whose mask loses the pixels that are steeper than
// Fix_Pre_SlopeLimit or, on request, lie deeper than the Z limit below the top of
// the image, and whose short gaps are then filled by interpolation. Work image 6
// keeps the slope image, work image 7 the heights and mask before gap filling. The
// step also fixes the evaluation borders in X (PreRes_LeftBorder/RightBorder).

#include <cstdint>

// Modes 0, 1 and 3 test that the source heights exist (function state 1 and -73
// without them); only mode 0 computes; mode 2 does nothing. Function state 1: 32
// while computing, 31 in the Z limit, 30 in the automatic Z limit, 0 when done.
// While the debug switch is on the result is dumped, also after a failure.
void CalcPrefilter(int32_t mode);

// The parts of step 1 below run only inside it; they are declared for the tests.

// Invalidates the pixels of work image 4 that lie more than the Z limit (manual or
// automatic) below the height that 99.5 % of the pixels between the evaluation
// borders do not exceed. -27 when the automatic limit finds no source heights,
// -104 for a limit that is not a number or a negative Z scale, -116 for an image
// without mask, -117 for a mask of another size.
void PreLimitZ();

// The automatic Z limit: Fix_Pre_AutoZRangeScale times the X width of the source
// image, rounded to three significant digits. False (and function state 1) when the
// source holds no heights. Null limit -103.
bool PreGetAutoZLimit(double* limit);
