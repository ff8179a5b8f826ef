// The common protocol of the leveling steps 11, 12, 14 and 15: modes, form-type
// test, prerequisites with their function states, running code and user break.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "steps/geometry/flank_mask.h"
#include "steps/geometry/leveling.h"
#include "steps/geometry/x_slope_leveling.h"
#include "steps/geometry/y_slope_histogram.h"
#include "support/engine_state.h"

namespace {

// What one step is expected to report. The checks run in the order form type, input image, valid
// parameter, so with several of them failing the earliest decides the code.
struct StepRow {
  int32_t step;
  TStepFunction function;
  bool formTypeTest;     // -29 in every mode but 1 while the form type is inconsistent
  int32_t inputImage;    // must hold digits: else -73 and imageState
  int32_t imageState;
  int32_t validParam;    // result of the step before: else -27 and paramState
  int32_t paramState;
  int32_t running;       // the state while computing
  int32_t resultParam;   // the step's own result-valid parameter
};

// Step 12 needs the result of step 11, while 14 and 15 both wait for the histogram analysis; 15
// does not ask for the mask result of 14.
const StepRow kSteps[] = {
    {11, CalcDeterminXSlope, false, WorkImage::Prefiltered, 2, VRK_PID_PreRes_PrefilterValid, 6, 33,
     VRK_PID_LevRes_DeterminXSlopeValid},
    {12, CalcDeterminHist, true, WorkImage::Prefiltered, 2, VRK_PID_LevRes_DeterminXSlopeValid, 7, 34,
     VRK_PID_LevRes_DeterminHistValid},
    {14, CalcCreateMask, true, WorkImage::YSlope, 4, VRK_PID_LevRes_AnalyseHistValid, 9, 36,
     VRK_PID_LevRes_CreateMaskValid},
    {15, CalcLeveling, true, WorkImage::Prefiltered, 2, VRK_PID_LevRes_AnalyseHistValid, 9, 37,
     VRK_PID_LevRes_LevelingValid},
};

int32_t State() { return GetFunctionState(FunctionGroup::Geometry); }

// An 8 x 8 ramp with digits 0 to 7 along X, all valid: enough to pass the input check, not meant
// for computing.
void ProvideImage(const StepRow& row) {
  FillTestImage(GetImageBuffer(row.inputImage), 8, 8, [](int32_t x, int32_t) { return static_cast<int16_t>(x); });
}

// Sets only the flag, with no result of the earlier step behind it.
void ProvideValid(const StepRow& row) { GetParamAs<bool>(row.validParam).Value = true; }

// Calls the step directly, past the dispatcher; 0 means it ended without an error.
int32_t RunStepFunction(const StepRow& row, int32_t mode) {
  return ErrorCodeOf([&] { row.function(mode); });
}

using LevelingProtocolTest = EngineTest;

// The fixture is set up once per test, so each turn of a loop has to restore the state itself.
void Reset() { RestoreEngineLoadState(); }

// With both inputs missing the image is reported first; the parameter's code shows only once the
// image is there. Mode 2 checks neither and leaves the state at -1.
TEST_F(LevelingProtocolTest, MissingInputsStopEveryModeButTwoWithTheStepsState) {
  for (const StepRow& row : kSteps) {
    for (const int32_t mode : {0, 1, 3}) {
      SCOPED_TRACE(::testing::Message() << "step " << row.step << ", mode " << mode);
      Reset();
      EXPECT_EQ(RunStepFunction(row, mode), -73);
      EXPECT_EQ(State(), row.imageState);
      // Clears the state left by the first failure, so that the next one checked comes from the
      // second call.
      Reset();
      ProvideImage(row);
      EXPECT_EQ(RunStepFunction(row, mode), -27);
      EXPECT_EQ(State(), row.paramState);
    }
    SCOPED_TRACE(::testing::Message() << "step " << row.step << ", mode 2");
    Reset();
    EXPECT_EQ(RunStepFunction(row, 2), 0);
    EXPECT_EQ(State(), -1);
  }
}

// Both inputs are present, so the mode alone keeps the step from computing: no error, state still
// -1, no result flag.
TEST_F(LevelingProtocolTest, OnlyModeZeroComputes) {
  for (const StepRow& row : kSteps) {
    for (const int32_t mode : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "step " << row.step << ", mode " << mode);
      Reset();
      ProvideImage(row);
      ProvideValid(row);
      EXPECT_EQ(RunStepFunction(row, mode), 0);
      EXPECT_EQ(State(), -1);
      EXPECT_FALSE(ParamValue<bool>(row.resultParam));
    }
  }
}

// No image is provided, so -29 also shows that the form type is tested before the input.
TEST_F(LevelingProtocolTest, InconsistentFormTypeStopsTheLevelingStepsInEveryModeButOne) {
  for (const StepRow& row : kSteps) {
    for (const int32_t mode : {0, 1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "step " << row.step << ", mode " << mode);
      Reset();
      EngineState().FormTypeParams.CEdgeType->Value = 5;  // above its maximum 2
      // Mode 1 and step 11 skip the test and find the input image missing.
      const bool tested = row.formTypeTest && mode != 1;
      // Step 12 gives -29 in mode 2 but -73 in mode 1; step 11 gives 0 in mode 2, which checks no
      // input, and -73 in the others.
      EXPECT_EQ(RunStepFunction(row, mode), tested ? -29 : mode == 2 ? 0 : -73);
    }
  }
}

// Both inputs are needed to get past the checks. The running code is set before the break is
// noticed and stays afterwards: step 11 ends with -3 and state 33.
TEST_F(LevelingProtocolTest, UserBreakStopsAtTheRunningCode) {
  for (const StepRow& row : kSteps) {
    SCOPED_TRACE(row.step);
    Reset();
    ProvideImage(row);
    ProvideValid(row);
    ModuleFlags().UserBreak = true;
    EXPECT_EQ(RunStepFunction(row, 0), -3);
    EXPECT_EQ(State(), row.running);
    EXPECT_FALSE(ParamValue<bool>(row.resultParam));
  }
}

// Mode 1 with the valid parameter missing gives -27 without computing, and the step's id is
// recorded although it failed.
TEST_F(LevelingProtocolTest, DispatcherRunsEachStepByItsId) {
  for (const StepRow& row : kSteps) {
    SCOPED_TRACE(row.step);
    Reset();
    ProvideImage(row);
    EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_RunFunction(row.step, 1); }), -27);
    EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), row.step);
  }
}

}  // namespace
