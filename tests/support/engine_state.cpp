#include "support/engine_state.h"

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_defaults.h"
#include "engine/result_buffer.h"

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
  SetParamDefaults(-1);
  TEngineState& state = EngineState();
  state.LastExecutedStep = 0;
  state.CalculationSelection = 0;
  state.RatingExclude.fill(0);
  ResetAllFunctionStates();
  InitResultBuffer();
  EmptyAllLines();
}
