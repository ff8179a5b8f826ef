#pragma once
// Step 40: the K-factor of every centred cut line. Two flank lines meet at the top
// point T; A is where the profile leaves the lower flank line and B where it leaves
// the upper one (by a distance threshold or by the area between profile and flank
// line). LenA = |T - A|, LenB = |T - B|, the K-factor LenA / LenB and the K radius
// (from T to the profile point farthest out along the bisector); with KF_ISO13715
// LenA and LenB are the distances of A and B from the opposite flank lines and
// neither factor nor radius is rated. Writes KF_CutFlt, the flank lines and points,
// the four values per cut line and KF_ArSign, rating criteria 11 to 14, result slots
// 11 to 14 and KFRes_ResValid.

#include <cstdint>

// Fails with -41 in every mode for edge type 2 or an inner flank of type 1. Modes 0,
// 1 and 3 need CutRes_FineCenterValid (function state 4 := 15, -27) and CutRes_CutLen
// of at least 3 (16, -27); only mode 0 measures. -100 for inner flank types that do
// not fit KF_EvalMode and KF_RefFlank; -104 and -123 for a manual range that starts
// beyond or ends before the cut line; -104 for flank lines that are parallel or too
// steep to join, and with the ISO variant for a break-off point on the opposite
// flank line; -123 for cut lines of another length than CutRes_CutLen.
void CalcKFactor(int32_t mode);

// The rated statistics of the factor, the radius, LenA and LenB into result slots 11
// to 14.
void CalcKFactorStats();
