// Sarvel_GetResult, Sarvel_GetResultLine and their availability, read from engine
// state written by hand.

#include <gtest/gtest.h>

#include <cstdint>

#include "api/sarvel_api.h"
#include "base/arrays.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "support/engine_lines.h"
#include "support/main_object.h"

namespace {

// Slot s holds mean s + 0.1, minimum s + 0.2, maximum s + 0.3, deviation s + 0.4.
void FillSlot(int32_t slot) {
  // The slot is changed in place through the reference. The whole part of a value names the slot
  // and the tenth the statistic, so a wrong result shows where it was read: 33.4 is the deviation
  // of slot 33.
  TStats& stats = GetResultSlot(slot);
  stats.Mean = slot + 0.1;
  stats.Min = slot + 0.2;
  stats.Max = slot + 0.3;
  stats.StdDev = slot + 0.4;
}

using ResultsTest = MainObjectTest;

TEST_F(ResultsTest, StatisticsOfTheResultSlots) {
  for (int32_t slot : {1, 33, 11, 12, 13, 14, 65, 7, 8, 9, 10}) FillSlot(slot);
  // Sets all six low bits, so no evaluation gate gets in the way and only the mapping from
  // identifier to slot is tested.
  ASSERT_EQ(Sarvel_SetParameterInt(31, 63), 0);
  struct Case {
    int32_t id;
    double expected;
  };
  // Mostly the first and last identifier of a group of four, which are mean and deviation. Slot 65
  // differs: its second identifier, 72, gives the maximum, not the minimum.
  const Case cases[] = {
      {11, 1.1},  {12, 1.2},  {13, 1.3},  {14, 1.4},  {181, 33.1}, {184, 33.4}, {21, 11.1}, {24, 11.4},
      {31, 12.1}, {34, 12.4}, {41, 13.1}, {44, 13.4}, {51, 14.1},  {54, 14.4},  {71, 65.1}, {72, 65.3},
      {81, 7.1},  {84, 7.4},  {85, 8.1},  {88, 8.4},  {89, 9.1},   {92, 9.4},   {93, 10.1}, {96, 10.4},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(Sarvel_GetResult(c.id, &value), 0) << c.id;
    EXPECT_EQ(value, c.expected) << c.id;
  }
}

TEST_F(ResultsTest, EachGroupNeedsItsEvaluationBit) {
  for (int32_t slot : {1, 11, 65, 7}) FillSlot(slot);
  const std::pair<int32_t, int32_t> idAndBit[] = {{11, 1}, {21, 4}, {71, 16}, {81, 2}};
  for (auto [id, bit] : idAndBit) {
    // First every bit except the one needed, for example 63 & ~4 = 59 for identifier 21, then that
    // bit alone. Together this shows that the bit is both required and enough.
    ASSERT_EQ(Sarvel_SetParameterInt(31, 63 & ~bit), 0);
    double value = -1;
    EXPECT_EQ(Sarvel_GetResult(id, &value), -12506) << id;
    EXPECT_EQ(value, 0);
    ASSERT_EQ(Sarvel_SetParameterInt(31, bit), 0);
    EXPECT_EQ(Sarvel_GetResult(id, &value), 0) << id;
  }
}

TEST_F(ResultsTest, LevelingBordersAgainstHalfTheImage) {
  SetParam<double>(VRK_PID_LevRes_LeftBorderLev, 1.5);
  SetParam<double>(VRK_PID_LevRes_RightBorderLev, 2.5);
  Main().Results.ImageWidth = 640;
  Main().Results.ImageHeight = 481;
  ASSERT_EQ(Sarvel_SetParameterInt(31, 0), 0);  // no gate
  // 203 is the left border less half the width, 1.5 - 320 = -318.5. 204 is the right border less
  // half the height; the odd 481 shows that the half is a whole number, 240.
  const std::pair<int32_t, double> cases[] = {{201, 1.5}, {202, 2.5}, {203, 1.5 - 320}, {204, 2.5 - 240}};
  for (auto [id, expected] : cases) {
    double value = 0;
    EXPECT_EQ(Sarvel_GetResult(id, &value), 0) << id;
    EXPECT_EQ(value, expected) << id;
  }
  // Some of these, such as 15 and 205, do have values for single cut lines, but this call refuses
  // them, since it serves only results for the whole image.
  for (int32_t id : {0, 15, 121, 146, 175, 205, 999}) {
    double value = -1;
    EXPECT_EQ(Sarvel_GetResult(id, &value), -12504) << id;
    EXPECT_EQ(value, 0);
  }
}

// Three cut lines of every line the per-cut-line results read.
void FillCutLineResults() {
  // Sub-array 0 is read by identifier 11 and sub-array 1 by 181. The centers below are split the
  // same way, with 15 and 16 for the first and 185 and 186 for the second.
  SetSubArrays(VRK_LID_RC_Radius, 2);
  SetLine<TDoubleAr>(VRK_LID_RC_Radius, 0, {0.11, 0.12, 0.13});
  SetLine<TDoubleAr>(VRK_LID_RC_Radius, 1, {0.21, 0.22, 0.23});
  SetSubArrays(VRK_LID_RC_Center, 2);
  SetLine<TdPoint2DAr>(VRK_LID_RC_Center, 0, {{1, 2}, {3, 4}, {5, 6}});
  SetLine<TdPoint2DAr>(VRK_LID_RC_Center, 1, {{7, 8}, {9, 10}, {11, 12}});
  SetLine<TDoubleAr>(VRK_LID_KF_Factor, 0, {1.01, 1.02, 1.03});
  SetLine<TDoubleAr>(VRK_LID_KF_LenB, 0, {5.1, 5.2, 5.3});
  SetLine<TdPoint2DAr>(VRK_LID_KF_KFHiPt, 0, {{0, 0}, {-1.5, 2.5}, {0, 0}});
  // Starts at (1, 2) with direction (0.6, 0.8) and length 5, so the end is (1 + 3, 2 + 4) = (4,
  // 6). Identifiers 47 to 50 give these four numbers.
  const TdLine2D lo = Segment(1, 2, 0.6, 0.8, 5, true);
  SetLine<TdLine2DAr>(VRK_LID_KF_LoLine, 0, {lo, lo, lo});
  // Identifier 40 shows the two low bits as decimal digits times ten: 1 gives 10, 2 gives 100, and
  // 3, with both bits set, gives 110.
  SetLine<TShortAr>(VRK_LID_KF_ArSign, 0, {0, 1, 2, 3});
  TCustomStats deviation;
  deviation.Max = 0.004;
  SetLine<TCuStatsAr>(VRK_LID_FD_StDvCirc, 0, {deviation, deviation, deviation});
  SetLine<TDoubleAr>(VRK_LID_Cut_TiltToBaseProf, 0, {0.5, 0.6, 0.7});
  SetLine<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0, {{100, 200}, {110, 210}, {120, 220}});
  SetLine<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0, {{0, 1}, {0.1, 0.9}, {0.2, 0.8}});
}

