#pragma once
// Step 35: the form deviation of every centred cut line from a nominal circle or
// ellipse that touches both flanks. Each cut line gets its two flank lines and
// opening angle, is leveled twice on the bisector of the flanks, receives the
// nominal shape there, is turned back, and is compared sample by sample with the
// reference contour of lower flank line, nominal arc and upper flank line. The
// opening angles (criterion 3), the tangent distances (4, 5) and the largest
// deviations on the lower flank, the arc, the upper flank and the whole contour
// (7 to 10) are rated per cut line and fill result slots 3 to 10; slot 2 holds the
// nominal radius, slots 31 and 32 the nominal semi-axes. The phases, in the order
// of a run, live in form_deviation_flanks, _shape, _contour and _stats.

#include <cstdint>

// The step function, under the evaluation frame: -41 in every mode unless the edge
// type is 0 and neither inner flank is of type 1; modes 0, 1 and 3 need
// CutRes_FineCenterValid (function state 3 := 15, -27); only mode 0 measures.
// Function state 3 is 61 while the cut lines are measured, 62 and 63 during the
// statistics, and keeps the code where a failure stopped the step; any failure in
// one cut line ends the whole step. -100 for a nominal size that is not a finite
// positive number, -101 for a flank area that leaves a cut line, -104 for too few
// samples in an area, parallel or vertical lines, and a cut line with a slope that
// received no nominal shape.
void CalcFormDeviation(int32_t mode);
