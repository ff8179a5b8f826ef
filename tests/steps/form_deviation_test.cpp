// Step 35 on centred cut lines of analytic ridges: a profile that is the nominal
// circle between tangent flanks deviates nowhere, another nominal radius deviates
// at the apex by the amount the geometry gives, and the rating, the statistics,
// the failures and the invalidation follow the step's rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/form_deviation.h"
#include "support/engine_state.h"

namespace {

using pmath::kPi;
constexpr int32_t kZero = TCutGrid().ZeroId;
// Exact samples of lines and circles leave rounding only.
constexpr double kExact = 1e-9;

TCutProfile Ridge(double radius, double angleLo, double angleHi, double heightOffset = 0, double digit = 0) {
  TCutProfile profile;
  profile.Shape.Radius = radius;
  profile.Shape.FlankAngleLo = angleLo;
  profile.Shape.FlankAngleHi = angleHi;
  profile.HeightOffset = heightOffset;
  profile.Digit = digit;
  return profile;
}

template <class Array>
Array& Line(int32_t id, int32_t sub = 0) {
  return GetLineAs<Array>(id, sub);
}

const TCustomStats DeviationStats(int32_t id, int32_t c) { return Line<TCuStatsAr>(id, 0).Get(c); }
bool Rated(int32_t c, int32_t criterion) { return IsLineRated(c, criterion, RatedMode::Own); }
int32_t State() { return GetFunctionState(FunctionGroup::FormDeviation); }
bool Param(int32_t id) { return ParamValue<bool>(id); }

void SetAreas(double loFirst, double loLast, double hiFirst, double hiLast) {
  GetParamAs<double>(VRK_PID_FDv_LAreaLoPos).Value = loFirst;
  GetParamAs<double>(VRK_PID_FDv_LAreaHiPos).Value = loLast;
  GetParamAs<double>(VRK_PID_FDv_UAreaLoPos).Value = hiFirst;
  GetParamAs<double>(VRK_PID_FDv_UAreaHiPos).Value = hiLast;
}

void UseCircle(double radius) {
  GetParamAs<bool>(VRK_PID_FDv_useNomRad).Value = true;
  GetParamAs<double>(VRK_PID_FDv_NomRad).Value = radius;
}

void UseEllipse(double a, double b) {
  GetParamAs<bool>(VRK_PID_FDv_useNomRad).Value = false;
  GetParamAs<bool>(VRK_PID_FDv_useNomEllipse).Value = true;
  GetParamAs<double>(VRK_PID_FDv_NomSemiAxis_A).Value = a;
  GetParamAs<double>(VRK_PID_FDv_NomSemiAxis_B).Value = b;
}

// The step as the dispatcher runs it: its results invalidated first.
int32_t RunStep35() {
  return ErrorCodeOf([] { vrk_CE_RunFunction(35, 0); });
}

double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

// Flank slopes whose tangent points with a circle of radius 0.02 lie on samples:
// r sin(a) from the corner, 36 and 48 samples of 1/3000 mm. The step draws the
// nominal arc from sample to sample of its tangent points, so elsewhere the arc
// runs up to half a sample beyond them, below the flank (about 1e-6 mm).
const double kSlope36 = Degrees(std::asin(0.6));  // opening 106.26 degrees
const double kSlope53 = Degrees(std::asin(0.8));  // opening 73.74 degrees

class FormDeviationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetAreas(-0.15, -0.05, 0.05, 0.15);
    UseCircle(0.02);
  }
};

