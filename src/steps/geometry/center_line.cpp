#include "steps/geometry/center_line.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/mean_filter.h"
#include "steps/geometry/center_line_ridge.h"
#include "steps/geometry/center_line_search.h"
#include "steps/geometry/center_line_smoothing.h"
#include "steps/geometry/step_protocol.h"

namespace {

// The band narrowing needs more columns than the ridges it may miss.
constexpr int64_t kMinColumns = 6;

TRidgeSettings ReadRidgeSettings() {
  TRidgeSettings s;
  s.Variant = RidgeVariantFor(EngineState().FormTypeParams.CEdgeType->Value,
                              ParamValue<bool>(VRK_PID_Fix_CLn_SearchParFlt));
  s.FlatMode = ParamValue<int32_t>(VRK_PID_Fix_CLn_CLFlatMode);
  s.FlatRange = ParamValue<double>(VRK_PID_Fix_CLn_CLFlatRange);
  s.FlatThreshold = ParamValue<double>(VRK_PID_Fix_CLn_CLFlatThres) * 0.001;
  return s;
}

// The columns between the leveled X borders over all rows of the leveled image.
TRoi SearchArea(const TImBufValid& leveled) {
  const TdRect2D world = leveled.GetWorldRect();
  const TdRect2D area(ParamValue<double>(VRK_PID_LevRes_LeftBorderLev), world.Min.y,
                      ParamValue<double>(VRK_PID_LevRes_RightBorderLev), world.Max.y);
  TRoi pixels;
  leveled.CoordRectToPixelRect(area, &pixels);
  return pixels;
}

template <class T>
std::span<T> SizedLine(int32_t id, int32_t n) {
  TTypedArray<T>& line = GetLineAs<TTypedArray<T>>(id, 0);
  line.SetSize(n);
  line.FillAll(T{});
  return {line.GetData(), static_cast<size_t>(n)};
}

// The seven result lines, one element per column, cleared.
struct TCenterLines {
  explicit TCenterLines(int32_t n)
      : XRaw(SizedLine<double>(VRK_LID_CLn_CenterXRaw, n)),
        YRaw(SizedLine<double>(VRK_LID_CLn_CenterYRaw, n)),
        Valid(SizedLine<bool>(VRK_LID_CLn_CenterValid, n)),
        X(SizedLine<double>(VRK_LID_CLn_CenterX, n)),
        Y(SizedLine<double>(VRK_LID_CLn_CenterY, n)),
        Z(SizedLine<double>(VRK_LID_CLn_CenterZ, n)),
        ZValid(SizedLine<bool>(VRK_LID_CLn_CenterZValid, n)) {}

  std::span<double> XRaw, YRaw;
  std::span<bool> Valid;
  std::span<double> X, Y, Z;
  std::span<bool> ZValid;
};

// The ridge pixel of every column as world X and Y; a column whose ridge is missing
// or lies in row 0 counts as not found and takes row 0.
void StoreRidgeRows(const TImBufValid& smoothed, const TRoi& area, const std::vector<int32_t>& rows,
                    TCenterLines& lines) {
  for (size_t c = 0; c < rows.size(); ++c) {
    const bool found = rows[c] >= 1;
    TdPoint2D world;
    smoothed.PixelToCoordI(TiPoint2D(area.Left + static_cast<int32_t>(c), found ? rows[c] : 0), false, &world);
    lines.XRaw[c] = world.x;
    lines.YRaw[c] = world.y;
    lines.Valid[c] = found;
  }
}

// The share of columns with a ridge, stored before it is compared: -77 below the
// smallest share asked for.
void CheckFoundShare(std::span<const bool> found) {
  const double share = static_cast<double>(std::count(found.begin(), found.end(), true)) / found.size();
  SetParamValue<double>(VRK_PID_CLnRes_InvalRatio, share);
  if (ParamValue<double>(VRK_PID_Fix_CLn_SearchValidRatio) > share) Fail(ErrorCode::AnalysisImpossible);
}

// The leveled height under every smoothed centre-line point, the point clamped into
// the image.
void StoreHeights(const TImBufValid& leveled, TCenterLines& lines) {
  for (size_t i = 0; i < lines.X.size(); ++i) {
    TdPoint2D pixel;
    leveled.CoordToPixel(TdPoint2D(lines.X[i], lines.Y[i]), leveled.UseOffsetXY, &pixel, false);
    double z = 0;
    bool valid = false;
    leveled.GetZBilinear(pixel, -1, &z, &valid);
    lines.Z[i] = z;
    lines.ZValid[i] = valid;
  }
}

void ComputeCenterLine() {
  TImBufValid& leveled = GetImageBuffer(WorkImage::LeveledHeight);
  TImBufValid& ridge = GetImageBuffer(WorkImage::CenterLine1);
  TImBufValid& smoothed = GetImageBuffer(WorkImage::CenterLine2);
  const TRidgeSettings settings = ReadRidgeSettings();
  const int32_t lowPass = ParamValue<int32_t>(VRK_PID_Fix_CLn_PCLowPass);
  // Every ridge variant reads the mask of the leveled heights.
  leveled.Valid.CheckData();
  const TRoi area = SearchArea(leveled);
  if (area.Width() < kMinColumns) Fail(ErrorCode::AnalysisImpossible);
  CheckLowPass(lowPass, area.Width());
  TValidField mask;
  mask.Assign(&leveled.Valid);

  TRoi region = area;
  ImBufMeanFilter(&leveled, &smoothed, &region, nullptr, 9, MeanFilterDirection::AlongX);
  region = area;
  ImBufMeanFilter(&smoothed, nullptr, &region, nullptr, 5, MeanFilterDirection::AlongY);
  TdLBuffer& histogram = GetLineAs<TdLBuffer>(VRK_LID_CLn_CenterZHist, 0);
  const int16_t floor = BuildRidgeImage(settings, smoothed, ridge, area, mask, histogram);

  TRoi band = NarrowRidgeBand(ridge, area, floor);
  const std::vector<int32_t> rows = HighestRows(ridge, area, band.Top, band.Bottom, floor);
  TdRect2D bandWorld;
  ridge.PixelRectToCoordRect(&band, &bandWorld);
  SetParamValue<TdRect2D>(VRK_PID_CLnRes_SearchArea, bandWorld);

  TCenterLines lines(static_cast<int32_t>(area.Width()));
  StoreRidgeRows(smoothed, area, rows, lines);
  InterpolateGaps(lines.YRaw, lines.Valid);
  CheckFoundShare(lines.Valid);
  std::copy(lines.XRaw.begin(), lines.XRaw.end(), lines.X.begin());
  std::copy(lines.YRaw.begin(), lines.YRaw.end(), lines.Y.begin());
  SmoothCenterLineY(lines.Y, lowPass);
  StoreHeights(leveled, lines);
}

}  // namespace

void CalcCenterLine(int32_t mode) { RunGeometryStep(StepId::CenterLine, mode, ComputeCenterLine); }
