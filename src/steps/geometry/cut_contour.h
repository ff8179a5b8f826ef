#pragma once
// Step 24, the cut contour: describes every cut line by straight envelope lines,
// one per contour element that the form type provides. Each element's line is
// fitted by least squares to the element's samples (by the contour-class mask or by
// manual x regions); an inner flank of type 1 is built as a virtual flank at the
// nominal wedge angle to the other inner flank, touching the profile on its side;
// neighbouring lines are joined at their intersections. The step also records the
// segment ranges over all cut lines and the mean wedge angle between the inner
// flanks (contour_envelope.h for the readers of its lines).

#include <cstdint>

// Modes: 0 tests the prerequisite and computes; 1 and 3 only test; 2 does neither.
// Function state 1: 13 cut lines not valid (-27), 41 while running, 0 done.
void CalcCutContour(int32_t mode);