TEST_F(FormDeviationTest, ExactNominalCircleDeviatesNowhere) {
  const std::vector<TCutProfile> profiles = {Ridge(0.02, kSlope36, kSlope36), Ridge(0.02, kSlope36, kSlope36, 0.003),
                                             Ridge(0.02, kSlope53, kSlope53, -0.002)};
  LoadCenteredCutLines(TCutGrid(), profiles);
  ASSERT_EQ(RunStep35(), 0);
  EXPECT_EQ(State(), 0);
  for (int32_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const double opening = 180 - 2 * profiles[c].Shape.FlankAngleLo;
    EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_FD_Angle).Get(c), opening, kExact);
    // The center lies on the bisector, R / sin(w / 2) below the sharp corner.
    const TdPoint2D center = Line<TdPoint2DAr>(VRK_LID_FD_Center).Get(c);
    EXPECT_NEAR(center.x, 0, kExact);
    EXPECT_NEAR(center.y, profiles[c].HeightOffset - 0.02 / std::sin(Radians(opening / 2)), kExact);
    for (int32_t id : {VRK_LID_FD_StDvLo, VRK_LID_FD_StDvCirc, VRK_LID_FD_StDvHi, VRK_LID_FD_StDv}) {
      const TCustomStats stats = DeviationStats(id, c);
      EXPECT_GT(stats.Count, 0) << id;
      EXPECT_LT(stats.Max, kExact) << id;
      EXPECT_EQ(stats.MeanIndex, -1);
    }
    const TDoubleAr& refZ = Line<TDoubleAr>(VRK_LID_FD_RefZ, c);
    const TDoubleAr& deltaZ = Line<TDoubleAr>(VRK_LID_FD_DeltaZ, c);
    const TdLBuffer& heights = Line<TdLBuffer>(VRK_LID_Cut_Lines, c);
    const int32_t first = Line<TIntAr>(VRK_LID_FD_LoAreaLoID).Get(c);
    const int32_t last = Line<TIntAr>(VRK_LID_FD_HiAreaHiID).Get(c);
    for (int32_t j = 0; j < refZ.Count; ++j) {
      EXPECT_LT(std::fabs(deltaZ.Get(j)), kExact) << j;
      // The contour reaches from the first sample of the lower area to the last of
      // the upper one, and is the profile there.
      if (j < first || j > last) {
        EXPECT_EQ(refZ.Get(j), -std::numeric_limits<double>::max()) << j;
      } else {
        EXPECT_NEAR(refZ.Get(j), heights.Get(j), kExact) << j;
      }
    }
    for (int32_t criterion : {3, 7, 8, 9, 10}) EXPECT_TRUE(Rated(c, criterion)) << criterion;
  }
  EXPECT_EQ(GetResultSlot(2).Count, 0);
  EXPECT_EQ(GetResultSlot(2).Mean, 0.02);
  EXPECT_EQ(GetResultSlot(2).MeanIndex, -1);
  EXPECT_NEAR(GetResultSlot(3).Mean, (2 * (180 - 2 * kSlope36) + 180 - 2 * kSlope53) / 3, kExact);
  EXPECT_EQ(GetResultSlot(3).Count, 3);
  for (int32_t slot = 7; slot <= 10; ++slot) {
    EXPECT_EQ(GetResultSlot(slot).Count, 3) << slot;
    EXPECT_LT(GetResultSlot(slot).Max, kExact) << slot;
  }
  for (int32_t id : {VRK_PID_FDRes_RadResValid, VRK_PID_FDRes_CutResValid, VRK_PID_FDRes_DevResValid,
                     VRK_PID_FDRes_ResValid}) {
    EXPECT_TRUE(Param(id)) << id;
  }
  for (int32_t id : {VRK_PID_FDRes_EllipseResValid, VRK_PID_FDRes_LoFlankRadCutValid,
                     VRK_PID_FDRes_HiFlankRadCutValid, VRK_PID_FDRes_LoFlankRadCut}) {
    EXPECT_FALSE(Param(id)) << id;
  }
}

// Measured against the nominal radius r' the rounding of radius r lies on the
// bisector (r' - r) (1 / sin(w / 2) - 1) outside the nominal arc, the largest
// deviation of the contour, stored at the apex.
TEST_F(FormDeviationTest, OtherNominalRadiusDeviatesAtTheApex) {
  for (double nominal : {0.03, 0.012}) {
    SCOPED_TRACE(nominal);
    RestoreEngineLoadState();
    SetAreas(-0.15, -0.05, 0.05, 0.15);
    UseCircle(nominal);
    LoadCenteredCutLines(TCutGrid(), {Ridge(0.02, 40, 40), Ridge(0.02, 30, 30, 0.001)});
    ASSERT_EQ(RunStep35(), 0);
    for (int32_t c = 0; c < 2; ++c) {
      const double half = Radians(c == 0 ? 50 : 60);
      const double apex = (nominal - 0.02) * (1 / std::sin(half) - 1);
      EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_FD_DeltaZ, c).Get(kZero), apex, kExact);
      for (int32_t id : {VRK_LID_FD_StDvCirc, VRK_LID_FD_StDv}) {
        const TCustomStats stats = DeviationStats(id, c);
        EXPECT_NEAR(stats.Max, std::fabs(apex), kExact);
        EXPECT_EQ(stats.MaxIndex, kZero);
      }
      EXPECT_LT(DeviationStats(VRK_LID_FD_StDvLo, c).Max, kExact);
    }
    // The larger of the two lines' arc deviations: that of the wider opening.
    EXPECT_NEAR(GetResultSlot(8).Max, std::fabs(nominal - 0.02) * (1 / std::sin(Radians(50)) - 1), kExact);
    EXPECT_EQ(GetResultSlot(8).MaxIndex, 0);
  }
}

