#include "steps/geometry/x_slope_leveling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/engine_state.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "support/engine_state.h"

namespace {

TImBufValid& Pre() { return GetImageBuffer(WorkImage::Prefiltered); }
TImBufValid& SlopeX() { return GetImageBuffer(WorkImage::XSlope); }

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

// Work image 4 as step 1 leaves it: 41 x 30 pixels of 0.01 x 0.01 with 0.0001 per
// digit (world X from -0.2 to 0.2), the borders at the image's quarters.
void LoadPrefiltered(const TDigitOf& digit) {
  FillTestImage(Pre(), 41, 30, digit, 0.01, 0.01, 0.0001);
  GetParamAs<bool>(VRK_PID_PreRes_PrefilterValid).Value = true;
  GetParamAs<double>(VRK_PID_PreRes_LeftBorder).Value = -0.1;
  GetParamAs<double>(VRK_PID_PreRes_RightBorder).Value = 0.1;
}

// One digit per column: 0.0001 per 0.01, a rise of 0.01 Z units per X unit. The
// slope digit of a central difference is (2 x 0.0001) / (2 x 0.01) / 0.001 = 10.
int16_t RisingAlongX(int32_t x, int32_t) { return static_cast<int16_t>(x); }

// Columns left of 20 rise by 1 digit, the others by 3 (slope digits 10 and 30).
int16_t TwoSlopes(int32_t x, int32_t) { return static_cast<int16_t>(x < 20 ? x : 20 + 3 * (x - 20)); }

void SetSkip(bool skip, bool fixed, double angle) {
  GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = skip;
  GetParamAs<bool>(VRK_PID_Lev_isFixedLevelingX).Value = fixed;
  GetParamAs<double>(VRK_PID_Lev_FixedLevelingX).Value = angle;
}

using XSlopeLevelingTest = EngineTest;

TEST_F(XSlopeLevelingTest, PlaneRisingAlongXGivesMinusItsAngle) {
  LoadPrefiltered(RisingAlongX);
  CalcDeterminXSlope(0);

  EXPECT_EQ(LevTiltAngles().y, -Degrees(std::atan(0.01)));  // about -0.573 degrees
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_DeterminXSlopeValid));
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  // The area holds the columns 10 ... 30; the slope needs both neighbours inside it.
  EXPECT_EQ(SlopeX().ScaleZ, 0.001);
  EXPECT_EQ(SlopeX().At(11, 5), 10);
  EXPECT_EQ(SlopeX().Valid.Data[5 * 41 + 11], 1);
  EXPECT_EQ(SlopeX().Valid.Data[5 * 41 + 10], 0);
  EXPECT_EQ(SlopeX().Valid.Data[5 * 41 + 31], 0);
}

TEST_F(XSlopeLevelingTest, AreaSpansTheBordersAndTheFullHeightInEveryRun) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    RestoreEngineLoadState();
    LoadPrefiltered(RisingAlongX);
    // Crossed borders are put in order.
    GetParamAs<double>(VRK_PID_PreRes_LeftBorder).Value = 0.1;
    GetParamAs<double>(VRK_PID_PreRes_RightBorder).Value = -0.1;
    SetSkip(skip, false, 0);
    CalcDeterminXSlope(0);

    const TLevEvalArea& area = LevEvalArea();
    EXPECT_EQ(area.Area, TdRect2D(-0.1, -0.145, 0.1, 0.145));
    EXPECT_EQ(area.Pixels, (TRoi{10, 0, 31, 30}));
  }
}

struct SkipCase {
  const char* what;
  bool skip, fixed;
  double expected;  // LevTiltAngles.y; the run starts from 0.25
  bool slopeImage;
};

TEST_F(XSlopeLevelingTest, SkippedLevelingTakesTheFixedAngleOrKeepsTheAngle) {
  const double measured = -Degrees(std::atan(0.01));
  const SkipCase cases[] = {
      {"measured", false, false, measured, true},
      {"a fixed angle counts only while skipped", false, true, measured, true},
      {"skipped with a fixed angle", true, true, 0.5, false},
      {"skipped without one: as it was", true, false, 0.25, false},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadPrefiltered(RisingAlongX);
    SetSkip(c.skip, c.fixed, 0.5);
    LevTiltAngles().y = 0.25;
    CalcDeterminXSlope(0);

    EXPECT_EQ(LevTiltAngles().y, c.expected);
    EXPECT_EQ(SlopeX().HasData(), c.slopeImage);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_DeterminXSlopeValid));
  }
}

struct LimitCase {
  double limit;
  double meanDigit;  // over the 19 + 1 + 20 interior columns 11 ... 29 of the area
  int32_t code;
};

TEST_F(XSlopeLevelingTest, SlopeLimitLeavesOutSteeperPixels) {
  // Columns 11 ... 19 slope 10, column 20 (neighbours 19 and 21) (23 - 19) x 5 = 20,
  // columns 21 ... 29 slope 30.
  const LimitCase cases[] = {
      {0, (9 * 10 + 20 + 9 * 30) / 19.0, 0},  // no limit
      {-1, (9 * 10 + 20 + 9 * 30) / 19.0, 0},
      {0.02, (9 * 10 + 20) / 10.0, 0},  // both bounds inclusive
      {0.015, 10, 0},
      {0.005, 0, -104},  // below every slope
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.limit);
    RestoreEngineLoadState();
    LoadPrefiltered(TwoSlopes);
    GetParamAs<double>(VRK_PID_Fix_Lev_XSlopeLimit).Value = c.limit;
    EXPECT_EQ(ErrorCodeOf([] { CalcDeterminXSlope(0); }), c.code);
    if (c.code != 0) {
      EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_DeterminXSlopeValid));
      EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 33);
      continue;
    }
    EXPECT_DOUBLE_EQ(LevTiltAngles().y, -Degrees(std::atan(c.meanDigit * 0.001)));
  }
}

TEST_F(XSlopeLevelingTest, BordersOutsideTheImageFailTheStep) {
  LoadPrefiltered(RisingAlongX);
  GetParamAs<double>(VRK_PID_PreRes_LeftBorder).Value = 1;
  GetParamAs<double>(VRK_PID_PreRes_RightBorder).Value = 2;
  EXPECT_EQ(ErrorCodeOf([] { CalcDeterminXSlope(0); }), -120);
  EXPECT_EQ(LevEvalArea().Area, TdRect2D(1, -0.145, 2, 0.145));
  EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_DeterminXSlopeValid));
}

}  // namespace
