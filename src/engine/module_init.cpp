#include "engine/module_init.h"

#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/param_defaults.h"
#include "engine/param_registry.h"
#include "engine/radius_table_ops.h"
#include "engine/result_buffer.h"
#include "engine/work_images.h"

namespace {

void ResetFlagsAndVersion() {
  TModuleFlags& flags = ModuleFlags();
  flags.Busy = false;
  flags.UserBreak = false;
  flags.KeepMemory = false;
  ModuleVersion() = TVersionRecord{};
}

void ApplyAllDefaults() { SetParamDefaults(-1); }

void InitEngineState() {
  TEngineState& state = EngineState();
  state.LastExecutedStep = 0;
  state.CalculationSelection = 0;
  state.RatingExclude.fill(0);
  BindFormTypeParams();
  InitRadiusCorrection();
  LevTiltAngles() = TdPoint3D();
  ResetLevEvalArea();
}

// The initialisation, in order. Each entry builds one engine object from its
// static table or puts one part of the engine state to its start value.
constexpr void (*kInitSteps[])() = {
    ResetFlagsAndVersion,
    CreateParamRegistry,
    ApplyAllDefaults,
    InitWorkImages,
    CreateLineRegistry,
    InitResultBuffer,
    InitEngineState,
    ResetAllFunctionStates,
};

}  // namespace

void InitializeModule() {
  if (ModuleFlags().Initialised.load()) Fail(ErrorCode::InitialisedTwice);
  try {
    for (void (*step)() : kInitSteps) step();
  } catch (const TErr&) {
    throw;
  } catch (...) {
    Fail(ErrorCode::Internal);
  }
  ModuleFlags().Initialised = true;
}