TEST_F(FormDeviationTest, EllipseOfEqualAxesMeasuresAsTheCircle) {
  const std::vector<TCutProfile> profiles = {Ridge(0.02, kSlope36, kSlope36, 0.001), Ridge(0.02, kSlope53, kSlope53)};
  LoadCenteredCutLines(TCutGrid(), profiles);
  ASSERT_EQ(RunStep35(), 0);
  std::vector<TdPoint2D> centers;
  std::vector<std::vector<double>> contours;
  for (int32_t c = 0; c < 2; ++c) {
    centers.push_back(Line<TdPoint2DAr>(VRK_LID_FD_Center).Get(c));
    const TDoubleAr& refZ = Line<TDoubleAr>(VRK_LID_FD_RefZ, c);
    contours.emplace_back(refZ.GetData(), refZ.GetData() + refZ.Count);
  }
  UseEllipse(0.02, 0.02);
  ASSERT_EQ(RunStep35(), 0);
  for (int32_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const TdPoint2D center = Line<TdPoint2DAr>(VRK_LID_FD_Center).Get(c);
    EXPECT_NEAR(center.x, centers[c].x, kExact);
    EXPECT_NEAR(center.y, centers[c].y, kExact);
    const TDoubleAr& refZ = Line<TDoubleAr>(VRK_LID_FD_RefZ, c);
    for (int32_t j = 0; j < refZ.Count; ++j) EXPECT_NEAR(refZ.Get(j), contours[c][j], kExact) << j;
    EXPECT_LT(DeviationStats(VRK_LID_FD_StDv, c).Max, kExact);
    EXPECT_GT(DeviationStats(VRK_LID_FD_StDvCirc, c).Count, 0);
    EXPECT_EQ(Line<TDoubleAr>(VRK_LID_FD_EllipseA).Get(c), 0.02);
    EXPECT_EQ(Line<TDoubleAr>(VRK_LID_FD_Rad).Get(c), 0);
  }
  EXPECT_EQ(GetResultSlot(31).Mean, 0.02);
  EXPECT_EQ(GetResultSlot(32).Mean, 0.02);
  EXPECT_EQ(GetResultSlot(2).Mean, 0);  // invalidated, and no circle this time
  EXPECT_TRUE(Param(VRK_PID_FDRes_EllipseResValid));
  EXPECT_FALSE(Param(VRK_PID_FDRes_RadResValid));
}

// A tall ellipse is drawn over 1.2 times its height on either side of the apex,
// far beyond a cut line of 0.4 mm: the window ends at the line's samples.
TEST_F(FormDeviationTest, EllipseWindowsStayInsideTheLine) {
  UseEllipse(0.02, 0.5);
  LoadCenteredCutLines(TCutGrid(), {Ridge(0.02, 50, 30), Ridge(0.02, 35, 45, 0.002)});
  ASSERT_EQ(RunStep35(), 0);
  for (int32_t c = 0; c < 2; ++c) {
    EXPECT_NE(Line<TDoubleAr>(VRK_LID_FD_ProfileSlope).Get(c), 0);
    EXPECT_GT(DeviationStats(VRK_LID_FD_StDvCirc, c).Count, 0);
  }
}

