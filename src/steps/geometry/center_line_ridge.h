#pragma once
// The ridge image of the centre-line search: an image in which every column of the
// search area peaks at the edge's ridge row (or, for a chamfered edge, in the middle
// of its flat land), and a floor digit at or below which nothing counts as a ridge.

#include <cstdint>

#include "base/profile_line.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"

enum class TRidgeVariant {
  SmoothedHeights,     // the heights, smoothed along X
  LevelAndCurvature,   // heights above a level, then their curvature across the edge
  ChamferLand,         // the flat land of a chamfered edge
};

struct TRidgeSettings {
  TRidgeVariant Variant = TRidgeVariant::SmoothedHeights;
  int32_t FlatMode = 0;        // chamfer land: 0 by the slope band, otherwise by height
  double FlatRange = 0;        // chamfer, slope band: largest |Y slope| of the land
  double FlatThreshold = 0;    // chamfer, by height: lowest height of the land
};

// The ridge variant of the settings: edge type 2 always searches the chamfer land,
// the others the level and curvature when `levelAndCurvature` is set.
TRidgeVariant RidgeVariantFor(int32_t edgeType, bool levelAndCurvature);

// Builds the ridge image into `ridge` from `smoothed` (the leveled heights after the
// first smoothing, which the level-and-curvature variant also changes: its mask
// becomes the pixels above the level) over the search area `area`. `leveledMask` is
// a copy of the leveled heights' mask that the variants use up: it changes. The
// level-and-curvature variant leaves its cumulative height histogram in `histogram`.
// Returns the floor digit. Failures of the image functions pass on; the chamfer land
// needs a mask with bytes (-116).
int16_t BuildRidgeImage(const TRidgeSettings& settings, TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area,
                        TValidField& leveledMask, TdLBuffer& histogram);
