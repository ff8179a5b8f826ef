#include "steps/geometry/leveling.h"

#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "steps/geometry/image_dumps.h"
#include "steps/geometry/step_protocol.h"

namespace {

TImBufValid& Image(int32_t slot) { return GetImageBuffer(slot); }

// The leveling moves the image unless it is skipped without a fixed angle.
bool LevelingActive() {
  return !ParamValue<bool>(VRK_PID_Lev_SkipLeveling) || ParamValue<bool>(VRK_PID_Lev_isFixedLevelingX) ||
         ParamValue<bool>(VRK_PID_Lev_isFixedLevelingY);
}

bool IsChamferedEdge() { return EngineState().FormTypeParams.CEdgeType->Value == 2; }

// LevCoordSystem with the tilt angles and an origin: 0 while nothing is leveled,
// else on the top of the edge, with work image 13 smoothed around the middle
// columns for the ridge search and the borders. A chamfered edge levels on its
// flat land, every other on its ridge.
void PlaceCoordinateSystem(const TRoi& area, bool active) {
  if (!active) return SetLevCoordSystem(LevCoordSystemAt(TdPoint3D()));
  TImBufValid& pre = Image(WorkImage::Prefiltered);
  TImBufValid& smoothed = Image(WorkImage::Intermediate2);
  if (IsChamferedEdge()) {
    SetLevCoordSystem(LevCoordSystemAt(FlatLandTop(Image(WorkImage::ClassImage), pre, area)));
    return SmoothRidgeBand(pre, smoothed, area);
  }
  SmoothRidgeBand(pre, smoothed, area);
  SetLevCoordSystem(LevCoordSystemAt(RidgeTop(smoothed, area)));
}

// The evaluation borders in leveled X: of the tops of the area's first and last
// columns, or the borders of the pre-processing while nothing is leveled.
void StoreLeveledBorders(const TRoi& area, bool active) {
  double left = ParamValue<double>(VRK_PID_PreRes_LeftBorder);
  double right = ParamValue<double>(VRK_PID_PreRes_RightBorder);
  if (active) {
    TImBufValid& smoothed = Image(WorkImage::Intermediate2);
    left = LevPointToLeveled(ColumnTop(smoothed, area, area.Left)).x;
    right = LevPointToLeveled(ColumnTop(smoothed, area, area.Right - 1)).x;
  }
  SetParamValue<double>(VRK_PID_LevRes_LeftBorderLev, left);
  SetParamValue<double>(VRK_PID_LevRes_RightBorderLev, right);
}

// The class image (when step 14 made one), the second image (when there is one)
// and the heights in leveled coordinates.
void LevelImages(bool active) {
  const TdCS3D cs = ResamplingSystem(GetLevCoordSystem(), active);
  TImBufValid& pre = Image(WorkImage::Prefiltered);
  TImBufValid& classes = Image(WorkImage::ClassImage);
  if (classes.HasData()) LevelClassImage(classes, pre, cs, ReadUsedPeaks());
  CheckUserBreak();
  TImBufValid& second = Image(WorkImage::SourceSecond);
  if (second.HasData()) {
    LevelSecondImage(second, Image(WorkImage::LeveledSecond), pre, cs);
    CheckUserBreak();
  }
  LevelHeights(pre, Image(WorkImage::Intermediate1), Image(WorkImage::LeveledHeight), cs);
}

void Level() {
  // The leveled heights, plain and masked, also when the computation fails.
  const TDumpOnExit dump("Levelling", "LevellingValid", Image(WorkImage::LeveledHeight));
  const TRoi area = LevEvalArea().Pixels;
  const bool active = LevelingActive();
  PlaceCoordinateSystem(area, active);
  StoreLeveledBorders(area, active);
  LevelImages(active);
}

}  // namespace

void CalcLeveling(int32_t mode) { RunGeometryStep(StepId::LevelImages, mode, Level); }