TEST_F(ResultsTest, PerCutLineValuesFromTheEngineLines) {
  FillCutLineResults();
  // Used by 207 and 208, which measure the point from the middle of the image: 120 - 32 = 88 and
  // 220 - 24 = 196, with half of 49 taken as 24.
  Main().Results.ImageWidth = 64;
  Main().Results.ImageHeight = 49;
  ASSERT_EQ(Sarvel_SetParameterInt(31, 63), 0);
  struct Case {
    int32_t id;
    int32_t cutLine;
    double expected;
  };
  const Case cases[] = {
      {11, 2, 0.13},  {181, 0, 0.21}, {15, 1, 3},     {16, 1, 4},      {185, 2, 11},   {186, 0, 8},
      {21, 1, 1.02},  {51, 2, 5.3},   {55, 1, -1.5},  {56, 1, 2.5},    {47, 0, 1},     {48, 0, 2},
      {49, 0, 4},     {50, 0, 6},     {40, 0, 0},     {40, 1, 10},     {40, 2, 100},   {40, 3, 110},
      {85, 1, 0.004}, {61, 2, 0.7},   {205, 1, 110},  {206, 1, 210},   {207, 2, 88},   {208, 2, 196},
      {209, 1, 0.1},  {210, 1, 0.9},
  };
  for (const Case& c : cases) {
    double value = -1;
    bool valid = false;
    EXPECT_EQ(Sarvel_GetResultLine(c.id, c.cutLine, &value, &valid), 0) << c.id;
    EXPECT_EQ(value, c.expected) << c.id << " at " << c.cutLine;
    EXPECT_TRUE(valid) << c.id;
  }
}