TEST_F(FormDeviationTest, FailuresEndTheStepAtTheRunningCode) {
  const auto none = [] {};
  struct TCase {
    const char* name;
    std::function<void()> arrange;
    TCutProfile profile;
    int32_t code;
    std::function<void()> check = [] {};
  };
  const TCutProfile tilted = Ridge(0.02, 50, 30);
  // Leveled and turned back as far as the nominal shape, which it did not receive.
  const auto withoutShape = [] {
    EXPECT_TRUE(Line<TdLine2DAr>(VRK_LID_FD_LoReg).Get(0).Valid);
    EXPECT_NE(Line<TDoubleAr>(VRK_LID_FD_ProfileSlope).Get(0), 0);
    EXPECT_FALSE(Line<TdLine2DAr>(VRK_LID_FD_LoCircDist).Get(0).Valid);
    EXPECT_TRUE(Param(VRK_PID_FDRes_RadResValid) || !Param(VRK_PID_FDv_useNomRad));
  };
  const TCase cases[] = {
      {"no nominal shape",
       [] {
         GetParamAs<bool>(VRK_PID_FDv_useNomRad).Value = false;
         GetParamAs<bool>(VRK_PID_FDv_useNomEllipse).Value = false;
       },
       tilted, -104, withoutShape},
      {"opening angle below half a degree", none, Ridge(0, 89.85, 89.8), -104,
       [&] {
         withoutShape();
         EXPECT_LT(Line<TDoubleAr>(VRK_LID_FD_Angle).Get(0), 0.5);
       }},
      {"parallel flanks", none, Ridge(0, 20, -20), -104},
      {"lower area off the line", [] { SetAreas(-0.3, -0.05, 0.05, 0.15); }, tilted, -101},
      {"an area of one position", [] { SetAreas(0, 0, 0.05, 0.15); }, tilted, -101},
      {"an area of two samples", [] { SetAreas(-0.0004, -0.0001, 0.05, 0.15); }, tilted, -104},
      {"upper area pushed off the line by the leveled apex", [] { SetAreas(-0.15, -0.05, 0.05, 0.2); },
       Ridge(0.02, 50, 30, 0.05), -101},
      {"nominal radius 0", [] { UseCircle(0); }, tilted, -100},
      {"semi-axis not a number", [] { UseEllipse(std::nan(""), 0.02); }, tilted, -100},
      {"a cut line of another length", [] { Line<TdLBuffer>(VRK_LID_Cut_Lines, 0).SetSize(100); }, tilted, -123},
      {"a valid range off the line", [] { Line<TIntAr>(VRK_LID_Cut_LastValid).Set(0, 5000); }, tilted, -123},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreEngineLoadState();
    SetAreas(-0.15, -0.05, 0.05, 0.15);
    UseCircle(0.02);
    LoadCenteredCutLines(TCutGrid(), {c.profile});
    c.arrange();
    EXPECT_EQ(RunStep35(), c.code);
    EXPECT_EQ(State(), 61);
    EXPECT_FALSE(Param(VRK_PID_FDRes_DevResValid));
    EXPECT_FALSE(Param(VRK_PID_FDRes_ResValid));
    c.check();
  }
}

TEST_F(FormDeviationTest, InvalidationResetsExactlyTheStepsResults) {
  LoadCenteredCutLines(TCutGrid(), {Ridge(0.02, 40, 40), Ridge(0.02, 50, 30)});
  ASSERT_EQ(RunStep35(), 0);
  const uint64_t others = (uint64_t{1} << 0) | (uint64_t{1} << 10) | (uint64_t{1} << 32) | (uint64_t{1} << 63);
  TInt64Ar& rate = Line<TInt64Ar>(VRK_LID_Rate_Rate);
  for (int32_t c = 0; c < 2; ++c) rate.Set(c, static_cast<int64_t>(static_cast<uint64_t>(rate.Get(c)) | others));
  GetResultSlot(1).Count = 7;
  SetFunctionState(FunctionGroup::Radius, 0);
  ASSERT_NE(GetResultSlot(8).Count, 0);

  vrk_CE_RunFunction(35, -1);
  for (int32_t c = 0; c < 2; ++c) EXPECT_EQ(static_cast<uint64_t>(rate.Get(c)), others) << c;
  EXPECT_EQ(State(), -1);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Radius), 0);
  for (int32_t slot : {2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 32}) EXPECT_EQ(GetResultSlot(slot).Count, 0) << slot;
  EXPECT_EQ(GetResultSlot(2).Mean, 0);
  EXPECT_EQ(GetResultSlot(1).Count, 7);
  for (int32_t id = VRK_LID_FD_CutFlt; id <= VRK_LID_FD_HiAreaLoDevID; ++id) {
    const int32_t count = GetLineIsArray(id) ? GetLineArrayOfArrays(id).Count : GetLineArray(id, 0).Count;
    EXPECT_EQ(count, 0) << id;
  }
  for (int32_t id = VRK_PID_FDRes_LoFlankRadCut; id <= VRK_PID_FDRes_ResValid; ++id) EXPECT_FALSE(Param(id)) << id;
}

