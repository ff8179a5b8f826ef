#pragma once
// Cut-line samples as points in the leveled coordinates in which the cut lines
// were sampled.

#include <cstdint>

#include "base/spatial_geometry.h"

// The leveled point of abscissa x and height z on cut line `cutLine`. -27 until the
// fine centre is valid; -123 for a cut line outside the cut-line lines.
TdPoint3D LineCoordToLeveled(int32_t cutLine, double x, double z);
// The leveled point of sample `sample` of cut line `cutLine` of a profile line
// (Cut_Lines, Cut_RawZValues, RC_BallFlt or KF_CutFlt; -101 for any other).
TdPoint3D LinePointToLeveled(int32_t lineID, int32_t cutLine, int32_t sample);
