#pragma once
// Step 25, the fine centre: moves every cut line along itself by whole samples so
// that the apex of its profile lands on the zero index CutRes_CutXZeroID, records
// the shift in Cut_ZeroMove, and computes the valid ranges and segment ranges of the
// moved lines again. The apex is, by Fix_Cut_FineCenterType and the edge type, the
// end of the envelope line of inner flank 0, the top of a parabola fitted around
// the zero index, or the middle of a chamfer's envelope line.

#include <cstdint>

// Fix_Cut_FineCenterType for an edge other than a chamfer: the apex rule.
namespace FineCenterType {
inline constexpr int32_t FlankEnd = 0;  // the end of inner flank 0's envelope line
inline constexpr int32_t Parabola = 1;  // the top of a parabola fitted around j0
// Any other value: the lines stay where they are. On a chamfered edge (edge type 2)
// every value without this bit centres on the chamfer's middle:
inline constexpr int32_t KeepChamfer = 8;
}  // namespace FineCenterType

// Modes: 0 tests the prerequisite and computes; 1 and 3 only test; 2 does neither.
// Function state 1: 14 cut contour not valid (-27), 42 while running, 0 done.
void CalcFineCenter(int32_t mode);
