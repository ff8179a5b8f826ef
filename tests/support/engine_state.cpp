#include "support/engine_state.h"

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_defaults.h"
#include "engine/invalidation.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/radius_table_ops.h"
#include "engine/result_buffer.h"
#include "engine/step_dispatcher.h"
#include "engine/work_images.h"

void EnsureEngineInitialised() {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
}

namespace {

// Every line as the registry builder made it: an empty array, no sub-arrays.
void EmptyAllLines() {
  TLineRegistry& registry = LineRegistry();
  for (int32_t id = 0; id < registry.Count; ++id) {
    TArrayBase* array = registry.Items[id].Array;
    if (array == nullptr) continue;
    array->KeepMem = false;
    array->Clear();
  }
}

}  // namespace

void RestoreEngineLoadState() {
  TModuleFlags& flags = ModuleFlags();
  flags.Initialised = true;
  flags.Busy = false;
  flags.UserBreak = false;
  flags.KeepMemory = false;
  ClearFrom(StepId::SourceImages);
  ClearFrom(StepId::SpareImages);
  for (int32_t& tag : WorkImages().Tag) tag = 0;
  // The invalidation leaves the masks; at load the work images have none.
  for (int32_t slot = 0; slot < kWorkImageCount; ++slot) GetImageBuffer(slot).FreeValid();
  SetParamDefaults(-1);
  // Without a default: they hold 0 from their creation until an invalidation.
  for (int32_t id : {VRK_PID_LevRes_SlopeYHistZeroID, VRK_PID_LevRes_SlopeYHistDBLoID,
                     VRK_PID_LevRes_SlopeYHistDBHiID}) {
    GetParamAs<int32_t>(id).Value = 0;
  }
  LevTiltAngles() = TdPoint3D();
  ResetLevEvalArea();
  InitRadiusCorrection();
  TEngineState& state = EngineState();
  state.LastExecutedStep = 0;
  state.CalculationSelection = 0;
  state.RatingExclude.fill(0);
  ResetAllFunctionStates();
  InitResultBuffer();
  EmptyAllLines();
}
