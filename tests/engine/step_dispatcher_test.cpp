/*
 * Tests which step functions a step number leads to, in what order and with which mode. The
 * fixture swaps the function of each single step in the global table for a recorder, so a chain is
 * seen as the steps it runs. The table is saved before the swap and put back at the end. Two tests
 * without the fixture check the default table and the mapping from selection bits to steps.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "support/engine_state.h"

namespace {

// Replaces every step function with one that records (step, mode) and can be told
// to fail at one step.
class StepDispatcherTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = StepTable();
    calls().clear();
    failAt() = 0;
    for (int32_t step = 0; step <= StepId::ContourElements; ++step) {
      if (IsSingleStep(step)) StepTable().Functions[step] = Record;
    }
  }
  void TearDown() override {
    StepTable() = saved_;
    EngineTest::TearDown();
  }

  // Static, since the recorder has no fixture object to write to; SetUp therefore has to empty it
  // for each test.
  static std::vector<std::pair<int32_t, int32_t>>& calls() {
    static std::vector<std::pair<int32_t, int32_t>> recorded;
    return recorded;
  }
  static int32_t& failAt() {
    static int32_t step = 0;
    return step;
  }
  static std::vector<int32_t> steps() {
    std::vector<int32_t> ids;
    for (auto [step, mode] : calls()) ids.push_back(step);
    return ids;
  }

 private:
  static void Record(int32_t mode) {
    // Relies on the dispatcher storing the step number before it calls the function.
    const int32_t step = EngineState().LastExecutedStep;
    calls().emplace_back(step, mode);
    if (step == failAt()) throw TErr(-77);
  }
  TStepTable saved_;
};

TEST_F(StepDispatcherTest, ChainsRunTheirStepsInOrder) {
  struct Case {
    int32_t step;
    std::vector<int32_t> runs;
  };
  // Chain 60 is step 1 followed by chains 10 and 20. Numbers such as 5 run nothing and raise no
  // error.
  const Case cases[] = {
      {1, {1}},
      {10, {11, 12, 13, 14, 15}},
      {20, {21, 22, 23, 24, 25}},
      {60, {1, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25}},
      {35, {35}},
      {5, {}},
      {99901, {}},
      {99902, {}},
  };
  for (const Case& c : cases) {
    calls().clear();
    RunStep(c.step, 3);
    EXPECT_EQ(steps(), c.runs) << c.step;
    for (auto [step, mode] : calls()) EXPECT_EQ(mode, 3);
  }
  RunStep(60, 0);
  // The state keeps the last single step, not the chain number 60.
  EXPECT_EQ(EngineState().LastExecutedStep, 25);
}

TEST_F(StepDispatcherTest, EvaluationsRunInBitOrderOfTheSelection) {
  // Bits 0, 3 and 5 give steps 30, 45 and 55; bits 6 and 20 have no evaluation and are ignored.
  EngineState().CalculationSelection = 32 | 8 | 1 | 64 | (1 << 20);
  RunStep(70, 0);
  EXPECT_EQ(steps(), (std::vector<int32_t>{30, 45, 55}));
  calls().clear();
  EngineState().CalculationSelection = 2 | 4;
  // Step 80 runs all of chain 60 before the selected evaluations.
  RunStep(80, 1);
  EXPECT_EQ(steps(), (std::vector<int32_t>{1, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 35, 40}));
}

TEST_F(StepDispatcherTest, AChainStopsAtTheFirstFailure) {
  failAt() = 13;
  EXPECT_EQ(ErrorCodeOf([] { RunStep(60, 0); }), -77);
  EXPECT_EQ(steps(), (std::vector<int32_t>{1, 11, 12, 13}));
  EXPECT_EQ(EngineState().LastExecutedStep, 13);
}

TEST_F(StepDispatcherTest, ModesOutsideZeroToThreeAreRefused) {
  for (int32_t mode : {-1, 4, -2147483647 - 1}) {
    EXPECT_EQ(ErrorCodeOf([&] { RunStep(1, mode); }), -100) << mode;
  }
  EXPECT_TRUE(calls().empty());
}

TEST(DefaultStepTableTest, EverySingleStepHasAnEntry) {
  const TStepTable table = DefaultStepTable();
  for (int32_t step = 0; step <= StepId::ContourElements; ++step) {
    if (!IsSingleStep(step)) continue;
    ASSERT_NE(table.Functions[step], nullptr) << step;
  }
}

TEST(SelectionBitToStepTest, OneStepPerEvaluationBit) {
  // Bit i leads to step 30 + 5i for i from 0 to 5, so 8, which is bit 3, gives 45. A value with no
  // bit or several gives -1.
  const std::pair<int32_t, int32_t> cases[] = {{1, 30}, {2, 35}, {4, 40}, {8, 45}, {16, 50},
                                               {32, 55}, {64, -1}, {0, -1}, {3, -1}, {-1, -1}};
  for (auto [bit, step] : cases) EXPECT_EQ(SelectionBitToStep(bit), step) << bit;
}

}  // namespace
