#pragma once
// Leveling (step 15): places the leveling coordinate system with the tilt angles of
// steps 11 and 13 and an origin on the top of the edge, converts the evaluation
// borders into leveled X, and resamples the pre-processed heights, the class image
// and the second source image into leveled coordinates. Work image 3 (leveled
// heights, gap-filled and median-filtered) is what the centre line and the cut
// lines work on.

#include <cstdint>

#include "base/spatial_geometry.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"
#include "steps/geometry/surface_classes.h"

// Every mode but 1 tests the form type (-29); every mode but 2 tests that work
// image 4 holds heights (function state 2, -73) and that step 13 is valid (state 9,
// -27); only mode 0 computes. State 37 while computing, 0 when done. Writes
// LevCoordSystem, LevRes_LeftBorderLev / RightBorderLev, LevRes_LevelingValid and
// work images 13, 12, 3 and, when their inputs hold data, 5 and 2; dumps work image
// 3, also after a failure of the computation.
void CalcLeveling(int32_t mode);

// The computation, on plain inputs; declared for the tests. `area` is the pixel
// region of the evaluation area throughout.

// The column in the middle of the area.
int32_t MiddleColumn(const TRoi& area);

// smoothed := pre with its invalid pixels at -32768, averaged over 51 columns and
// then 71 rows in the band of the 60 columns around the middle column (clipped to
// the image) and the area's rows; outside the band the plain heights. -77 when the
// clipped band is not wider than 51 columns or not higher than 71 rows.
void SmoothRidgeBand(TImBufValid& pre, TImBufValid& smoothed, const TRoi& area);

// The world point (X, Y without offsets, Z in the default height mode) of the
// highest valid pixel of smoothed in the middle column and the one left of it
// (clipped to the image) over the area's rows; -77 with fewer than 20 valid pixels.
TdPoint3D RidgeTop(TImBufValid& smoothed, const TRoi& area);

// The top of the flat land of a chamfered edge: X of the middle column, Y of the
// mean row of the area's class-0 pixels, Z of the mean height of these pixels in
// pre (truncated to a digit). -116 when classes holds no digits or no mask; -104
// without a class-0 pixel in the area.
TdPoint3D FlatLandTop(TImBufValid& classes, TImBufValid& pre, const TRoi& area);

// The highest valid pixel of one column of smoothed over the area's rows as a
// world point; -77 with fewer than 10 valid pixels.
TdPoint3D ColumnTop(TImBufValid& smoothed, const TRoi& area, int32_t column);

// The system handed to the resampling functions for the leveling system cs. They
// take a system without rotation for the identity and copy instead of resampling,
// whatever its origin; an active leveling places its origin on the edge also when
// both tilt angles are 0, so the copy then marks itself as not the identity and
// moves every point by the origin alone.
TdCS3D ResamplingSystem(const TdCS3D& cs, bool active);

// classes (with its mask) into leveled coordinates over the heights of pre; its
// mask afterwards marks the pixels that landed within one digit of the class of a
// surface with a peak, and those digits are snapped onto that class.
void LevelClassImage(TImBufValid& classes, TImBufValid& pre, const TdCS3D& cs, const TUsedPeaks& used);

// leveled := second (with its mask) in leveled coordinates over the heights of pre,
// gaps of up to 5 pixels filled.
void LevelSecondImage(TImBufValid& second, TImBufValid& leveled, TImBufValid& pre, const TdCS3D& cs);

// raw := pre in leveled coordinates; leveled := raw with gaps of up to 5 pixels
// filled and 3 x 3 median-filtered; both with their masks.
void LevelHeights(TImBufValid& pre, TImBufValid& raw, TImBufValid& leveled, const TdCS3D& cs);
