#include "steps/geometry/center_line_ridge.h"

#include <algorithm>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/erosion.h"
#include "imaging/image_statistics.h"
#include "imaging/mean_filter.h"
#include "imaging/parabola_filter.h"
#include "imaging/set_value.h"
#include "imaging/slope_images.h"
#include "imaging/threshold.h"

namespace {

using MeanFilterDirection::AlongX;
using MeanFilterDirection::AlongY;

// Floor digits: nothing at or below them counts as a ridge.
constexpr int16_t kOffRidge = -32000;  // written into every pixel that cannot be ridge
constexpr int16_t kNoCurvature = 0;    // the curvature image's floor is one digit above
constexpr int16_t kCurvatureFloor = 1;

// The level of the level-and-curvature variant: 65 % of the heights lie below it.
constexpr int32_t kLevelClasses = 100;
constexpr double kLevelShare = 65;

// The image functions normalise their region in place: each call gets its own copy.
void MeanFilter(TImBuf* src, TImBuf* dst, TRoi area, TValidField* mask, int width, unsigned direction) {
  ImBufMeanFilter(src, dst, &area, mask, width, direction);
}
void SetValue(TImBuf* img, TRoi area, TValidField* mask, int16_t value, bool invalidOnly) {
  ImBufSetValue(img, nullptr, &area, mask, value, invalidOnly);
}
// The mask `out` := the pixels of the area whose digit is at least `lo`.
void MarkAtOrAbove(TImBuf* img, TValidField* out, TRoi area, int16_t lo) {
  ImBufThreshold(img, out, &area, lo, true, nullptr);
}

int16_t Digit(const TImBufValid& img, double z) {
  int16_t digit = 0;
  img.ZToDigit(z, -1, &digit);  // saturated digits are what the limits become
  return digit;
}

// The smoothed heights along X, with the leveled mask less its first and last
// image row eroded ten times along rows and twice along columns; every invalid
// pixel of the area reads kOffRidge.
int16_t SmoothedHeights(TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area, TValidField& mask) {
  MeanFilter(&smoothed, &ridge, area, nullptr, 31, AlongX);
  const TRoi firstRow{0, 0, mask.SizeX, 1};
  const TRoi lastRow{0, mask.SizeY - 1, mask.SizeX, mask.SizeY};
  mask.ClearRect(&firstRow);
  mask.ClearRect(&lastRow);
  ridge.SetValid(&mask);
  ValidErodeN(&ridge.Valid, 10, 2);
  SetValue(&ridge, area, &ridge.Valid, kOffRidge, true);
  return kOffRidge;
}

// The height below which 65 % of the area's valid heights lie: the X of the last
// class whose cumulative share stays below 65 %, 0 when the first class already
// reaches it. The histogram is left cumulative.
double HeightLevel(TdLBuffer& histogram) {
  double* share = histogram.GetData();
  double level = 0;
  for (int32_t k = 0; k < histogram.Count; ++k) {
    if (k > 0) share[k] += share[k - 1];
    if (share[k] < kLevelShare) level = histogram.OffsetX + k * histogram.ScaleX;
  }
  return level;
}

// The heights above the 65 % level (the pixels below it flattened onto it), then
// their curvature across the edge; only a curvature of at least one digit, eroded
// twice each way, is left, every other pixel of the area reads 0.
int16_t LevelAndCurvature(TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area, TValidField& leveledMask,
                          TdLBuffer& histogram) {
  TRoi region = area;
  ImBufHistogram(&smoothed, &region, &leveledMask, kLevelClasses, &histogram);
  const int16_t level = Digit(smoothed, HeightLevel(histogram));

  MarkAtOrAbove(&smoothed, &smoothed.Valid, area, level);
  ValidErodeN(&smoothed.Valid, 2, 2);
  smoothed.Valid.And(&leveledMask);
  region = area;
  ImBufSetValue(&smoothed, &ridge, &region, &smoothed.Valid, level, true);

  MeanFilter(&ridge, nullptr, area, nullptr, 21, AlongX);
  region = area;
  ImBufParabolaFilterY(&ridge, &region);
  MeanFilter(&ridge, nullptr, area, nullptr, 51, AlongY);

  MarkAtOrAbove(&ridge, &ridge.Valid, area, kCurvatureFloor);
  ValidErodeN(&ridge.Valid, 2, 2);
  SetValue(&ridge, area, &ridge.Valid, kNoCurvature, true);
  return kCurvatureFloor;
}

// The flat land by its Y slope: pixels whose smoothed slope across the edge lies
// within +-range, eroded five times down the columns.
void LandBySlope(TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area, TValidField& land, double range) {
  MeanFilter(&smoothed, &ridge, area, &land, 20, AlongY);
  TRoi region = area;
  ImBufSlopeY(&ridge, &region, &land);
  ValidErodeN(&land, 0, 25);
  ridge.SetValid(&land);
  MeanFilter(&ridge, nullptr, area, &land, 15, AlongX);
  const int16_t lo = Digit(ridge, -range), hi = Digit(ridge, range);
  region = area;
  ImBufThreshold(&ridge, &land, &region, lo, false, &hi);
  ValidErodeN(&land, 0, 5);
}

// The flat land by height: pixels whose smoothed height is at least `threshold`,
// eroded five times down the columns.
void LandByHeight(TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area, TValidField& land, double threshold) {
  MeanFilter(&smoothed, &ridge, area, &land, 20, AlongX);
  SetValue(&ridge, TRoi::Full(), &land, kOffRidge, true);
  ridge.FreeValid();
  MarkAtOrAbove(&ridge, &land, area, Digit(ridge, threshold));
  ValidErodeN(&land, 0, 5);
}

// The flat land of a chamfered edge as height 0 in a sea of kOffRidge, smoothed
// twice down the columns with half the area's height, so that each column peaks in
// the middle of its land.
int16_t ChamferLand(const TRidgeSettings& settings, TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area,
                    TValidField& land) {
  if (!land.HasData()) Fail(ErrorCode::NoData);
  if (settings.FlatMode == 0) {
    LandBySlope(smoothed, ridge, area, land, settings.FlatRange);
  } else {
    LandByHeight(smoothed, ridge, area, land, settings.FlatThreshold);
  }
  SetValue(&ridge, area, &land, Digit(ridge, 0), false);
  SetValue(&ridge, TRoi::Full(), &land, kOffRidge, true);
  const int width = static_cast<int>(std::min<int64_t>(area.Height() / 2, 255));
  MeanFilter(&ridge, nullptr, area, nullptr, width, AlongY);
  MeanFilter(&ridge, nullptr, area, nullptr, width, AlongY);
  ridge.FreeValid();
  return kOffRidge;
}

}  // namespace

TRidgeVariant RidgeVariantFor(int32_t edgeType, bool levelAndCurvature) {
  if (edgeType == 2) return TRidgeVariant::ChamferLand;
  return levelAndCurvature ? TRidgeVariant::LevelAndCurvature : TRidgeVariant::SmoothedHeights;
}

int16_t BuildRidgeImage(const TRidgeSettings& settings, TImBufValid& smoothed, TImBufValid& ridge, const TRoi& area,
                        TValidField& leveledMask, TdLBuffer& histogram) {
  switch (settings.Variant) {
    case TRidgeVariant::SmoothedHeights: return SmoothedHeights(smoothed, ridge, area, leveledMask);
    case TRidgeVariant::LevelAndCurvature: return LevelAndCurvature(smoothed, ridge, area, leveledMask, histogram);
    case TRidgeVariant::ChamferLand: return ChamferLand(settings, smoothed, ridge, area, leveledMask);
  }
  Fail(ErrorCode::Internal);
}
