#include "steps/geometry/prefilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/debug_dump.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/erosion.h"
#include "imaging/gap_filling.h"
#include "imaging/image_args.h"
#include "imaging/image_statistics.h"
#include "imaging/roi.h"
#include "imaging/slope_images.h"
#include "imaging/threshold.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"
#include "steps/geometry/image_dumps.h"
#include "steps/geometry/step_protocol.h"

namespace {

// Function states of group 1 besides the running code of the step's row: the
// prerequisite's code, which the automatic Z limit also reports, and the codes of
// the Z limit.
namespace State {
constexpr int32_t SourceMissing = FindStepRow(StepId::Prefilter)->Prerequisites[0].StateCode;
constexpr int32_t AutoZLimit = 30;
constexpr int32_t ZLimit = 31;
}  // namespace State

// Gap filling closes runs of at most this many invalid pixels along a row and
// along a column.
constexpr int kMaxGapX = 30;
constexpr int kMaxGapY = 12;

// The Z limit measures from the height that this share (percent) of the pixels,
// sorted into this many histogram classes, does not exceed.
constexpr int kZLevelClasses = 200;
constexpr double kZLevelShare = 99.5;

// The automatic Z limit keeps three significant digits.
constexpr int32_t kAutoZLimitDigits = -3;

void SetState(int32_t state) { SetFunctionState(FunctionGroup::Geometry, state); }

TImBufValid& SourceImage() { return GetImageBuffer(WorkImage::SourceHeight); }
TImBufValid& PrefilteredImage() { return GetImageBuffer(WorkImage::Prefiltered); }

double WorldWidth(const TdRect2D& world) { return std::fabs(world.Max.x - world.Min.x); }

// The evaluation borders in world X: each border moves in from its image edge by the
// share of the half width that Pre_LeftBorder / Pre_RightBorder leave outside.
void StoreEvaluationBorders(const TImBufValid& img) {
  const TdRect2D world = img.GetWorldRect();
  const double width = WorldWidth(world);
  const double left = world.Min.x + (1 - ParamValue<double>(VRK_PID_Pre_LeftBorder)) * width * 0.5;
  const double right = world.Max.x - (1 - ParamValue<double>(VRK_PID_Pre_RightBorder)) * width * 0.5;
  SetParamValue<double>(VRK_PID_PreRes_LeftBorder, std::min(left, right));
  SetParamValue<double>(VRK_PID_PreRes_RightBorder, std::max(left, right));
}

// Every digit d becomes -d; -32768, which has no positive counterpart, stays.
void NegateDigits(TImBuf& img) {
  for (int32_t i = 0; i < img.Count; ++i) {
    const int16_t d = img.Data[i];
    if (d != std::numeric_limits<int16_t>::min()) img.Data[i] = static_cast<int16_t>(-d);
  }
  MarkDigitsWritten(img);
}

// The height (Z units) at which the class shares, added from the lowest class on,
// reach kZLevelShare: the position of the class after the last one added.
double HeightLevel(const TdLBuffer& histogram) {
  double sum = 0;
  int32_t added = 0;
  while (added < histogram.Count && sum < kZLevelShare) sum += histogram.Get(added++);
  return histogram.OffsetX + added * histogram.ScaleX;
}

// The pixels of img whose digit is at least t, t taken in 32 bits so that a
// threshold beyond the digit range passes every pixel or none instead of wrapping.
void MarkAtOrAbove(TImBuf& img, int32_t t, TValidField& out) {
  if (t > std::numeric_limits<int16_t>::max()) {
    out.AllocLike(&img, 0);
    return;
  }
  const auto lowest = static_cast<int16_t>(std::max<int32_t>(t, std::numeric_limits<int16_t>::min()));
  TRoi whole = TRoi::Full();
  ImBufThreshold(&img, &out, &whole, lowest, true, nullptr);
}

// Opens a mask once: an erosion step removes one pixel at every border of the valid
// areas, an erosion step of the inverted mask adds one pixel back around what is
// left. Valid areas narrower than three pixels along a row or a column vanish.
void OpenMask(TValidField& mask) {
  ValidErode(&mask, true, true);
  mask.Invert();
  ValidErode(&mask, true, true);
  mask.Invert();
}

// Work image 4 := the source heights, negated on request, with the evaluation
// borders stored and the Z limit applied on request.
void CopySource(TImBufValid& pre) {
  pre.Assign(&SourceImage(), false);
  StoreEvaluationBorders(pre);
  if (ParamValue<bool>(VRK_PID_Pre_IsInvertZ)) NegateDigits(pre);
  CheckUserBreak();
  if (ParamValue<bool>(VRK_PID_Pre_IsLimitZ)) PreLimitZ();
  ResumeRunningState(StepId::Prefilter);
}

// valid := the mask of pre, which is left without one; -116 when it had none.
void TakeMask(TImBufValid& pre, TValidField& valid) {
  const bool hadMask = pre.Valid.HasData();
  if (hadMask) valid.Assign(&pre.Valid);
  pre.FreeValid();
  CheckUserBreak();
  if (!hadMask) Fail(ErrorCode::NoData);
}

// Work image 6 := the slope of pre with the pixels where a slope could be formed
// (valid loses the others); gentle := the pixels no steeper than the limit, opened
// on request.
void SlopeMasks(TImBufValid& pre, TValidField& valid, TValidField& gentle, int16_t slopeLimit, bool open) {
  TImBufValid& slope = GetImageBuffer(WorkImage::PrefilterWork1);
  TRoi whole = TRoi::Full();
  ImBufSlope(&pre, &slope, &whole, &valid);
  CheckUserBreak();

  whole = TRoi::Full();
  ImBufThreshold(&slope, &gentle, &whole, slopeLimit, false, nullptr);
  slope.SetValid(&valid);
  CheckUserBreak();

  if (open) OpenMask(gentle);
  CheckUserBreak();
}

// Work image 7 := pre with the mask before gap filling; then the gaps of pre are
// filled and valid, marking them, becomes its mask.
void FillGaps(TImBufValid& pre, TValidField& valid) {
  TImBufValid& unfilled = GetImageBuffer(WorkImage::PrefilterWork2);
  unfilled.Assign(&pre, false);
  unfilled.SetValid(&valid);
  TRoi whole = TRoi::Full();
  ImBufFillGaps(&pre, nullptr, &whole, &valid, kMaxGapX, kMaxGapY);
  pre.SetValid(&valid);
}

// The computation between the protocol's first and last user-break tests.
void Prefilter(TImBufValid& pre) {
  const int32_t erosion = ParamValue<int32_t>(VRK_PID_Fix_Pre_SlopeErosion);
  const int16_t slopeLimit = ParamValue<int16_t>(VRK_PID_Fix_Pre_SlopeLimit);

  CopySource(pre);
  TValidField valid;
  TakeMask(pre, valid);
  TValidField gentle;
  SlopeMasks(pre, valid, gentle, slopeLimit, erosion > 0);
  valid.And(&gentle);
  FillGaps(pre, valid);
}

}  // namespace

