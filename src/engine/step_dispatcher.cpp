/*
 * Turns a step ID into calls of step functions taken from a replaceable table. RunStep checks the
 * mode, then Dispatch runs a single step directly, walks the selected evaluations, or expands a
 * chain, calling itself for nested chains. All of these paths end in RunSingle, which records the
 * step in the engine state.
 */
#include "engine/step_dispatcher.h"

#include <initializer_list>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/engine_state.h"
#include "engine/step_functions.h"

namespace {

// The chains of chains; the sub-steps of 10 and 20 are the rows that name them.
struct TChain {
  int32_t Step;
  std::initializer_list<int32_t> Parts;
};

constexpr TChain kChains[] = {
    {StepId::Geometry, {StepId::Prefilter, StepId::Leveling, StepId::CutLineChain}},
    {StepId::Everything, {StepId::Geometry, StepId::Evaluations}},
};

void RunSingle(int32_t step, int32_t mode) {
  // Recorded before the call, so after a failure it names the step that failed.
  EngineState().LastExecutedStep = step;
  StepTable().Functions[step](mode);
}

void RunSelectedEvaluations(int32_t mode) {
  const int32_t selection = EngineState().CalculationSelection;
  for (int32_t k = 0; k < 16; ++k) {
    // An unselected bit yields 0, which maps to -1 and is skipped.
    const int32_t step = SelectionBitToStep(selection & (1 << k));
    if (step > 0) RunSingle(step, mode);
  }
}

void Dispatch(int32_t step, int32_t mode) {
  if (IsSingleStep(step)) return RunSingle(step, mode);
  if (step == StepId::Evaluations) return RunSelectedEvaluations(mode);
  // Table order is run order here: ID 20 runs 21 to 25 as their rows stand.
  for (const TStepRow& row : kStepRows) {
    if (row.Chain == step) RunSingle(row.Step, mode);
  }
  for (const TChain& chain : kChains) {
    if (chain.Step != step) continue;
    // 80 expands to 60 and then 70, and 60 in turn to 1, 10 and 20.
    for (int32_t part : chain.Parts) Dispatch(part, mode);
  }
}

}  // namespace

bool IsSingleStep(int32_t step) { return FindStepRow(step) != nullptr; }

TStepTable DefaultStepTable() {
  TStepTable table;
  for (const TStepBinding& binding : LibraryStepFunctions()) table.Functions[binding.Step] = binding.Function;
  return table;
}

TStepTable& StepTable() {
  static TStepTable table = DefaultStepTable();
  return table;
}

void RunStep(int32_t step, int32_t mode) {
  // The unsigned cast turns a negative mode into a large number, so one comparison covers both
  // ends.
  if (static_cast<uint32_t>(mode) > 3) Fail(ErrorCode::InvalidArgument);
  Dispatch(step, mode);
}

int32_t SelectionBitToStep(int32_t bit) {
  // Geometry rows carry selection bit 0, so without this test 0 would match the first of them.
  if (bit == 0) return -1;
  for (const TStepRow& row : kStepRows) {
    if (row.SelectionBit == bit) return row.Step;
  }
  return -1;
}