TEST_F(ResultsTest, PerCutLineFailuresSayWhetherTheIdentifierIsOne) {
  FillCutLineResults();
  ASSERT_EQ(Sarvel_SetParameterInt(31, 63 & ~4), 0);
  struct Case {
    int32_t id;
    int32_t cutLine;
    int32_t code;
    bool valid;
  };
  const Case cases[] = {
      {999, 0, -12504, false},     // no table serves it
      {12, 0, -12504, false},      // a statistic, not a per-cut-line value
      {21, 1000000, -12506, true}, // gated by the K-factor bit
      {21, 0, -12506, true},
      {55, 5, -12506, true},       // outside the line
      {15, -1, -12506, true},
      {31, 0, -12506, true},       // no line data
      {81, 0, -12506, true},
  };
  for (const Case& c : cases) {
    double value = -1;
    // Starts as the opposite of what is expected, so the case passes only if the call writes the
    // flag itself. The value starts at -1 for the same reason.
    bool valid = !c.valid;
    EXPECT_EQ(Sarvel_GetResultLine(c.id, c.cutLine, &value, &valid), c.code) << c.id;
    EXPECT_EQ(valid, c.valid) << c.id;
    EXPECT_EQ(value, 0) << c.id;
  }
  double value = 0;
  bool valid = false;
  EXPECT_EQ(Sarvel_GetResultLine(55, 1, &value, &valid), 0);  // read without a bit gate
}

TEST_F(ResultsTest, AvailabilityFollowsTheResultValidParameters) {
  struct Flags {
    bool radius, kFactor, iso, chipping, deviation, circle, ellipse;
    int32_t edgeType;
  };
  // Writes all eight parameters for each case, so no flag of the case before remains set.
  auto apply = [](const Flags& f) {
    SetParam<bool>(VRK_PID_RadRes_ResValid, f.radius);
    SetParam<bool>(VRK_PID_KFRes_ResValid, f.kFactor);
    SetParam<bool>(VRK_PID_KF_ISO13715, f.iso);
    SetParam<bool>(VRK_PID_CHRes_ResValid, f.chipping);
    SetParam<bool>(VRK_PID_FDRes_DevResValid, f.deviation);
    SetParam<bool>(VRK_PID_FDRes_RadResValid, f.circle);
    SetParam<bool>(VRK_PID_FDRes_EllipseResValid, f.ellipse);
    SetParam<int32_t>(VRK_PID_FTy_CEdgeType, f.edgeType);
  };
  struct Case {
    Flags flags;
    int32_t id;
    bool available;
  };
  // The flags stand in the order of the struct. 181 and 184 need edge type 2 besides the radius
  // flag, the ISO flag closes 34 and opens 41, and for 85 to 88 either the circle or the ellipse
  // flag is enough.
  const Case cases[] = {
      {{true, false, false, false, false, false, false, 0}, 11, true},
      {{true, false, false, false, false, false, false, 0}, 181, false},
      {{true, false, false, false, false, false, false, 2}, 184, true},
      {{false, true, false, false, false, false, false, 0}, 21, true},
      {{false, true, true, false, false, false, false, 0}, 34, false},
      {{false, true, true, false, false, false, false, 0}, 41, true},
      {{false, false, false, true, false, false, false, 0}, 72, true},
      {{false, false, false, false, false, true, false, 0}, 86, true},
      {{false, false, false, false, false, false, true, 0}, 88, true},
      {{false, false, false, false, false, true, true, 0}, 89, false},
      {{false, false, false, false, true, false, false, 0}, 92, true},
      {{false, false, false, false, false, false, false, 0}, 203, true},
      {{true, true, false, true, true, true, true, 2}, 999, false},
  };
  for (const Case& c : cases) {
    apply(c.flags);
    EXPECT_EQ(Sarvel_ResultAvailable(c.id), c.available) << c.id;
  }
  // 89 and 92 hang on the same flag, so they must agree whether it is off or on.
  for (bool deviation : {false, true}) {
    SetParam<bool>(VRK_PID_FDRes_DevResValid, deviation);
    EXPECT_EQ(Sarvel_ResultAvailable(92), Sarvel_ResultAvailable(89));
  }
}

TEST_F(ResultsTest, LineAvailabilityTestsTheCutLineFirst) {
  // The number of sub-arrays is the number of cut lines, so 0 to 2 exist while 3 and -1 are
  // refused.
  SetSubArrays(VRK_LID_Cut_Lines, 3);
  SetParam<bool>(VRK_PID_KFRes_ResValid, true);
  SetParam<bool>(VRK_PID_KF_ISO13715, true);
  // No values are filled in, yet 61, 205 and 40 count as available: the cut line and the flags
  // decide, not the data. 11 is refused because nothing here sets the radius flag.
  const std::tuple<int32_t, int32_t, bool> cases[] = {
      {61, 0, true}, {61, 2, true},  {61, 3, false}, {61, -1, false}, {205, 1, true},
      {40, 0, true}, {26, 0, false}, {21, 0, false}, {11, 0, false},  {999, 0, false},
  };
  for (auto [id, cutLine, available] : cases) {
    EXPECT_EQ(Sarvel_ResultAvailableLine(id, cutLine), available) << id << " at " << cutLine;
  }
}

}  // namespace
