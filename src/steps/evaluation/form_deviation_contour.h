#pragma once
// Phase 6 of the form deviation (step 35), on each cut line in the frame of the
// measured line: the reference contour in RefZ (lower flank line, nominal arc,
// upper flank line; the none marker where it does not reach), the signed deviation
// of every measured height from it in DeltaZ, stored at the sample where the height
// projects onto the contour (positive outside the material, 0 where none was
// stored), and the four statistics of the absolute deviations.

#include "steps/evaluation/form_deviation_cut.h"

// Where a flank area reaches into the arc (its statistics limit lies beyond the
// arc's first or last sample); the step then reports the flank's cut as not valid.
struct TFDvArcOverlap {
  bool Lo = false;
  bool Hi = false;
};

// Phase 6 for one cut line. A cut line without both tangent lines, with tangent
// points or an arc that do not lie in order inside the line, or without a usable
// nominal size gets no contour; one whose flank areas and arc do not lie in order
// gets a contour but no deviations. Each statistic it fills holds Count values,
// their population standard deviation, the first smallest and largest with their
// samples, the largest as Min, Max and Mean, and MeanIndex -1; a cut line without
// deviations keeps them empty. -104 for a near-vertical flank line on the contour
// and for a measured point at the circle's centre.
TFDvArcOverlap MeasureDeviations(const TFDvGrid& grid, TFDvShapeKind shape, TFDvCut& cut);
