/*
 * Forms the evaluation area and then finds the tilt about Y inside it; the area has to come first
 * because its pixel region bounds the slope measurement. CalcDeterminXSlope hands this work and
 * the image dump to RunGeometryStep. Heights are read from the prefiltered work image, slopes go
 * to the X-slope image, and the area and the angle go to the shared LevEvalArea and LevTiltAngles.
 */
#include "steps/geometry/x_slope_leveling.h"

#include <algorithm>
#include <numbers>

#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "imaging/image_statistics.h"
#include "imaging/slope_images.h"
#include "imaging/valid_field.h"
#include "steps/geometry/image_dumps.h"
#include "steps/geometry/slope_limit.h"
#include "steps/geometry/step_protocol.h"

namespace {

// The tilt about Y by the settings: measured, or with the leveling skipped the
// fixed angle when one is given; otherwise it stays as the invalidation left it.
void FindTiltAboutY(TImBufValid& pre, const TRoi& region) {
  if (!ParamValue<bool>(VRK_PID_Lev_SkipLeveling)) {
    TImBufValid& slope = GetImageBuffer(WorkImage::XSlope);
    LevTiltAngles().y = MeasureTiltAboutY(pre, slope, region, ParamValue<double>(VRK_PID_Fix_Lev_XSlopeLimit));
  } else if (ParamValue<bool>(VRK_PID_Lev_isFixedLevelingX)) {
    LevTiltAngles().y = ParamValue<double>(VRK_PID_Lev_FixedLevelingX);
  }
}

// The evaluation area, written in every run, and the tilt about Y.
void FindAreaAndTilt() {
  TImBufValid& pre = GetImageBuffer(WorkImage::Prefiltered);
  TLevEvalArea& area = LevEvalArea();
  FindEvaluationArea(pre, ParamValue<double>(VRK_PID_PreRes_LeftBorder),
                     ParamValue<double>(VRK_PID_PreRes_RightBorder), area);
  FindTiltAboutY(pre, area.Pixels);
}

}  // namespace

void FindEvaluationArea(const TImBufValid& pre, double left, double right, TLevEvalArea& area) {
  const TdRect2D world = pre.GetWorldRect();
  area.Area = TdRect2D(left, world.Min.y, right, world.Max.y);
  pre.CoordRectToPixelRect(area.Area, &area.Pixels);
}

double MeasureTiltAboutY(TImBufValid& pre, TImBufValid& slope, const TRoi& region, double slopeLimit) {
  TValidField mask;
  if (pre.Valid.HasData()) mask.Assign(&pre.Valid);
  // The image functions take the region by pointer, so they get a copy; it is set anew before the
  // mean, whatever the slope call did to it.
  TRoi r = region;
  ImBufSlopeX(&pre, &slope, &r, &mask);
  slope.SetValid(&mask);
  CheckUserBreak();

  if (slopeLimit > 0) {
    LimitSlopes(slope, region, slopeLimit, mask);
    CheckUserBreak();
  }

  r = region;
  double mean = 0;
  ImBufMean(&slope, &r, &mean, &mask);
  // ScaleZ turns the mean from stored units into a true slope: a mean of 10 with ScaleZ 0.001 is
  // 0.01, which gives about -0.573 degrees.
  return pmath::Atan(mean * slope.ScaleZ) * (-180) / std::numbers::pi;
}

void CalcDeterminXSlope(int32_t mode) {
  RunGeometryStep(StepId::DeterminXSlope, mode, FindAreaAndTilt,
                  [] { DumpImage("SlopeX", "SlopeXValid", GetImageBuffer(WorkImage::XSlope)); });
}
