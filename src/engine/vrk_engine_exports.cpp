// vrk_ entries that invalidate results or run steps.

#include "engine/invalidation.h"
#include "engine/line_points.h"
#include "engine/module.h"
#include "engine/param_defaults.h"
#include "engine/rating_exclude.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"

// Shares its name with the engine function it calls; the differing prefix keeps the call from
// recursing.
void vrk_SetToDefaults(int32_t group) {
  CheckModuleReady();
  SetToDefaults(group);
}

// Clears before storing. An invalidation can itself write the leveling system, so the reverse
// order could lose the host's system, and images leveled with the old one must not outlive it.
void vrk_IB_SetCoordSystem(TdCS3D cs) {
  CheckModuleReady();
  ClearFrom(StepId::LevelImages);
  SetLevCoordSystem(cs);
}

void vrk_IB_ResetCoordSystem() {
  CheckModuleReady();
  ClearFrom(StepId::LevelImages);
  ResetLevCoordSystem();
}

// The check comes last and looks at the slots, not at the arguments. When it fails, the new images
// have already been copied in.
void vrk_CE_SetSrcImages(const TImBuf* height, const TImBuf* second) {
  CheckModuleReady();
  ClearFrom(StepId::SourceImages);
  SetSrcImages(height, second);
  CheckSrcImages();
}

void vrk_CE_ClearAllData(bool keepSourceImages) {
  CheckModuleReady();
  ClearFrom(keepSourceImages ? StepId::Prefilter : StepId::SourceImages);
}

// Results from `step` onward are dropped before the step runs, so nothing later can rest on its
// old output. With mode -1 the call ends after the clearing.
void vrk_CE_RunFunction(int32_t step, int32_t mode) {
  RunOperationFrame([&] {
    ClearFrom(step);
    if (mode != -1) RunStep(step, mode);
  });
}

// ClearFrom is handed over as a callback, so the rating-exclude code decides when to invalidate.
int32_t vrk_CE_SetRatingExclude(int32_t mask, int32_t count) {
  return RunOperationFrame([&] { return SetRatingExclude(mask, count, ClearFrom); });
}

void vrk_CE_RecalcRatingExclude(int32_t mask) {
  RunOperationFrame([&] { RecalcRatingExclude(mask, ClearFrom); });
}

TdPoint3D vrk_LB_LinePointToLeveled(int32_t lineID, int32_t cutLine, int32_t sample) {
  CheckModuleReady();
  return LinePointToLeveled(lineID, cutLine, sample);
}

TdPoint3D vrk_LB_LineCoordToLeveled(int32_t cutLine, TdPoint2D xz) {
  CheckModuleReady();
  return LineCoordToLeveled(cutLine, xz.x, xz.y);
}
