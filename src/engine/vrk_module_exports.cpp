// vrk_ module functions and the calculation engine's state queries.

#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/vrk_api.h"

namespace {
// Answered by vrk_CE_CheckFormType when the form type is consistent but the
// calculation selection holds an evaluation it excludes.
constexpr int32_t kSelectionHasExcluded = 0x0FFFFFFF;
}  // namespace

// Runs no guard, since this is the call that lets the guards of the other entries pass.
void vrk_InitializeModule() { InitializeModule(); }

bool vrk_IsModulInitialized() { return ModuleFlags().Initialised.load(); }

// Uses the init guard because the question matters most while a step runs, when the ready guard
// would stand in the way. The answer can be out of date as soon as it is returned.
bool vrk_IsModulBusy() {
  CheckModuleInitialised();
  return ModuleFlags().Busy.load();
}

bool vrk_IsVersionValid() {
  CheckModuleInitialised();
  return ModuleVersion().Valid;
}

int32_t vrk_GetVersion() {
  CheckModuleInitialised();
  return ModuleVersion().Version;
}

int32_t vrk_GetRevision() {
  CheckModuleInitialised();
  return ModuleVersion().Revision;
}

int32_t vrk_GetBuilt() {
  CheckModuleInitialised();
  return ModuleVersion().Build;
}

// The argument is dropped and the KeepMemory flag is not touched here; the body only calls
// CheckUserBreak.
void vrk_SetKeepMemory(bool) { CheckUserBreak(); }

bool vrk_IsKeepMemory() { return ModuleFlags().KeepMemory; }

// Only raises the flag and returns; it does not wait for a running step to end. With the ready
// guard a host could not ask for a break during a step.
void vrk_CE_SetUserBreak() {
  CheckModuleInitialised();
  ModuleFlags().UserBreak = true;
}

void vrk_CE_ResetUserBreak() {
  CheckModuleInitialised();
  ModuleFlags().UserBreak = false;
}

int32_t vrk_CE_GetFunctionState(int32_t group) {
  CheckModuleReady();
  return GetFunctionState(group);
}

int32_t vrk_CE_GetLastExecutedFunction() {
  CheckModuleInitialised();
  return EngineState().LastExecutedStep;
}

int32_t vrk_CE_SelectCalculations(int32_t mask) {
  CheckModuleReady();
  return SelectCalculations(mask);
}

int32_t vrk_CE_GetCalculationSelection() {
  CheckModuleInitialised();
  return EngineState().CalculationSelection;
}

int32_t vrk_CE_CheckFormType(bool correct) {
  CheckModuleReady();
  const int32_t violations = CheckFormType(correct);
  // Violations take precedence over the selection test. A result of 3 is returned as 3 without
  // looking at the selection; a result of 0 leads on to it and gives 0x0FFFFFFF or 0.
  if (violations != 0) return violations;
  return SelectionHasExcludedCalc(EngineState().CalculationSelection) ? kSelectionHasExcluded : 0;
}
