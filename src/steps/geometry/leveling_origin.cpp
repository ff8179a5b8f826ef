// The points of step 15 that place the leveling: the top of the edge in the middle
// columns of the evaluation area and the tops of its border columns.

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/rounding.h"
#include "imaging/image_statistics.h"
#include "imaging/mean_filter.h"
#include "imaging/set_value.h"
#include "imaging/threshold.h"
#include "imaging/valid_field.h"
#include "steps/geometry/leveling.h"

namespace {

// The band smoothed for the ridge search: this many columns left of the middle
// column and one fewer right of it.
constexpr int32_t kBandHalfWidth = 30;
constexpr int kBandWindowX = 51;
constexpr int kBandWindowY = 71;

// The fewest valid pixels that the ridge search and a border column need.
constexpr int32_t kMinRidgePixels = 20;
constexpr int32_t kMinBorderPixels = 10;

// The world point of a pixel of img: X and Y without offsets, Z of its digit in the
// default height mode.
TdPoint3D WorldPoint(const TImBufValid& img, int32_t x, int32_t y, int16_t digit) {
  TdPoint2D world;
  img.PixelToCoordI(TiPoint2D(x, y), false, &world);
  double z = 0;
  img.DigitToZ(digit, -1, &z);
  return TdPoint3D(world.x, world.y, z);
}

// The highest pixel of the region that img's mask marks valid; -77 with fewer than
// minCount of them (an image without mask counts none).
TdPoint3D HighestPixel(TImBufValid& img, TRoi region, int32_t minCount) {
  int16_t lowest = 0, highest = 0, x = 0, y = 0;
  int32_t count = 0;
  ImBufMinMax(&img, &region, &lowest, &highest, &img.Valid, &x, &y, &count);
  if (count < minCount) Fail(ErrorCode::AnalysisImpossible);
  return WorldPoint(img, x, y, highest);
}

// Columns from ... to - 1 over the area's rows, clipped to the columns of img.
TRoi ColumnsOf(const TImBuf& img, const TRoi& area, int32_t from, int32_t to) {
  return TRoi{std::max(from, 0), area.Top, std::min(to, img.SizeX), area.Bottom};
}

}  // namespace

int32_t MiddleColumn(const TRoi& area) {
  return static_cast<int32_t>(area.Left + (static_cast<int64_t>(area.Right) - area.Left) / 2);
}

void SmoothRidgeBand(TImBufValid& pre, TImBufValid& smoothed, const TRoi& area) {
  const int32_t middle = MiddleColumn(area);
  const TRoi band = ColumnsOf(pre, area, middle - kBandHalfWidth, middle + kBandHalfWidth);
  // An area at the image's edge, or too low, leaves a band that cannot hold the
  // windows: the ridge cannot be searched there.
  if (band.Width() <= kBandWindowX || band.Height() <= kBandWindowY) Fail(ErrorCode::AnalysisImpossible);
  TRoi r = band;
  ImBufSetValue(&pre, &smoothed, &r, &pre.Valid, INT16_MIN, true);
  r = band;
  ImBufMeanFilter(&smoothed, nullptr, &r, nullptr, kBandWindowX, MeanFilterDirection::AlongX);
  r = band;
  ImBufMeanFilter(&smoothed, nullptr, &r, nullptr, kBandWindowY, MeanFilterDirection::AlongY);
}

TdPoint3D RidgeTop(TImBufValid& smoothed, const TRoi& area) {
  const int32_t middle = MiddleColumn(area);
  return HighestPixel(smoothed, ColumnsOf(smoothed, area, middle - 1, middle + 1), kMinRidgePixels);
}

TdPoint3D ColumnTop(TImBufValid& smoothed, const TRoi& area, int32_t column) {
  return HighestPixel(smoothed, ColumnsOf(smoothed, area, column, column + 1), kMinBorderPixels);
}

TdPoint3D FlatLandTop(TImBufValid& classes, TImBufValid& pre, const TRoi& area) {
  if (!classes.HasData() || !classes.Valid.HasData()) Fail(ErrorCode::NoData);
  const int16_t flat = ClassDigit(classes, SurfaceClassValue(SurfaceSlot::FlatArea));
  TValidField land;
  TRoi r = area;
  ImBufThreshold(&classes, &land, &r, flat, false, &flat);

  r = area;
  double column = 0, row = 0;
  int32_t count = 0;
  ImBufCenterOfGravity(&classes, &r, &land, INT16_MAX, &column, &row, &count);
  TdPoint2D world;
  classes.PixelToCoordI(TiPoint2D(MiddleColumn(area), TruncToInt(row)), false, &world);

  r = area;
  double mean = 0;
  ImBufMean(&pre, &r, &mean, &land);  // no flat land: -104
  // The mean of digits is a digit.
  const auto digit = static_cast<int16_t>(std::clamp<int32_t>(TruncToInt(mean), INT16_MIN, INT16_MAX));
  double z = 0;
  pre.DigitToZ(digit, -1, &z);
  return TdPoint3D(world.x, world.y, z);
}
