#pragma once
// The step dispatcher: runs a step ID in a mode. Steps with a row (engine/step_rows.h)
// call their step function; the chain IDs run their sub-steps in order.

#include <cstdint>

#include "engine/step_rows.h"

using TStepFunction = void (*)(int32_t mode);

// The step functions by step ID (the steps with a row: 1, 11-15, 21-25, 30-55).
struct TStepTable {
  TStepFunction Functions[StepId::ContourElements + 1] = {};
};

// The table the dispatcher uses. Tests replace entries with recording steps.
TStepTable& StepTable();
// The table with every step function of the library.
TStepTable DefaultStepTable();
// True for the IDs of single steps (those with a row).
bool IsSingleStep(int32_t step);

// Runs `step` in `mode`: -100 for a mode outside 0 to 3; an ID outside the step
// table runs nothing. A chain stops at the first failing step.
void RunStep(int32_t step, int32_t mode);

// The evaluation step of a selection bit (1 -> 30, ..., 32 -> 55); -1 otherwise.
int32_t SelectionBitToStep(int32_t bit);
