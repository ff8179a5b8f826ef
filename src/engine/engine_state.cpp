/*
 * Gives access to the function states by group number, with one shared range test ahead of the
 * indexing, since group 0 would give index -1.
 */
#include "engine/engine_state.h"

namespace {
bool IsFunctionGroup(int32_t group) { return group >= 1 && group <= kFunctionGroupCount; }
}  // namespace

void SetFunctionState(int32_t group, int32_t value) {
  if (IsFunctionGroup(group)) EngineState().FunctionStates[group - 1] = value;
}

int32_t GetFunctionState(int32_t group) {
  return IsFunctionGroup(group) ? EngineState().FunctionStates[group - 1].Load() : -2;
}

void ResetAllFunctionStates() { EngineState().FunctionStates.fill(-1); }
