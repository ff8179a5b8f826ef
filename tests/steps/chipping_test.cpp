#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "base/statistics.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "imaging/profile_filters.h"
#include "steps/evaluation/chipping.h"
#include "support/engine_state.h"

namespace {

constexpr int32_t kSlot = 65;
constexpr double kMicrometre = 0.001;

class ChippingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GetParamAs<bool>(VRK_PID_CLnRes_CenterLineValid).Value = true;
  }

  static void SetHeights(const std::vector<double>& heights) {
    TDoubleAr& line = GetLineAs<TDoubleAr>(VRK_LID_CLn_CenterZ, 0);
    line.SetSize(static_cast<int32_t>(heights.size()));
    for (size_t i = 0; i < heights.size(); ++i) line.Set(static_cast<int32_t>(i), heights[i]);
  }
  static std::vector<double> Filtered() {
    const TDoubleAr& line = GetLineAs<TDoubleAr>(VRK_LID_CLn_CH_CenterZFlt, 0);
    std::vector<double> values;
    for (int32_t i = 0; i < line.Count; ++i) values.push_back(line.Get(i));
    return values;
  }
  static double Mean() { return ParamValue<double>(VRK_PID_CHRes_Mean); }
  static double Max() { return ParamValue<double>(VRK_PID_CHRes_Max); }
  static bool ResultValid() { return ParamValue<bool>(VRK_PID_CHRes_ResValid); }
  static int32_t State() { return GetFunctionState(FunctionGroup::Chipping); }
};

// A level edge of 1000 heights with three chips, 3 samples wide and 4 um deep,
// inside the central range 100 .. 899.
std::vector<double> ChippedEdge(double slope = 0) {
  std::vector<double> heights(1000);
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = 0.5 + slope * static_cast<double>(i);
  for (size_t chip : {300, 500, 700}) {
    for (size_t i = chip; i < chip + 3; ++i) heights[i] -= 4 * kMicrometre;
  }
  return heights;
}

// The high-pass takes from each chip its long-wave part: the chip's area (3 samples
// x depth D) spread by the filter's kernel, whose peak is pi x cutoff / (sqrt(3) x L)
// per sample with L = n + 8 x cutoff = 1080. So a chip reads D less 3 x that share
// (about 5 %: 0.9496 D), and it stands in a shoulder of the area it lost: the filtered
// line keeps its mean at 0, and the mean absolute deviation is twice the chips' area
// over the 800 samples of the central range. A slow course (a rise of 20 um along the
// line) leaves a residue of a few hundredths of a micrometre.
TEST_F(ChippingTest, ChipsOfKnownDepthGiveTheirDepthAndArea) {
  const double chip = 4 * kMicrometre * (1 - 3 * 3.14159265358979 * 10 / (std::sqrt(3.0) * 1080));
  for (double slope : {0.0, 2e-5}) {
    SCOPED_TRACE(slope);
    SetHeights(ChippedEdge(slope));
    CalcChipping(0);
    EXPECT_NEAR(Max(), chip, 0.01 * chip);
    EXPECT_NEAR(Mean(), 2 * 9 * chip / 800, 0.1 * (2 * 9 * chip / 800));
    EXPECT_TRUE(ResultValid());
    EXPECT_EQ(State(), 0);
  }
  const std::vector<double> filtered = Filtered();
  ASSERT_EQ(filtered.size(), 1000u);
  EXPECT_NEAR(filtered[301], -chip, 0.01 * chip);  // a chip stays a chip
  EXPECT_NEAR(filtered[600], 0, 0.05 * kMicrometre);  // between chips the course is gone

  const TStats& slot = GetResultSlot(kSlot);
  EXPECT_EQ(slot.Count, 1);
  EXPECT_EQ(slot.Min, 0);
  EXPECT_EQ(slot.Max, Max());
  EXPECT_EQ(slot.Mean, Mean());
  EXPECT_EQ(slot.MinIndex, -1);
  EXPECT_EQ(slot.MaxIndex, -1);
  EXPECT_EQ(slot.MeanIndex, -1);
  EXPECT_EQ(slot.StdDev, -1.0);
  EXPECT_EQ(slot.Range, 0);
  EXPECT_EQ(slot.RangeState, RangeStateCode::Disabled);
}

// The filtered line is the high-pass part of the heights with the cut-off 10.
TEST_F(ChippingTest, FilteredLineIsTheHighPassPart) {
  std::vector<double> heights = ChippedEdge(1e-5);
  SetHeights(heights);
  CalcChipping(0);
  ProfileFFTFilter(heights.data(), static_cast<int32_t>(heights.size()), 10, true);
  EXPECT_EQ(Filtered(), heights);
}

TEST_F(ChippingTest, ConstantHeightsHaveNoChipping) {
  SetHeights(std::vector<double>(500, 0.25));
  CalcChipping(0);
  EXPECT_NEAR(Mean(), 0, 1e-12);
  EXPECT_NEAR(Max(), 0, 1e-12);
  EXPECT_TRUE(ResultValid());
}

