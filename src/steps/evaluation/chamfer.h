#pragma once
// Step 45: the chamfer of a chamfered edge (edge type 2). On every centred cut line
// a straight top line is fitted to the flat land and a straight line to each flank;
// the three are joined at their intersections, and the top segment between the two
// flank corners is the chamfer length. Writes FL_LoLine, FL_TopLine, FL_HiLine and
// FL_Len (-1 where a cut line gave no length), rating criterion 15 of the lines with
// a length, result slot 15 and FLRes_ResValid.

#include <cstdint>

// Fails with -41 in every mode unless the edge type is 2 and neither inner flank is
// of type 1. Modes 0, 1 and 3 need CutRes_FineCenterValid (function state 5 := 15,
// -27); only mode 0 measures. -104 for a cut line with an X step or Z scale below
// 1e-30, and for flank and top lines that run parallel or vertical at a corner.
void CalcChamfer(int32_t mode);
