#pragma once
// Step 55: the contour elements of every centred cut line, from its envelope lines:
// the absolute angle of each element against the reference direction of the cut
// (which takes the tilt of the tool holder into account), the contour angle between
// neighbouring elements and the length of the inner elements, each switched on by
// the host and limited by the form type. Writes CE_RefAng, CE_AbsAng, CE_ContAng,
// CE_Len (-1 where no length was measured), CE_AngValid, CE1Res_usedAbsAng,
// CE1Res_usedContAng and CE1Res_usedLen, rating criteria and result slots 16 to 30
// and CE1Res_ResValid.

#include <cstdint>

// Fails with -41 in every mode when an inner flank is of type 1. Modes 0, 1 and 3
// need CutRes_FineCenterValid (function state 7 := 15, -27); only mode 0 measures.
void CalcContourElements(int32_t mode);

// The rated statistics of every quantity that the last run switched on, each into
// the result slot of its criterion.
void CalcContourElementStats();
