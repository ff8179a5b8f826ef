#pragma once
// X-slope leveling (step 11): fixes the evaluation area from the X borders of the
// pre-processing and the full Y extent of the pre-processed image, and finds the
// tilt of the image about the Y axis from the mean X slope inside that area, unless
// the leveling is skipped (then a fixed angle is taken on request).

#include <cstdint>

#include "engine/work_images.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"

// Modes 0, 1 and 3 test that work image 4 holds heights (function state 2, -73) and
// that step 1 is valid (state 6, -27); only mode 0 computes; mode 2 does nothing.
// State 33 while computing, 0 when done. Writes LevEvalArea, LevTiltAngles.y,
// work image 8 and LevRes_DeterminXSlopeValid; dumps work image 8 after success.
void CalcDeterminXSlope(int32_t mode);

// The computation, on plain inputs; declared for the tests.

// area := X from left to right, Y over the full world Y extent of pre (both in
// order), then its pixel region in pre. The world rectangle is stored before the
// region is formed, so it is kept when the region fails (-118, -120).
void FindEvaluationArea(const TImBufValid& pre, double left, double right, TLevEvalArea& area);

// The tilt about Y (degrees) that levels the mean X slope of pre over the region:
// slope := the X-slope image of pre over the region (with its mask), narrowed to
// |slope| <= slopeLimit when that is above 0. -atan(mean slope) in degrees, so a
// surface rising along X gives a negative angle. An empty region -118; no valid
// slope in it -104.
double MeasureTiltAboutY(TImBufValid& pre, TImBufValid& slope, const TRoi& region, double slopeLimit);
