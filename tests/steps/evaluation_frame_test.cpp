#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/evaluation_frame.h"
#include "support/engine_state.h"
#include "tools/edge_image/leveled_edge.h"

namespace {

constexpr int32_t kCriterion = 11;

// Cut lines with values of one quantity, each rated for kCriterion.
class EvaluationFrameTest : public EngineTest {
 protected:
  TRatedSum SetLines(const std::vector<double>& lineValues) {
    const int32_t count = static_cast<int32_t>(lineValues.size());
    GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = count;
    for (int32_t id : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
      TInt64Ar& words = GetLineAs<TInt64Ar>(id, 0);
      words.SetSize(count);
      words.FillAll(0);
    }
    values_.SetSize(count);
    TRatedSum sum;
    for (int32_t i = 0; i < count; ++i) {
      values_.Set(i, lineValues[i]);
      SetRatingCriterion(i, kCriterion, true);
      sum.Sum += lineValues[i];
      ++sum.Count;
    }
    return sum;
  }
  std::vector<bool> Rated() const {
    std::vector<bool> rated;
    for (int32_t i = 0; i < values_.Count; ++i) rated.push_back(IsLineRated(i, kCriterion, 1));
    return rated;
  }
  TDoubleAr values_;
};

TEST_F(EvaluationFrameTest, ExclusionTakesTheFarthestLineWhileMoreThanOneStays) {
  ExcludeOutlyingLines(values_, kCriterion, SetLines({1, 1, 1, 1, 9}), 2);
  EXPECT_EQ(Rated(), (std::vector<bool>{true, true, true, true, false}));

  ExcludeOutlyingLines(values_, kCriterion, SetLines({2, 1}), 5);
  EXPECT_EQ(Rated(), (std::vector<bool>{false, true}));  // equal distance: the first goes

  ExcludeOutlyingLines(values_, kCriterion, SetLines({3, 3}), 5);
  EXPECT_EQ(Rated(), (std::vector<bool>{true, true}));

  ExcludeOutlyingLines(values_, kCriterion, SetLines({5, 0, 7}), 0);
  EXPECT_EQ(Rated(), (std::vector<bool>{true, true, true}));
}

TEST_F(EvaluationFrameTest, StatisticsOfTheRatedLines) {
  SetLines({2, 4, 4, 4, 5, 5, 7, 9, 1});
  SetRatingCriterion(8, kCriterion, false);
  FillRatedStatistics(values_, kCriterion, kCriterion);
  const TStats& slot = GetResultSlot(kCriterion);
  EXPECT_EQ(slot.Count, 8);
  EXPECT_DOUBLE_EQ(slot.Mean, 5);
  EXPECT_DOUBLE_EQ(slot.StdDev, 2);
  EXPECT_EQ(slot.Min, 2);
  EXPECT_EQ(slot.MinIndex, 0);
  EXPECT_EQ(slot.Max, 9);
  EXPECT_EQ(slot.MaxIndex, 7);
  EXPECT_EQ(slot.MeanIndex, 4);  // the first line with value 5
}

TEST_F(EvaluationFrameTest, EqualMinimaGiveTheLowerIndexAndNoneGivesEmpty) {
  SetLines({3, 1, 1, 4});
  FillRatedStatistics(values_, kCriterion, kCriterion);
  EXPECT_EQ(GetResultSlot(kCriterion).MinIndex, 1);
  SetLines({3, 1});
  for (int32_t i = 0; i < 2; ++i) SetRatingCriterion(i, kCriterion, false);
  FillRatedStatistics(values_, kCriterion, kCriterion);
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 0);
  EXPECT_EQ(GetResultSlot(kCriterion).MeanIndex, -2);
  EXPECT_EQ(ErrorCodeOf([&] { FillRatedStatistics(values_, kCriterion, 97); }), -101);
}

TEST_F(EvaluationFrameTest, UserRatingCountsOnlyWhenSwitchedOn) {
  SetLines({1, 2, 3});
  SetRatingCriterion(0, kCriterion, false);
  GetLineAs<TInt64Ar>(VRK_LID_Rate_UserRateIn, 0).Set(0, int64_t{1} << (kCriterion - 1));
  GetLineAs<TInt64Ar>(VRK_LID_Rate_UserRateOut, 0).Set(2, int64_t{1} << (kCriterion - 1));
  FillRatedStatistics(values_, kCriterion, kCriterion);
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 2);  // own bits: lines 1 and 2
  GetParamAs<bool>(VRK_PID_Fix_HasUserRating).Value = true;
  FillRatedStatistics(values_, kCriterion, kCriterion);
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 2);  // lines 0 and 1
  EXPECT_DOUBLE_EQ(GetResultSlot(kCriterion).Mean, 1.5);
}

