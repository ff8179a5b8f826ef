/*
 * Tests how rating criteria are stored and read, and how exclusion counts decide which evaluations
 * are cleared and run again. A criterion is one bit of a 64-bit word, with one word per cut line
 * in each of three lines: the decision, the host's include and its exclude. The second fixture
 * swaps the evaluation steps in the global step table for recorders, so clears and runs land in
 * one ordered event list. That table is saved first and put back afterwards, or later tests would
 * run the recorders.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/rating_exclude.h"
#include "engine/rating_words.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"

namespace {

// The three rating lines sized to three cut lines, as the cut-line step leaves them.
class RatingWordsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (int32_t line : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
      Words(line).SetSize(3);
      Words(line).FillAll(0);
    }
  }
  static TInt64Ar& Words(int32_t line) { return GetLineAs<TInt64Ar>(line, 0); }
  // A word with every bit but criterion n's set, and that one as given.
  static int64_t WordWith(int32_t n, bool on) {
    // Shifts an unsigned value, so n = 64 reaches the top bit without signed overflow. Because the
    // neighbours are set, a reader that looks at the wrong bit finds 1 where 0 is expected.
    const uint64_t bit = uint64_t{1} << (n - 1);
    return static_cast<int64_t>(on ? ~uint64_t{0} : ~bit);
  }
};

// Bit k of each mode's pattern is the answer for Rate_Rate = k & 1, include = k & 2,
// exclude = k & 4.
TEST_F(RatingWordsTest, IsLineRatedOverTheModeBits) {
  // Example: k = 5 is rated and excluded, without an include. Bit 5 of 0xAA is 1, so mode 1 counts
  // it; bit 5 of 0x0E is 0, so in mode 3 the exclude wins. It also beats an include: k = 6 gives 0
  // in modes 2 and 3.
  const uint8_t expected[4] = {
      0x00,  // mode 0: nothing counts
      0xAA,  // mode 1: the evaluation's decision
      0x0C,  // mode 2: the host's include, less its exclude
      0x0E,  // mode 3: the host's overrides on top of the decision
  };
  // The lowest bit, the first one of the upper half and the sign bit; a 32-bit shift would fail on
  // the last two.
  for (int32_t n : {1, 33, 64}) {
    for (int32_t k = 0; k < 8; ++k) {
      Words(VRK_LID_Rate_Rate).Set(1, WordWith(n, k & 1));
      Words(VRK_LID_Rate_UserRateIn).Set(1, WordWith(n, k & 2));
      Words(VRK_LID_Rate_UserRateOut).Set(1, WordWith(n, k & 4));
      for (int32_t mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(IsLineRated(1, n, mode), ((expected[mode] >> k) & 1) != 0) << n << " " << k << " " << mode;
      }
    }
  }
}

TEST_F(RatingWordsTest, CriterionAndCutLineAreChecked) {
  // Criteria run from 1 to 64. INT_MIN has to be refused before 1 is subtracted from it, which
  // would overflow.
  for (int32_t n : {0, 65, -1, INT_MIN}) {
    EXPECT_EQ(ErrorCodeOf([&] { SetRatingCriterion(0, n, true); }), -101) << n;
    EXPECT_EQ(ErrorCodeOf([&] { ClearRatingCriterion(n); }), -101) << n;
    EXPECT_EQ(ErrorCodeOf([&] { IsLineRated(0, n, 3); }), -101) << n;
  }
  for (int32_t cut : {3, -1}) {
    EXPECT_EQ(ErrorCodeOf([&] { SetRatingCriterion(cut, 1, true); }), -123) << cut;
    EXPECT_EQ(ErrorCodeOf([&] { IsLineRated(cut, 1, 1); }), -123) << cut;
  }
  for (int32_t line : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
    for (int32_t cut = 0; cut < 3; ++cut) EXPECT_EQ(Words(line).Get(cut), 0);
  }
}

// A host may shorten a user line through its pointer: a missing word holds no
// override.
TEST_F(RatingWordsTest, MissingUserWordCountsAsNoOverride) {
  Words(VRK_LID_Rate_UserRateIn).SetSize(1);
  Words(VRK_LID_Rate_UserRateIn).FillAll(-1);
  Words(VRK_LID_Rate_UserRateOut).Clear();
  Words(VRK_LID_Rate_Rate).Set(2, WordWith(7, true));
  EXPECT_TRUE(IsLineRated(0, 7, 2));
  EXPECT_TRUE(IsLineRated(2, 7, 3));
  EXPECT_FALSE(IsLineRated(2, 7, 2));
  EXPECT_FALSE(IsLineRated(1, 7, 3));
}

TEST_F(RatingWordsTest, SettingAndClearingCriteria) {
  SetRatingCriterion(1, 64, true);
  SetRatingCriterion(1, 1, true);
  EXPECT_EQ(Words(VRK_LID_Rate_Rate).Get(1), INT64_MIN + 1);
  SetRatingCriterion(1, 64, false);
  EXPECT_EQ(Words(VRK_LID_Rate_Rate).Get(1), 1);
  EXPECT_EQ(Words(VRK_LID_Rate_Rate).Get(0), 0);
  EXPECT_EQ(Words(VRK_LID_Rate_UserRateIn).Get(1), 0);

  for (int32_t line : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
    Words(line).FillAll(-1);
  }
  ClearRatingCriterion(5);
  ClearRatingCriterion(64);
  for (int32_t line : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
    // All ones without bit 63 is INT64_MAX, and clearing bit 4 for criterion 5 takes away 16.
    // Clearing reaches every word of the three lines, whereas setting changed one word of
    // Rate_Rate.
    for (int32_t cut = 0; cut < 3; ++cut) EXPECT_EQ(Words(line).Get(cut), INT64_MAX - 16) << line << cut;
  }
}

// The evaluations replaced by recording steps, and an invalidation that records
// what it is asked to invalidate.
class RatingExcludeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = StepTable();
    events().clear();
    failAt() = 0;
    for (int32_t step : {30, 35, 40, 45, 50, 55}) StepTable().Functions[step] = RecordRun;
  }
  void TearDown() override {
    StepTable() = saved_;
    EngineTest::TearDown();
  }

  static std::vector<std::string>& events() {
    static std::vector<std::string> recorded;
    return recorded;
  }
  static int32_t& failAt() {
    static int32_t step = 0;
    return step;
  }
  static void RecordClear(int32_t step) { events().push_back("clear " + std::to_string(step)); }
  static std::vector<std::string> Cleared(std::initializer_list<int32_t> steps) {
    std::vector<std::string> expected;
    for (int32_t step : steps) expected.push_back("clear " + std::to_string(step));
    return expected;
  }
  // Each step is cleared directly before it runs: 30 and 40 give clear 30, run 30, clear 40, run
  // 40.
  static std::vector<std::string> Recomputed(std::initializer_list<int32_t> steps) {
    std::vector<std::string> expected;
    for (int32_t step : steps) {
      expected.push_back("clear " + std::to_string(step));
      expected.push_back("run " + std::to_string(step));
    }
    return expected;
  }

 private:
  static void RecordRun(int32_t mode) {
    // A step function receives only the mode, so the step number comes from the engine state,
    // where the dispatcher has to store it before the call. The event is recorded before the
    // throw, so a failing step still appears in the list.
    const int32_t step = EngineState().LastExecutedStep;
    events().push_back("run " + std::to_string(step));
    EXPECT_EQ(mode, 0);
    if (step == failAt()) throw TErr(-77);
  }
  TStepTable saved_;
};

TEST_F(RatingExcludeTest, SetRatingExcludeInvalidatesTheChangedEvaluations) {
  auto& counts = EngineState().RatingExclude;
  EXPECT_EQ(SetRatingExclude(0, 2, RecordClear), -1);  // all 32 bits
  EXPECT_EQ(events(), Cleared({30, 35, 40, 45, 50, 55}));
  for (int32_t count : counts) EXPECT_EQ(count, 2);

  events().clear();
  EXPECT_EQ(SetRatingExclude(0, 2, RecordClear), 0);
  EXPECT_TRUE(events().empty());

  // Index 6 belongs to no evaluation; the top bit is index 31.
  EXPECT_EQ(SetRatingExclude(0x40, 1, RecordClear), 0x40);
  EXPECT_EQ(SetRatingExclude(INT32_MIN, 4, RecordClear), INT32_MIN);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(counts[6], 1);
  EXPECT_EQ(counts[31], 4);

  // Only the bits of the mask whose count differs.
  counts[3] = 5;
  // Bits 1, 3 and 4 are asked for, but index 3 already holds 5. The result names bits 1 and 4, and
  // their steps 35 and 50 are cleared.
  EXPECT_EQ(SetRatingExclude(2 | 8 | 16, 5, RecordClear), 2 | 16);
  EXPECT_EQ(events(), Cleared({35, 50}));

  events().clear();
  EXPECT_EQ(ErrorCodeOf([] { SetRatingExclude(0, -1, RecordClear); }), -100);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(counts[0], 2);
}

TEST_F(RatingExcludeTest, RecalcRunsTheSelectedEvaluationsOfTheMaskInBitOrder) {
  struct Case {
    int32_t selection;
    int32_t mask;
    std::vector<std::string> events;
  };
  // A mask of 0 stands for every selected evaluation; otherwise selection and mask are
  // intersected. With 1 | 4 and mask 4 only step 40 remains.
  const Case cases[] = {
      {1 | 4, 0, Recomputed({30, 40})},
      {1 | 4, 4, Recomputed({40})},
      {1 | 4, 2, {}},
      {0, 0, {}},
      {-1, 0, Recomputed({30, 35, 40, 45, 50, 55})},
      {64 | 32, -1, Recomputed({55})},
  };
  for (const Case& c : cases) {
    events().clear();
    EngineState().CalculationSelection = c.selection;
    RecalcRatingExclude(c.mask, RecordClear);
    EXPECT_EQ(events(), c.events) << c.selection << " " << c.mask;
  }
}

TEST_F(RatingExcludeTest, RecalcStopsAtTheFirstFailingEvaluation) {
  EngineState().CalculationSelection = 1 | 2 | 4;
  failAt() = 35;
  EXPECT_EQ(ErrorCodeOf([] { RecalcRatingExclude(0, RecordClear); }), -77);
  // Step 35 was already cleared when it failed; step 40 is neither cleared nor run.
  EXPECT_EQ(events(), Recomputed({30, 35}));
}

TEST_F(RatingExcludeTest, GetRatingExcludeTakesASingleBit) {
  auto& counts = EngineState().RatingExclude;
  counts[2] = 7;
  counts[31] = 9;
  // The argument is a bit, not an index: 4 reads index 2 and INT32_MIN reads index 31.
  EXPECT_EQ(vrk_CE_GetRatingExclude(4), 7);
  EXPECT_EQ(vrk_CE_GetRatingExclude(INT32_MIN), 9);
  EXPECT_EQ(vrk_CE_GetRatingExclude(1), 0);
  for (int32_t bit : {3, 0, -1, 6}) EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_GetRatingExclude(bit); }), -100) << bit;
}

}  // namespace