// Four cut lines, one with a wider opening and a larger rounding: with one line
// to leave out, it leaves the angle statistics, and the arc and whole-contour
// statistics (the largest deviations), but no flank statistics with it.
TEST_F(FormDeviationTest, OutlyingLinesLeaveTheirStatistics) {
  LoadCenteredCutLines(TCutGrid(), {Ridge(0.02, kSlope36, kSlope36), Ridge(0.02, kSlope36, kSlope36, 0.001),
                                   Ridge(0.03, 30, 30), Ridge(0.02, kSlope36, kSlope36, -0.001)});
  vrk_CE_SetRatingExclude(2, 1);
  ASSERT_EQ(RunStep35(), 0);
  for (int32_t criterion : {3, 8, 10}) {
    EXPECT_FALSE(Rated(2, criterion)) << criterion;
    for (int32_t c : {0, 1, 3}) EXPECT_TRUE(Rated(c, criterion)) << criterion << " " << c;
  }
  EXPECT_EQ(GetResultSlot(3).Count, 3);
  EXPECT_NEAR(GetResultSlot(3).Mean, 180 - 2 * kSlope36, kExact);
  EXPECT_EQ(GetResultSlot(8).Count, 3);
  EXPECT_LT(GetResultSlot(8).Max, kExact);
  // Tangent distances: each turned line counts once in slots 4 and 5, twice in 6.
  EXPECT_EQ(GetResultSlot(6).Count, GetResultSlot(4).Count + GetResultSlot(5).Count);
  if (GetResultSlot(4).Count > 0) {
    EXPECT_EQ(GetResultSlot(4).Mean, 1e-10);
  }
}

// The bits of the result slots for one set of tilted, digitised cut lines, the
// same in the Linux and the Windows build: every elementary function goes through
// the portable ones and every operation keeps its order.
TEST_F(FormDeviationTest, ResultSlotsKeepTheirBits) {
  struct TSlotBits {
    int32_t slot, count;
    uint64_t min, max, mean, stdDev;
  };
  struct TCase {
    const char* shape;
    std::function<void()> use;
    std::vector<TSlotBits> slots;
  };
  const TCase cases[] = {
      {"circle",
       [] { UseCircle(0.022); },
       {{3, 3, 0x40587fb5e19b7f4b, 0x4058fffc69a4396b, 0x4058aa9620177060, 0x3fee3181fabb7d0a},
        {7, 3, 0x3f03bd7fe5dccc1c, 0x3f07e3e9f10b0e17, 0x3f052e420d07ed51, 0x3ecead0c309db19a},
        {8, 3, 0x3f45a2c01fa11580, 0x3f557b4410022c80, 0x3f4d2c7d899fca0b, 0x3f33877943319620},
        {9, 3, 0x3f03bd7fe5dcf4cb, 0x3f0930eb6c766526, 0x3f064e1f887ab668, 0x3ed1e5113cfc2897},
        {10, 3, 0x3f45a2c01fa11580, 0x3f557b4410022c80, 0x3f4d2c7d899fca0b, 0x3f33877943319620}}},
      {"ellipse",
       [] { UseEllipse(0.025, 0.016); },
       {{3, 3, 0x40587fb5e19b7f4b, 0x4058fffc69a4396b, 0x4058aa9620177060, 0x3fee3181fabb7d0a},
        {7, 3, 0x3f03bd7fe5dccc1c, 0x3f07e3e9f10b0e17, 0x3f052e420d07ed51, 0x3ecead0c309db19a},
        {8, 3, 0x3f6a3c761cf76050, 0x3f74fa4ef6d48d14, 0x3f713dcf3e5382a0, 0x3f49c346ec7edad3},
        {9, 3, 0x3f03bd7fe5dcf4cb, 0x3f0930eb6c766526, 0x3f064e1f887ab668, 0x3ed1e5113cfc2897},
        {10, 3, 0x3f6a3c761cf76050, 0x3f74fa4ef6d48d14, 0x3f713dcf3e5382a0, 0x3f49c346ec7edad3}}},
  };
  const auto bits = [](double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.shape);
    RestoreEngineLoadState();
    SetAreas(-0.15, -0.05, 0.05, 0.15);
    c.use();
    LoadCenteredCutLines(TCutGrid(), {Ridge(0.02, 47, 33, 0.004, 1e-4), Ridge(0.024, 38, 44, -0.003, 1e-4),
                                     Ridge(0.018, 41, 41, 0.0015, 1e-4)});
    ASSERT_EQ(RunStep35(), 0);
    for (const TSlotBits& expected : c.slots) {
      const TStats& slot = GetResultSlot(expected.slot);
      SCOPED_TRACE(expected.slot);
      EXPECT_EQ(slot.Count, expected.count);
      EXPECT_EQ(bits(slot.Min), expected.min) << slot.Min;
      EXPECT_EQ(bits(slot.Max), expected.max) << slot.Max;
      EXPECT_EQ(bits(slot.Mean), expected.mean) << slot.Mean;
      EXPECT_EQ(bits(slot.StdDev), expected.stdDev) << slot.StdDev;
    }
  }
}

}  // namespace
