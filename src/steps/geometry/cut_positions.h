#pragma once
// Step 22: where the cut lines cross the edge. The cuts sit in the middles of
// CLn_LineCount equal intervals between the leveled X borders; each takes its
// origin from the centre line of step 21 and runs perpendicular to the centre
// line's local course (or along +Y without CLn_ContourCorr). Writes Cut_OrgPt,
// Cut_OrgSlope and CLnRes_CutPosValid.

#include <cstdint>

// Mode 0 tests the centre line's result and computes; modes 1 and 3 only test;
// mode 2 does neither. Function state 1: 11 without a valid centre line (-27),
// 39 while computing, 0 when done.
void CalcCutPos(int32_t mode);
