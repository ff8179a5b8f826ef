/*
 * Drives a step's tests, computation and completion in a fixed order from its table row; an
 * exception skips whatever follows.
 */
#include "steps/geometry/step_protocol.h"

#include "base/debug_check.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"

void RunGeometryStep(int32_t step, int32_t mode, const std::function<void()>& compute,
                     const std::function<void()>& afterSuccess) {
  const TStepRow& row = StepRow(step);
  SARVELS_DCHECK(IsGeometryRow(row));
  if (!RunStepTests(row, mode)) return;
  StartComputing(row);
  compute();
  CheckUserBreak();
  // Set only once compute and the break test have returned, so afterSuccess already sees a valid
  // result.
  SetParamValue<bool>(row.ResultValidParam, true);
  if (afterSuccess) afterSuccess();
  SetFunctionState(row.FunctionGroup, 0);
}

void ResumeRunningState(int32_t step) {
  const TStepRow& row = StepRow(step);
  // Only the code changes; no test or user-break check runs again.
  SetFunctionState(row.FunctionGroup, row.RunningCode);
}
