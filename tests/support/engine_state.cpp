#include "support/engine_state.h"

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_defaults.h"

void EnsureEngineInitialised() {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
}

void RestoreEngineLoadState() {
  TModuleFlags& flags = ModuleFlags();
  flags.Initialised = true;
  flags.Busy = false;
  flags.UserBreak = false;
  flags.KeepMemory = false;
  SetParamDefaults(-1);
  TEngineState& state = EngineState();
  state.LastExecutedStep = 0;
  state.CalculationSelection = 0;
  state.RatingExclude.fill(0);
  ResetAllFunctionStates();
}