bool PreGetAutoZLimit(double* limit) {
  if (!limit) Fail(ErrorCode::NullPointer);
  SetState(State::SourceMissing);
  const TImBufValid& source = SourceImage();
  if (!source.HasData()) return false;
  SetState(State::AutoZLimit);
  const double width = WorldWidth(source.GetWorldRect());
  *limit = RoundDigits(ParamValue<double>(VRK_PID_Fix_Pre_AutoZRangeScale) * width, kAutoZLimitDigits);
  return true;
}

void PreLimitZ() {
  double limit = ParamValue<double>(VRK_PID_Pre_ManZLimit);
  if (ParamValue<bool>(VRK_PID_Pre_IsAutoZLimit) && !PreGetAutoZLimit(&limit)) Fail(ErrorCode::TooFewValues);
  SetState(State::ZLimit);

  TImBufValid& img = PrefilteredImage();
  // A limit that is not a number, or heights that fall as the digits rise, would
  // put the threshold above every pixel: refused, rather than a result without one
  // valid pixel.
  if (std::isnan(limit) || img.ScaleZ < 0) Fail(ErrorCode::UnusableValue);
  const TdRect2D world = img.GetWorldRect();
  const TdRect2D area(ParamValue<double>(VRK_PID_PreRes_LeftBorder), world.Min.y,
                      ParamValue<double>(VRK_PID_PreRes_RightBorder), world.Max.y);
  TRoi region;
  img.CoordRectToPixelRect(area, &region);
  // The level is measured over the valid pixels only, and the limit needs a mask.
  img.Valid.CheckData();
  TdLBuffer histogram;
  ImBufHistogram(&img, &region, &img.Valid, kZLevelClasses, &histogram);
  CheckUserBreak();

  int16_t levelDigit = 0, limitDigit = 0;
  img.ZToDigit(HeightLevel(histogram), -1, &levelDigit);
  img.ZToDigit(limit, -1, &limitDigit);
  TValidField high;
  MarkAtOrAbove(img, int32_t{levelDigit} - limitDigit, high);
  img.Valid.And(&high);  // -117 for a mask of another size
  img.ValidValue = -1.0;
}

void CalcPrefilter(int32_t mode) {
  RunGeometryStep(StepId::Prefilter, mode, [] {
    TImBufValid& pre = PrefilteredImage();
    // The pre-processed heights, plain and masked, also when the step fails.
    const TDumpOnExit dump("ProfileDataPre", "ProfileDataPreValid", pre);
    Prefilter(pre);
  });
}
