#pragma once
// Step 21, the centre line of the edge: for every image column between the leveled
// X borders, the row of the edge's ridge (or the middle of a chamfer's flat land) in
// a ridge image built from the leveled heights, searched in a band narrowed onto the
// ridge; columns without a ridge are interpolated and the line is smoothed. Writes
// the lines CLn_CenterXRaw to CLn_CenterZValid (and CLn_CenterZHist in the
// level-and-curvature variant), CLnRes_SearchArea, CLnRes_InvalRatio and
// CLnRes_CenterLineValid, and work images 10 (ridge image) and 11 (smoothed heights).

#include <cstdint>

// Modes: 0 tests the prerequisites and computes; 1 and 3 only test; 2 does neither.
// Function state 1: 3 work image 3 empty, 5 work image 5 empty (-73), 10 leveling not
// valid (-27), 38 while running, 0 done.
void CalcCenterLine(int32_t mode);
