#pragma once
// Step 30: the edge radius of every centred cut line. Circles are fitted to the
// rounding at the apex of each profile over a window whose length is fixed or found
// by iterating circle fits until the window spans the circle's diameter; a final
// robust fit gives the radius, which the radius correction table corrects. On a
// chamfer two radii are measured, one at each corner (two radius sets, criteria 1
// and 33), and the windows can be placed on the top-region centre of each corner
// (bend correction).

#include <cstdint>

// The step function, under the evaluation frame: modes 0 to 3; prerequisites work
// image 3 with data (function state 3, -73) and CutRes_FineCenterValid (15, -27).
void CalcRadius(int32_t mode);

// The rated statistics of the radii: set 0 into result slot 1 and, with two sets,
// set 1 into slot 33.
void CalcRadiusStats();
