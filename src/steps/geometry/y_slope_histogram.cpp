#include "steps/geometry/y_slope_histogram.h"

#include <cmath>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/image_statistics.h"
#include "imaging/mean_filter.h"
#include "imaging/peak_finder.h"
#include "imaging/profile_filters.h"
#include "imaging/slope_images.h"
#include "imaging/valid_field.h"
#include "steps/geometry/image_dumps.h"
#include "steps/geometry/slope_limit.h"
#include "steps/geometry/step_protocol.h"

namespace {

// Windows of the Y-slope image's smoothing, in pixels.
constexpr int kHeightWindowY = 20;  // the heights, before the slope
constexpr int kSlopeWindowY = 5;    // the slopes

// The dead band keeps clear of this many classes at each end of the histogram.
constexpr int64_t kEndClasses = 5;

// The histogram's smoothing window is this many classes per unit of its setting.
constexpr int64_t kClassesPerFilterUnit = 10;

// Peaks count when they stand this far (percent of the pixels) above a valley: the
// settings are in tenths of a percent, the flat-land one for a chamfered edge.
double PeakThreshold() {
  const bool chamfered = EngineState().FormTypeParams.CEdgeType->Value == 2;
  return ParamValue<double>(chamfered ? VRK_PID_Fix_Lev_HistPeakThresFlat : VRK_PID_Fix_Lev_HistPeakThres) / 10;
}

// The slopes inside the evaluation area: the Y-slope image in work image 9, limited
// to Fix_Lev_YSlopeLimit, and their histogram, plain and smoothed.
void MeasureSlopes(const TRoi& area, TdLBuffer& hist, TdLBuffer& smoothed) {
  TImBufValid& slope = GetImageBuffer(WorkImage::YSlope);
  BuildYSlopeImage(GetImageBuffer(WorkImage::Prefiltered), slope, ParamValue<int32_t>(VRK_PID_Fix_Lev_YSlopeFiltX));

  TValidField mask;
  mask.Assign(&slope.Valid);
  const double limit = ParamValue<double>(VRK_PID_Fix_Lev_YSlopeLimit);
  if (limit > 0) {
    LimitSlopes(slope, area, limit, mask);
    CheckUserBreak();
  }

  TRoi region = area;
  ImBufHistogram(&slope, &region, &mask, kSlopeClasses, &hist);
  CheckUserBreak();
  SmoothHistogram(hist, smoothed, ParamValue<int32_t>(VRK_PID_Fix_Lev_YSlopeFilter));
}

void StoreZeroClass(const TZeroClass& zero) {
  SetParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID, zero.Zero);
  SetParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBLoID, zero.Lo);
  SetParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBHiID, zero.Hi);
}

void ComputeHistogram() {
  TdLBuffer& hist = GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHist, 0);
  TdLBuffer& smoothed = GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHistFlt, 0);
  MeasureSlopes(LevEvalArea().Pixels, hist, smoothed);

  StoreZeroClass(FindZeroClass(smoothed, ParamValue<double>(VRK_PID_Fix_Lev_YSlopeDeadBand)));
  CheckUserBreak();

  ProfileFindPeaks(&smoothed, &GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistPeaks, 0),
                   &GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistValleys, 0), PeakThreshold());
}

}  // namespace

void BuildYSlopeImage(TImBufValid& pre, TImBufValid& slope, int32_t filterX) {
  TValidField mask;
  if (pre.Valid.HasData()) mask.Assign(&pre.Valid);
  TRoi whole = TRoi::Full();
  ImBufMeanFilter(&pre, &slope, &whole, &mask, kHeightWindowY, MeanFilterDirection::AlongY);
  CheckUserBreak();
  whole = TRoi::Full();
  ImBufSlopeY(&slope, &whole, &mask);
  CheckUserBreak();
  whole = TRoi::Full();
  ImBufMeanFilter(&slope, nullptr, &whole, &mask, kSlopeWindowY, MeanFilterDirection::AlongY);
  CheckUserBreak();
  if (filterX > 1) {
    whole = TRoi::Full();
    ImBufMeanFilter(&slope, nullptr, &whole, &mask, filterX, MeanFilterDirection::AlongX);
    CheckUserBreak();
  }
  slope.SetValid(&mask);
}

void SmoothHistogram(const TdLBuffer& hist, TdLBuffer& smoothed, int32_t filter) {
  // In 64 bits: the setting comes from the host and may be any int.
  const int64_t window = kClassesPerFilterUnit * filter;
  if (window < 3 || window > 255) Fail(ErrorCode::InvalidArgument);
  smoothed.Assign(&hist);
  ProfileMeanFilter(&smoothed, static_cast<int>(window));
}

TZeroClass FindZeroClass(const TdLBuffer& smoothed, double deadBand) {
  // RoundToInt saturates (NaN to its smallest value), and the sums are formed in 64
  // bits, so any setting and any histogram axis lead to the test below.
  const int64_t zero = RoundToInt(-smoothed.OffsetX / smoothed.ScaleX);
  const int64_t band = RoundToInt(deadBand / smoothed.ScaleX);
  const int64_t lo = zero - band, hi = zero + band;
  if (band < 0 || lo < kEndClasses || hi >= smoothed.Count - kEndClasses) Fail(ErrorCode::AnalysisImpossible);
  // Both ends lie inside the histogram, so all three fit its class indices.
  return {static_cast<int32_t>(zero), static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
}

void CalcDeterminHist(int32_t mode) {
  RunGeometryStep(StepId::DeterminHist, mode, ComputeHistogram,
                  [] { DumpImage("SlopeY", "SlopeYValid", GetImageBuffer(WorkImage::YSlope)); });
}