// Up to five heights stay unfiltered, so the results are hand-computed.
TEST_F(ChippingTest, ShortLinesAreNotFilteredAndUseTheCentralRange) {
  // n = 5: the range 1 .. 4 holds 2, 3, 4, 5 around 3.5.
  SetHeights({1, 2, 3, 4, 5});
  CalcChipping(0);
  EXPECT_EQ(Filtered(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Mean(), 1);
  EXPECT_EQ(Max(), 1.5);
  EXPECT_EQ(GetResultSlot(kSlot).Count, 1);

  // n = 1: the range 0 .. 0.
  SetHeights({7});
  CalcChipping(0);
  EXPECT_EQ(Mean(), 0);
  EXPECT_EQ(Max(), 0);
  EXPECT_EQ(GetResultSlot(kSlot).Count, 1);
  EXPECT_EQ(GetResultSlot(kSlot).MaxIndex, -1);
}

// Mean and largest absolute deviation of v[first .. end - 1] from their mean.
std::pair<double, double> Deviations(const std::vector<double>& v, int32_t first, int32_t end) {
  double center = 0;
  for (int32_t i = first; i < end; ++i) center += v[i] / (end - first);
  double sum = 0, largest = 0;
  for (int32_t i = first; i < end; ++i) {
    sum += std::fabs(v[i] - center);
    largest = std::max(largest, std::fabs(v[i] - center));
  }
  return {sum / (end - first), largest};
}

// n = 10 is filtered; the range 1 .. 8 leaves out the first and the last value.
TEST_F(ChippingTest, TenHeightsUseTheValuesOneToEight) {
  SetHeights({9, 0, 0, 1, 0, 0, 1, 0, 0, -9});
  CalcChipping(0);
  const std::vector<double> v = Filtered();
  ASSERT_EQ(v.size(), 10u);
  const auto [mean, largest] = Deviations(v, 1, 9);
  EXPECT_NEAR(Mean(), mean, 1e-12);
  EXPECT_NEAR(Max(), largest, 1e-12);
  for (const auto& [first, end] : {std::pair{0, 9}, std::pair{1, 10}, std::pair{2, 8}}) {
    EXPECT_GT(std::fabs(Deviations(v, first, end).first - mean), 1e-3);
  }
}

TEST_F(ChippingTest, SlotIsRatedWithItsLimits) {
  TStats& slot = GetResultSlot(kSlot);
  slot.RateMode = RateModeBits::KindMax;
  slot.UseHighLimit = true;
  slot.HighLimit = 1.0;
  SetHeights({1, 2, 3, 4, 5});  // largest deviation 1.5
  CalcChipping(0);
  EXPECT_EQ(slot.Rating, RatingCode::AboveHigh);
  EXPECT_EQ(slot.RatedValue, 1.5);
  EXPECT_EQ(slot.HighLimit, 1.0);  // the limits stay
}

TEST_F(ChippingTest, EmptyCenterLineGivesNoResult) {
  SetHeights({1, 2, 3, 4, 5});
  CalcChipping(0);  // a result of an earlier run
  SetHeights({});
  vrk_CE_RunFunction(50, 0);  // invalidates, then finds nothing to measure
  EXPECT_TRUE(Filtered().empty());
  EXPECT_FALSE(ResultValid());
  EXPECT_EQ(Max(), 0);
  EXPECT_EQ(GetResultSlot(kSlot).Count, 0);
  EXPECT_EQ(State(), 0);
}

// Only the chamfered edge excludes the chipping (the step protocol table): the inner
// flank types do not.
TEST_F(ChippingTest, InnerFlankTypesDoNotExcludeTheChipping) {
  GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_0).Value = 1;
  GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_1).Value = 1;
  SetHeights({1, 2, 3, 4, 5});
  CalcChipping(0);
  EXPECT_TRUE(ResultValid());
}

TEST_F(ChippingTest, FilterFailureStopsAtTheRunningCode) {
  SetHeights(std::vector<double>(32001, 0.5));  // longer than the filter takes
  EXPECT_EQ(ErrorCodeOf([] { CalcChipping(0); }), -104);
  EXPECT_EQ(State(), 91);
  EXPECT_FALSE(ResultValid());
  EXPECT_EQ(GetResultSlot(kSlot).Count, 0);
}

TEST_F(ChippingTest, RunsThroughTheDispatcher) {
  SetHeights(ChippedEdge());
  vrk_CE_RunFunction(50, 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 50);
  EXPECT_EQ(vrk_CE_GetFunctionState(FunctionGroup::Chipping), 0);
  EXPECT_TRUE(ResultValid());
  EXPECT_NEAR(Max(), 3.8 * kMicrometre, 0.05 * kMicrometre);
}

}  // namespace
