/*
 * Runs RunGeometryStep with small recording callbacks in place of a real computation and checks
 * what it leaves behind. Every run is judged by the error code, the function state, the
 * result-valid parameter and, mostly, the recorded callback calls. Images, parameters, the break
 * flag and the function state belong to the engine rather than the fixture, so a test must set
 * them before it runs the step.
 */
#include "steps/geometry/step_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "support/engine_state.h"

namespace {

// The geometry protocol on the row of step 12 (a form-type test and two
// prerequisites), with a stand-in computation that records what it sees.
class GeometryProtocolTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Both prerequisites are met from the start, so a test that wants a failure has to break one
    // itself.
    GetImageBuffer(WorkImage::Prefiltered).Alloc(4, 3, 1);
    GetParamAs<bool>(VRK_PID_LevRes_DeterminXSlopeValid).Value = true;
  }
  void Run(int32_t mode) {
    // The recorded strings carry the order of the calls and what held at that moment: the state
    // code during the computation, the result flag in the callback after it.
    RunGeometryStep(
        StepId::DeterminHist, mode, [this] { seen_.push_back("compute " + std::to_string(State())); },
        [this] { seen_.push_back(std::string("after ") + (ResultValid() ? "valid" : "invalid")); });
  }
  static int32_t State() { return GetFunctionState(FunctionGroup::Geometry); }
  static bool ResultValid() { return ParamValue<bool>(VRK_PID_LevRes_DeterminHistValid); }

  std::vector<std::string> seen_;
};

TEST_F(GeometryProtocolTest, ModeZeroComputesBetweenTheRunningCodeAndTheResult) {
  Run(0);
  EXPECT_EQ(seen_, (std::vector<std::string>{"compute 34", "after valid"}));
  EXPECT_TRUE(ResultValid());
  EXPECT_EQ(State(), 0);
}

TEST_F(GeometryProtocolTest, TestsByMode) {
  struct TCase {
    const char* what;
    int32_t mode;
    bool formTypeValid, imageHasData, earlierValid;
    int32_t code, state;
  };
  // The fifth row lacks both prerequisites, and -73 with state 2 instead of -27 with state 7 shows
  // that the image is tested first.
  const TCase cases[] = {
      {"invalid form type", 0, false, true, true, -29, -1},
      {"invalid form type, mode 2", 2, false, true, true, -29, -1},
      {"invalid form type, mode 3", 3, false, true, true, -29, -1},
      {"mode 1 skips the form-type test", 1, false, true, true, 0, -1},
      {"no pre-processed image", 0, true, false, false, -73, 2},  // the image first
      {"no pre-processed image, mode 1", 1, true, false, true, -73, 2},
      {"step 11 not valid", 3, true, true, false, -27, 7},
      {"mode 2 tests no prerequisite", 2, true, false, false, 0, -1},
      {"mode 3 computes nothing", 3, true, true, true, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what SetUp and the previous row left; a row without an image only skips the Alloc
    // below and empties nothing itself.
    RestoreEngineLoadState();
    seen_.clear();
    GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = c.formTypeValid ? 0 : 5;
    if (c.imageHasData) GetImageBuffer(WorkImage::Prefiltered).Alloc(4, 3, 1);
    GetParamAs<bool>(VRK_PID_LevRes_DeterminXSlopeValid).Value = c.earlierValid;
    EXPECT_EQ(ErrorCodeOf([&] { Run(c.mode); }), c.code);
    EXPECT_EQ(State(), c.state);
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(ResultValid());
  }
}

TEST_F(GeometryProtocolTest, UserBreakBeforeOrAfterTheComputationLeavesNoResult) {
  // The break is raised before the run, yet the state is 34 afterwards: the running code is set
  // before the flag is tested.
  ModuleFlags().UserBreak = true;
  EXPECT_EQ(ErrorCodeOf([this] { Run(0); }), -3);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(State(), 34);

  ModuleFlags().UserBreak = false;
  const auto breakWhileComputing = [] { ModuleFlags().UserBreak = true; };
  const auto after = [this] { seen_.push_back("after"); };
  EXPECT_EQ(ErrorCodeOf([&] { RunGeometryStep(StepId::DeterminHist, 0, breakWhileComputing, after); }), -3);
  ModuleFlags().UserBreak = false;
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(ResultValid());
  EXPECT_EQ(State(), 34);
}

TEST_F(GeometryProtocolTest, FailureKeepsTheCodeWhereTheStepStopped) {
  const auto compute = [] {
    SetFunctionState(FunctionGroup::Geometry, 31);
    ResumeRunningState(StepId::DeterminHist);
    EXPECT_EQ(State(), 34);
    // The 30 set just before the throw must survive, so a failure resets the state neither to 34
    // nor to 0.
    SetFunctionState(FunctionGroup::Geometry, 30);
    throw TErr(-104);
  };
  EXPECT_EQ(ErrorCodeOf([&] { RunGeometryStep(StepId::DeterminHist, 0, compute); }), -104);
  EXPECT_EQ(State(), 30);
  EXPECT_FALSE(ResultValid());
}

}  // namespace
