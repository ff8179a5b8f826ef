/*
 * Carries out the checks that a step row describes, before the step computes. RunStepTests makes
 * the form-type test first, then walks the prerequisites and stops at the first unmet one. Its
 * result tells the caller whether to go on to the computation, which StartComputing opens.
 */
#include "engine/step_rows.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/module.h"
#include "engine/param_registry.h"

namespace {

bool IsMet(const TPrerequisiteRow& prerequisite) {
  switch (prerequisite.Need) {
    case TNeed::ImageData: return GetImageBuffer(prerequisite.Id).HasData();
    case TNeed::ParamTrue: return ParamValue<bool>(prerequisite.Id);
    case TNeed::ParamAtLeast: return ParamValue<int32_t>(prerequisite.Id) >= prerequisite.Least;
    case TNeed::None: break;
  }
  // An unused entry counts as met.
  return true;
}

int32_t FailureCode(const TPrerequisiteRow& prerequisite) {
  return prerequisite.Need == TNeed::ImageData ? ErrorCode::InputImageEmpty : ErrorCode::TooFewValues;
}

void RunFormTypeTest(const TStepRow& row, int32_t mode) {
  switch (row.FormTypeTest) {
    case TFormTypeTest::Consistency:
      // Mode 1 skips this test, whereas the applicability test below runs in every mode.
      if (mode != StepMode::Prerequisites && !IsFormTypeValid()) Fail(ErrorCode::FormTypeContradiction);
      break;
    case TFormTypeTest::Applicability: CheckFormTypeAllows(row.SelectionBit); break;
    case TFormTypeTest::None: break;
  }
}

}  // namespace

const TStepRow& StepRow(int32_t step) {
  const TStepRow* row = FindStepRow(step);
  // A chain ID such as 10 or 60 has no row and fails here too.
  if (row == nullptr) Fail(ErrorCode::Internal);
  return *row;
}

std::span<const TStepRow> StepRows() { return kStepRows; }

bool RunStepTests(const TStepRow& row, int32_t mode) {
  RunFormTypeTest(row, mode);
  // Mode 2 ends here, so it neither tests prerequisites nor changes the function state.
  if (mode == StepMode::FormTypeOnly) return false;
  for (const TPrerequisiteRow& prerequisite : PrerequisitesOf(row)) {
    if (IsMet(prerequisite)) continue;
    // The state is set before Fail, which leaves this function, so the group shows which
    // prerequisite was missing.
    SetFunctionState(row.FunctionGroup, prerequisite.StateCode);
    Fail(FailureCode(prerequisite));
  }
  // Modes 1 and 3 get here with their tests passed but still return false.
  return mode == StepMode::Compute;
}

void StartComputing(const TStepRow& row) {
  SetFunctionState(row.FunctionGroup, row.RunningCode);
  CheckUserBreak();
}
