#pragma once
// Step 23, the cut lines: samples the height profile across the edge at every cut
// position of step 22, on a grid of CutRes_CutLen samples CutRes_CutXInc apart along
// the cut direction with sample CutRes_CutXZeroID on the cut origin; marks the usable
// samples and their contour classes, finds each line's valid range, averages
// neighbouring lines and low-pass filters each line (cut_line_model.h for the model
// the later steps read).

#include <cstdint>

// Modes: 0 tests the prerequisites and computes; 1 and 3 only test; 2 does neither.
// Function state 1: 3 work image 3 empty, 5 work image 5 empty (-73), 12 cut
// positions not valid (-27), 40 while running, 0 done.
void CalcCutLines(int32_t mode);
