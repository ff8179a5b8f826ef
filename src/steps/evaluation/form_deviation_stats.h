#pragma once
// The rated statistics of the form deviation (step 35) over its cut lines, and the
// exclusion of cut lines whose deviations lie farthest out.

#include <array>
#include <cstdint>
#include <vector>

#include "steps/evaluation/form_deviation_cut.h"

// The rating criteria of the step, each also the result slot of its statistic:
// the opening angle, the lower and upper tangent distances (slot 6 takes both), and
// the largest deviations on the lower flank, the arc, the upper flank and all three.
inline constexpr int32_t kFDvAngleCriterion = 3;
inline constexpr int32_t kFDvLoTangentCriterion = 4;
inline constexpr int32_t kFDvHiTangentCriterion = 5;
inline constexpr int32_t kFDvBothTangentsSlot = 6;
inline constexpr std::array<int32_t, 4> kFDvDeviationCriteria = {7, 8, 9, 10};
// The result slots of the nominal sizes: radius, semi-axes A and B.
inline constexpr int32_t kFDvRadiusSlot = 2;
inline constexpr int32_t kFDvSemiAxisASlot = 31;
inline constexpr int32_t kFDvSemiAxisBSlot = 32;

// The four deviation statistics of a cut line in the order of kFDvDeviationCriteria.
std::array<const TCustomStats*, 4> DeviationStatsOf(const TFDvCut& cut);

// Leaves up to `exclude` cut lines out of each deviation criterion: in every pass,
// each criterion that more than one line carries (its own rating, counts[i] lines)
// loses the line whose largest deviation is largest (the first of equal ones; a
// line at 0 is never taken).
void ExcludeOutlyingDeviations(const std::vector<TFDvCut>& cuts, std::array<int32_t, 4> counts, int32_t exclude);

// Function state 3 := 62; unless FDRes_CutResValid is false, result slots 4 and 5
// take |FD_DeltaLo| and |FD_DeltaHi| of the lines rated for criteria 4 and 5, slot
// 6 both of them, slot 3 the signed FD_Angle of the lines rated for criterion 3;
// each slot's MeanIndex is the line whose absolute value lies nearest its mean.
// Each slot is rated. Function state 3 := 0.
void CalcFDvAngleStats();

// Function state 3 := 63; slots 7 to 10 take the largest deviations (Max of
// FD_StDvLo, FD_StDvCirc, FD_StDvHi, FD_StDv) of the lines rated for criteria 7
// to 10, and are rated; FDRes_ResValid := true; function state 3 := 0.
void CalcFDvDeviationStats();
