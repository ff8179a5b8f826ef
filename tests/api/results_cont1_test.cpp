// The contour-element statistics of the absolute angles (identifiers 101 to 120)
// and the other contour-element results, on angles written by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "api/sarvel_api.h"
#include "base/arrays.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "support/engine_lines.h"
#include "support/main_object.h"

namespace {

using Angles = std::array<std::vector<double>, 5>;

// The settings below give each test three cut lines and switch on the contour-element evaluation,
// bit 32 of parameter 31. Tests write angles into the line table, run the statistics directly and
// read the results through the public calls.
class ContourResultsTest : public MainObjectTest {
 protected:
  void SetUp() override {
    MainObjectTest::SetUp();
    ASSERT_EQ(Sarvel_SetParameterInt(31, 32), 0);
    ASSERT_EQ(Sarvel_SetParameterInt(21, 3), 0);
    ASSERT_EQ(Sarvel_SetParameterInt(609, -1), 0);  // no reference unless a test sets one
  }

  // The absolute angles of elements 0 to 4 on each cut line, as step 55 leaves them.
  static void SetAngles(const Angles& angles) {
    // The five sub-arrays, one for each element, are set up before the lines are written into
    // them.
    SetSubArrays(VRK_LID_CE_AbsAng, 5);
    for (int32_t k = 0; k < 5; ++k) SetLine<TDoubleAr>(VRK_LID_CE_AbsAng, k, angles[k]);
  }
  // Clears switches 601 to 605 before setting the given ones, so a call states the complete
  // selection and nothing is left over from an earlier call. It returns void because ASSERT needs
  // that; a failed ASSERT leaves this helper but not the test.
  static void Switch(std::initializer_list<int32_t> ids) {
    for (int32_t id = 601; id <= 605; ++id) ASSERT_EQ(Sarvel_SetParameterBool(id, false), 0);
    for (int32_t id : ids) ASSERT_EQ(Sarvel_SetParameterBool(id, true), 0);
  }
  int32_t Compute() { return Main().Results.Cont1.ComputeStatistics(); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A refused
  // identifier is reported by number and the test goes on.
  static double Result(int32_t id) {
    double value = 0;
    EXPECT_EQ(Sarvel_GetResult(id, &value), 0) << id;
    return value;
  }
  // For identifiers that should be refused: hands back the return code and drops the value.
  static int32_t Code(int32_t id) {
    double value = 0;
    return Sarvel_GetResult(id, &value);
  }
};

// Each inner list is one element over the three cut lines. The even steps make the results easy to
// check: element 1 has mean 5 and deviation 1, element 3 mean -50 and deviation 10.
const Angles kAngles = {{{10, 20, 30}, {4, 5, 6}, {0, 0, 0}, {-40, -50, -60}, {7, 8, 9}}};

TEST_F(ContourResultsTest, WithoutReferenceThePlainAngles) {
  ASSERT_EQ(Sarvel_SetParameterBool(505, true), 0);  // element 0 exists on a split flank
  Switch({601, 604});
  SetAngles(kAngles);
  ASSERT_EQ(Compute(), 0);
  EXPECT_EQ(Result(101), 20);
  EXPECT_EQ(Result(102), 10);
  EXPECT_EQ(Result(103), 30);
  EXPECT_EQ(Result(104), 10);  // sqrt((100 + 0 + 100) / 2)
  // Flank 1 elements are reported from the other side: -90 - value.
  EXPECT_EQ(Result(113), -90 + 50);
  // Each statistic is turned on its own: 114 takes the raw minimum -60 and gives -30, 115 takes
  // the raw maximum -40 and gives -50. The deviation in 116 stays 10, since neither the sign nor
  // the offset changes it.
  EXPECT_EQ(Result(114), -90 + 60);
  EXPECT_EQ(Result(115), -90 + 40);
  EXPECT_EQ(Result(116), 10);
  EXPECT_EQ(Code(105), -12504);  // switch 602 off
  EXPECT_EQ(Code(117), -12504);
  double value = 0;
  bool valid = false;
  EXPECT_EQ(Sarvel_GetResultLine(113, 2, &value, &valid), 0);
  EXPECT_EQ(value, -90 + 60);  // absolute, not relative
  EXPECT_TRUE(valid);
  EXPECT_EQ(Sarvel_GetResultLine(101, 3, &value, &valid), -12504);  // beyond the cut lines
  EXPECT_TRUE(valid);
}

TEST_F(ContourResultsTest, RelativeToAReferenceElement) {
  ASSERT_EQ(Sarvel_SetParameterInt(609, 1), 0);
  Switch({602, 604});
  SetAngles(kAngles);
  ASSERT_EQ(Compute(), 0);
  for (int32_t id = 105; id <= 108; ++id) EXPECT_EQ(Result(id), 0) << id;  // element 1 against itself
  // Element 3 + element 1: -36, -45, -54.
  EXPECT_EQ(Result(113), -90 + 45);
  // The sums -36, -45 and -54 lie 9 apart, so the deviation is sqrt((81 + 0 + 81) / 2) = 9.
  EXPECT_EQ(Result(116), 9);

  ASSERT_EQ(Sarvel_SetParameterInt(609, 3), 0);  // a flank-1 reference counts negated
  Switch({602});
  // The angles are still in the line table, so a new reference needs only another calculation. The
  // sums are 4 - 40, 5 - 50 and 6 - 60, with mean -45.
  ASSERT_EQ(Compute(), 0);
  EXPECT_EQ(Result(105), 5 - 50);  // element 1 + element 3
}

TEST_F(ContourResultsTest, AnAbsentReferenceStopsTheStatistics) {
  ASSERT_EQ(Sarvel_SetParameterInt(609, 0), 0);  // element 0 needs a split flank 0
  Switch({602});
  SetAngles(kAngles);
  EXPECT_EQ(Compute(), -2506);
  // Switch 602 is on, so 105 and 108 would be served if the calculation had succeeded; the others
  // have their switch off as well.
  for (int32_t id : {101, 105, 108, 113, 120}) EXPECT_EQ(Code(id), -12504) << id;
}

TEST_F(ContourResultsTest, OneCutLineIsTooFew) {
  ASSERT_EQ(Sarvel_SetParameterInt(21, 1), 0);
  Switch({602});
  SetAngles({{{1}, {2}, {3}, {4}, {5}}});
  // The deviation divides by the number of cut lines less one, which would be zero here. With no
  // switch on there is nothing to compute, and the same single cut line is no error.
  EXPECT_EQ(Compute(), -2501);
  Switch({});
  EXPECT_EQ(Compute(), 0);
}

TEST_F(ContourResultsTest, WithoutSwitchesNothingIsComputedAndNoCutLineServed) {
  SetAngles(kAngles);
  Switch({602});
  ASSERT_EQ(Compute(), 0);
  // A calculation without switches succeeds but must also drop the results of the one before.
  // Otherwise switching 602 on again would bring back old values that no longer belong to the last
  // calculation.
  Switch({});
  EXPECT_EQ(Compute(), 0);
  ASSERT_EQ(Sarvel_SetParameterBool(602, true), 0);  // switched on after the calculation
  EXPECT_EQ(Code(105), -12504);
  double value = 0;
  bool valid = false;
  EXPECT_EQ(Sarvel_GetResultLine(105, 0, &value, &valid), -12504);
  EXPECT_EQ(Sarvel_GetResultLine(126, 0, &value, &valid), -12504);  // index check as well
}

TEST_F(ContourResultsTest, ExtremesOfNegativeAngles) {
  Switch({602});
  // With only negative angles, a maximum that started from 0 would stay 0 instead of becoming -3.
  SetAngles({{{0, 0, 0}, {-5, -3, -9}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
  ASSERT_EQ(Compute(), 0);
  EXPECT_EQ(Result(106), -9);
  EXPECT_EQ(Result(107), -3);
}

TEST_F(ContourResultsTest, AnIncompleteRunIsNotServed) {
  Switch({602});
  SetAngles(kAngles);
  ASSERT_EQ(Compute(), 0);
  ASSERT_EQ(Result(105), 5);
  // Two angles for three cut lines make the second calculation fail. The mean of 5 from the first
  // must then not be served, and a refused call sets the value to 0 rather than leaving the -1.
  SetLine<TDoubleAr>(VRK_LID_CE_AbsAng, 1, {4, 5});  // cut line 2 cannot be read
  EXPECT_EQ(Compute(), -2506);
  EXPECT_EQ(Code(105), -12504);
  double value = -1;
  bool valid = false;
  EXPECT_EQ(Sarvel_GetResultLine(105, 0, &value, &valid), -12504);
  EXPECT_EQ(value, 0);
}

TEST_F(ContourResultsTest, EngineStatisticsAndLinesUnderTheirFormTypeGates) {
  // Slot 28 stands behind 155 and its neighbours, with the mean under 155 and the maximum under
  // 157. The single cut lines come from the length line instead: element 2 for 155, element 3 for
  // 159.
  TStats& length = GetResultSlot(28);
  length.Mean = 0.25;
  length.Max = 0.5;
  SetSubArrays(VRK_LID_CE_Len, 5);
  SetLine<TDoubleAr>(VRK_LID_CE_Len, 2, {0.2, 0.3, 0.4});
  SetLine<TDoubleAr>(VRK_LID_CE_Len, 3, {0.5, 0.6, 0.7});
  Switch({602});
  SetAngles(kAngles);
  ASSERT_EQ(Compute(), 0);  // allocates the per-cut-line index range
  double value = 0;
  bool valid = false;
  // 155: edge type 2 and switch 622.
  EXPECT_EQ(Code(155), -12504);
  ASSERT_EQ(Sarvel_SetParameterInt(500, 2), 0);
  EXPECT_EQ(Code(155), -12504);
  ASSERT_EQ(Sarvel_SetParameterBool(622, true), 0);
  EXPECT_EQ(Result(155), 0.25);
  EXPECT_EQ(Result(157), 0.5);
  EXPECT_EQ(Sarvel_GetResultLine(155, 1, &value, &valid), 0);
  EXPECT_EQ(value, 0.3);
  // 159: switch 623, inner flank type 1 = 0 and flank 1 split.
  ASSERT_EQ(Sarvel_SetParameterBool(623, true), 0);
  EXPECT_EQ(Sarvel_GetResultLine(159, 1, &value, &valid), -12504);
  ASSERT_EQ(Sarvel_SetParameterBool(506, true), 0);
  EXPECT_EQ(Sarvel_GetResultLine(159, 1, &value, &valid), 0);
  EXPECT_EQ(value, 0.6);
  ASSERT_EQ(Sarvel_SetParameterInt(502, 1), 0);
  EXPECT_EQ(Sarvel_GetResultLine(159, 1, &value, &valid), -12504);
  EXPECT_TRUE(valid);
  // Without the contour-element bit the engine's values are not computed.
  ASSERT_EQ(Sarvel_SetParameterInt(31, 1), 0);
  EXPECT_EQ(Code(155), -12506);
}

TEST_F(ContourResultsTest, EnvelopeLinesOfTheElements) {
  SetSubArrays(VRK_LID_Cut_Lines, 2);
  SetSubArrays(VRK_LID_Cut_EnvLines, 2);
  // Starts at (1, 2) and runs 3 along direction (0, 1), so it ends at (1, 5). Identifiers 167 to
  // 170 give start x, start y, end x and end y of element 2.
  const TdLine2D line = Segment(1, 2, 0, 1, 3, true);
  const TdLine2D invalid;
  SetLine<TdLine2DAr>(VRK_LID_Cut_EnvLines, 1, {invalid, invalid, line, invalid, invalid});
  const std::pair<int32_t, double> cases[] = {{167, 1}, {168, 2}, {169, 1}, {170, 5}};
  for (auto [id, expected] : cases) {
    double value = 0;
    bool valid = false;
    EXPECT_EQ(Sarvel_GetResultLine(id, 1, &value, &valid), 0) << id;
    EXPECT_EQ(value, expected) << id;
    EXPECT_TRUE(Sarvel_ResultAvailableLine(id, 1)) << id;
  }
  double value = 0;
  bool valid = false;
  // The flag stays true although there is no value: it says that the identifier has values for cut
  // lines, not that this one could be read.
  EXPECT_EQ(Sarvel_GetResultLine(163, 1, &value, &valid), -12506);  // element 1 not valid
  EXPECT_TRUE(valid);
  EXPECT_FALSE(Sarvel_ResultAvailableLine(163, 1));
  EXPECT_EQ(Sarvel_GetResultLine(171, 5, &value, &valid), -12506);
}

TEST_F(ContourResultsTest, AvailabilityNeedsTheEvaluationsResult) {
  Switch({602});
  SetAngles(kAngles);
  ASSERT_EQ(Compute(), 0);
  SetSubArrays(VRK_LID_Cut_Lines, 3);
  EXPECT_FALSE(Sarvel_ResultAvailable(105));
  // A finished calculation alone does not make 105 available; the evaluation must also have marked
  // its result as valid, which is done by hand here.
  SetParam<bool>(VRK_PID_CE1Res_ResValid, true);
  EXPECT_TRUE(Sarvel_ResultAvailable(105));
  EXPECT_TRUE(Sarvel_ResultAvailableLine(105, 2));
  EXPECT_FALSE(Sarvel_ResultAvailableLine(106, 2));  // no per-cut-line value
  EXPECT_FALSE(Sarvel_ResultAvailable(101));         // switch 601 off
  EXPECT_FALSE(Sarvel_ResultAvailable(121));
}

TEST(ContourValueBuffersTest, BuffersStartAtZeroAndGrowWithTheCutLines) {
  TSarvelsResultsCont1 cont;
  ASSERT_TRUE(cont.AllocValueBuffers(4));
  for (auto& buffer : cont.Buffers) buffer[3] = 7;
  // Asking for fewer cut lines keeps the larger buffers but clears them in full: index 3 lies
  // beyond the two asked for and still goes from 7 back to 0.
  ASSERT_TRUE(cont.AllocValueBuffers(2));  // reused
  EXPECT_EQ(cont.BufferCount, 4);
  EXPECT_EQ(cont.Buffers[4][3], 0);
  ASSERT_TRUE(cont.AllocValueBuffers(9));
  EXPECT_EQ(cont.BufferCount, 9);
  EXPECT_EQ(cont.Buffers[0][8], 0);
  EXPECT_FALSE(cont.AllocValueBuffers(0));
}

}  // namespace
