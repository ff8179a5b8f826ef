/*
 * Turns a position along a cut line into a leveled point by walking from the line's origin along
 * its slope; the height passes through unchanged. Both entry points first require the valid fine
 * centre, then share one conversion.
 */
#include "engine/line_points.h"

#include "base/arrays.h"
#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

void CheckFineCenterValid() {
  if (!ParamValue<bool>(VRK_PID_CutRes_FineCenterValid)) Fail(ErrorCode::TooFewValues);
}

TdPoint3D CoordToLeveled(int32_t cutLine, double x, double z) {
  const TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
  const TdPoint2DAr& slopes = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
  const TIntAr& zeroMove = GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0);
  const double xInc = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  // Distance from the zero position, which is kept in samples: x = 60 with zero move 100 and
  // increment 0.5 gives d = 10.
  const double d = x - zeroMove.Get(cutLine) * xInc;
  const TdPoint2D origin = origins.Get(cutLine);
  const TdPoint2D slope = slopes.Get(cutLine);
  return TdPoint3D(origin.x + d * slope.x, origin.y + d * slope.y, z);
}

double SampleHeight(int32_t lineID, int32_t cutLine, int32_t sample) {
  switch (lineID) {
    case VRK_LID_Cut_Lines: return GetLineAs<TdLBuffer>(lineID, cutLine).Get(sample);
    case VRK_LID_Cut_RawZValues:
    case VRK_LID_RC_BallFlt:
    case VRK_LID_KF_CutFlt: return GetLineAs<TDoubleAr>(lineID, cutLine).Get(sample);
    default: Fail(ErrorCode::IndexOutOfRange);
  }
}

}  // namespace

TdPoint3D LineCoordToLeveled(int32_t cutLine, double x, double z) {
  CheckFineCenterValid();
  return CoordToLeveled(cutLine, x, z);
}

TdPoint3D LinePointToLeveled(int32_t lineID, int32_t cutLine, int32_t sample) {
  CheckFineCenterValid();
  const TdLBuffer& profile = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, cutLine);
  // The abscissa comes from the Cut_Lines profile whichever line supplies the height, so a sample
  // number must mean the same position in all four lines.
  const double x = profile.OffsetX + sample * profile.ScaleX;
  return CoordToLeveled(cutLine, x, SampleHeight(lineID, cutLine, sample));
}