// The frame on the K-factor's row, with stand-ins for its measurement and statistics:
// the two prerequisites in order, then the running and statistics codes around them.
TEST_F(EvaluationFrameTest, ProtocolOrderAndFunctionStates) {
  std::vector<int32_t> states;
  const auto measure = [&] { states.push_back(GetFunctionState(FunctionGroup::KFactor)); };
  const auto statistics = [&] { states.push_back(GetFunctionState(FunctionGroup::KFactor)); };
  EXPECT_EQ(ErrorCodeOf([&] { RunEvaluation(StepId::KFactor, 0, measure, statistics); }), -27);
  EXPECT_EQ(GetFunctionState(FunctionGroup::KFactor), 15);
  GetParamAs<bool>(VRK_PID_CutRes_FineCenterValid).Value = true;
  GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = 2;
  EXPECT_EQ(ErrorCodeOf([&] { RunEvaluation(StepId::KFactor, 3, measure, statistics); }), -27);
  EXPECT_EQ(GetFunctionState(FunctionGroup::KFactor), 16);
  SizeCenteredCutLineModel(TCutGrid{3, 1, 0.001}, 1);  // one cut line of three samples
  RunEvaluation(StepId::KFactor, 1, measure, statistics);
  EXPECT_TRUE(states.empty());
  RunEvaluation(StepId::KFactor, 0, measure, statistics);
  EXPECT_EQ(states, (std::vector<int32_t>{71, 72}));
  EXPECT_EQ(GetFunctionState(FunctionGroup::KFactor), 0);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_KFRes_ResValid));
}

TEST_F(EvaluationFrameTest, ApplicabilityFailsInEveryMode) {
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 2;
  for (int32_t mode : {0, 1, 2, 3}) {
    EXPECT_EQ(ErrorCodeOf([&] { RunEvaluation(StepId::KFactor, mode, [] {}, [] {}); }), -41);
  }
  EXPECT_EQ(GetFunctionState(FunctionGroup::KFactor), -1);
  EXPECT_NO_THROW(RunEvaluation(StepId::Chamfer, 2, [] {}, [] {}));
}

TEST_F(EvaluationFrameTest, ExclusionCountsByTheSelectionBit) {
  for (int32_t k = 0; k < kRatingExcludeCount; ++k) EngineState().RatingExclude[k] = 10 + k;
  const std::pair<int32_t, int32_t> cases[] = {{StepId::Radius, 10},  {StepId::FormDeviation, 11},
                                               {StepId::KFactor, 12}, {StepId::Chamfer, 13},
                                               {StepId::Chipping, 0}, {StepId::ContourElements, 15}};
  for (auto [step, count] : cases) EXPECT_EQ(OutlierExclusionCount(step), count) << step;
}

// A small leveled rounded edge: 200 x 150 pixels of 2 um, 10 nm digits.
TEdgeShape SmallRoundedEdge() {
  TEdgeShape shape;
  shape.SizeX = 200;
  shape.SizeY = 150;
  shape.ScaleX = shape.ScaleY = 0.002;
  shape.ScaleZ = 0.00001;
  shape.Radius = 0.03;
  shape.TopZ = 0.1;
  return shape;
}

struct TCountChange {
  const char* What;
  int32_t Param;
  int32_t Delta;
};

// An evaluation that reads the centred cut lines indexes them by CLn_LineCount and
// CutRes_CutLen, which a host may change after the fine centre. The arrays stay the
// truth: the evaluation fails with -123 at its running code before it reads them
// (the sanitizer build sees no read past them). The chipping reads only the centre
// line and runs as before.
TEST_F(EvaluationFrameTest, CutLineCountsChangedAfterTheFineCenterFailEveryCutLineReader) {
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 6;
  leveled_edge::Load(SmallRoundedEdge());
  vrk_CE_RunFunction(StepId::CutLineChain, 0);
  // Flank areas of the form deviation on the straight flanks.
  GetParamAs<double>(VRK_PID_FDv_LAreaLoPos).Value = -0.1;
  GetParamAs<double>(VRK_PID_FDv_LAreaHiPos).Value = -0.05;
  GetParamAs<double>(VRK_PID_FDv_UAreaLoPos).Value = 0.05;
  GetParamAs<double>(VRK_PID_FDv_UAreaHiPos).Value = 0.1;
  ASSERT_TRUE(ParamValue<bool>(VRK_PID_CutRes_FineCenterValid));
  const TCountChange changes[] = {
      {"one cut line more", VRK_PID_CLn_LineCount, 1},
      {"eight million cut lines", VRK_PID_CLn_LineCount, 8'000'000},
      {"one cut line less", VRK_PID_CLn_LineCount, -1},
      {"one sample more", VRK_PID_CutRes_CutLen, 1},
      {"one sample less", VRK_PID_CutRes_CutLen, -1},
  };
  for (const TStepRow& row : StepRows()) {
    if (IsGeometryRow(row)) continue;
    SCOPED_TRACE(testing::Message() << "step " << row.Step);
    // The chamfer applies to the chamfered edge type only (tested before the cut lines
    // are read). On the unchanged model every evaluation runs.
    EngineState().FormTypeParams.CEdgeType->Value = row.Step == StepId::Chamfer ? 2 : 0;
    EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_RunFunction(row.Step, 0); }), 0);
    for (const TCountChange& change : changes) {
      SCOPED_TRACE(change.What);
      int32_t& value = GetParamAs<int32_t>(change.Param).Value;
      const int32_t kept = value;
      value += change.Delta;
      const bool readsCutLines = row.Step != StepId::Chipping;
      EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_RunFunction(row.Step, 0); }), readsCutLines ? -123 : 0);
      EXPECT_EQ(GetFunctionState(row.FunctionGroup), readsCutLines ? row.RunningCode : 0);
      EXPECT_NE(ParamValue<bool>(row.ResultValidParam), readsCutLines);
      value = kept;
    }
  }
}

}  // namespace
