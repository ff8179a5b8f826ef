#pragma once
// Step 50: the chipping of the edge along its length. The heights along the centre
// line (CLn_CenterZ) lose their slow course by a high-pass filter (CLn_CH_CenterZFlt);
// over the central 80 % of the line, CHRes_Mean is the mean and CHRes_Max the largest
// absolute deviation of the filtered heights from their mean. Both fill result slot
// 65, which is rated; CHRes_ResValid marks the result. No per-cut-line rating.

#include <cstdint>

// Fails with -41 in every mode for edge type 2. Modes 0, 1 and 3 need
// CLnRes_CenterLineValid (function state 6 := 15, -27); only mode 0 measures. An
// empty centre line gives no result: the result parameters, slot 65 and
// CHRes_ResValid keep their values. Filter failures pass on (-104 for more than
// 32000 heights).
void CalcChipping(int32_t mode);
