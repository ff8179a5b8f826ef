#include "engine/step_dispatcher.h"

#include <algorithm>
#include <initializer_list>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/engine_state.h"
#include "engine/step_functions.h"

namespace {

constexpr int32_t kSingleSteps[] = {1, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 30, 35, 40, 45, 50, 55};

struct TChain {
  int32_t Step;
  std::initializer_list<int32_t> Parts;
};

constexpr TChain kChains[] = {
    {StepId::Leveling, {11, 12, 13, 14, 15}},
    {StepId::CutLineChain, {21, 22, 23, 24, 25}},
    {StepId::Geometry, {StepId::Prefilter, StepId::Leveling, StepId::CutLineChain}},
    {StepId::Everything, {StepId::Geometry, StepId::Evaluations}},
};

struct TBitStep {
  int32_t Bit;
  int32_t Step;
};

constexpr TBitStep kEvaluationOfBit[] = {{1, 30}, {2, 35}, {4, 40}, {8, 45}, {16, 50}, {32, 55}};

void RunSingle(int32_t step, int32_t mode) {
  EngineState().LastExecutedStep = step;
  StepTable().Functions[step](mode);
}

void RunSelectedEvaluations(int32_t mode) {
  const int32_t selection = EngineState().CalculationSelection;
  for (int32_t k = 0; k < 16; ++k) {
    const int32_t step = SelectionBitToStep(selection & (1 << k));
    if (step > 0) RunSingle(step, mode);
  }
}

void Dispatch(int32_t step, int32_t mode) {
  if (IsSingleStep(step)) return RunSingle(step, mode);
  if (step == StepId::Evaluations) return RunSelectedEvaluations(mode);
  for (const TChain& chain : kChains) {
    if (chain.Step != step) continue;
    for (int32_t part : chain.Parts) Dispatch(part, mode);
  }
}

}  // namespace

bool IsSingleStep(int32_t step) {
  return std::find(std::begin(kSingleSteps), std::end(kSingleSteps), step) != std::end(kSingleSteps);
}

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
  if (static_cast<uint32_t>(mode) > 3) Fail(ErrorCode::InvalidArgument);
  Dispatch(step, mode);
}

int32_t SelectionBitToStep(int32_t bit) {
  for (const TBitStep& entry : kEvaluationOfBit) {
    if (entry.Bit == bit) return entry.Step;
  }
  return -1;
}
