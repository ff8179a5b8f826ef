#pragma once
// Phases 4 and 5 of the form deviation (step 35): the nominal circle or ellipse
// placed on each leveled cut line so that it touches both flank lines, with its
// centre, its tangent points and the arc between them; then everything the leveling
// expressed in the turned frame is turned back into the frame of the measured line.

#include "steps/evaluation/form_deviation_cut.h"

// Phase 4 for one cut line: places the shape when both flank lines are valid and
// the opening angle is at least 0.5 degrees, and returns whether it did. The flank
// areas are set again around the apex with their ends toward it, and the arc runs
// between the samples of the two tangent points ((-1, -1) when the lower lies right
// of the upper). -104 when the centre lies on a flank line (circle) or the offset
// point of a tangent does (ellipse); -101 for an area off the line or an arc of one
// sample.
bool PlaceNominalShape(const TFDvGrid& grid, const TFDvAreaOffsets& areas, const TFDvShape& shape, TFDvCut& cut);

// The point of the ellipse x^2 / A^2 + z^2 / B^2 = 1 on its upper half where the
// tangent has slope m (the top (0, B) for m = 0); false for a negative radicand.
bool EllipseTangentPoint(double a, double b, double m, TdPoint2D* point);

// Phase 5 for one cut line: a line with slope s = 0 was never turned and returns
// false. Otherwise the apex, the flank lines (cut again at their intersection), the
// tangent lines, the centre, the flank areas and the arc are turned back by s, and
// it returns true. -104 for a flank or tangent line of zero length (as every
// tangent line is that received no shape), parallel or near-vertical turned lines;
// -101 for an area or an arc that leaves the line.
bool TurnBackToMeasuredFrame(const TFDvGrid& grid, TFDvCut& cut);
