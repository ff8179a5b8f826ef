// End to end through the Sarvel_ interface on synthetic edges of known shape: the
// accuracy of radius, chamfer and K-factor. Each test prints its figures as a table
// (the default radius reads high by design of the method; the correction table and
// the bend correction are its calibrations). The tests need every engine step; a
// step that the library does not provide yet answers -1 through the dispatcher, and
// then the tests are skipped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/results_base.h"
#include "api/sarvel_api.h"
#include "base/text_convert.h"
#include "engine/param.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "support/main_object.h"
#include "support/temp_folder.h"
#include "tools/edge_image/edge_image.h"

namespace {

constexpr int16_t kInvalidDigit = -32768;

// The steps whose computation the library does not provide: they fail with -1 in
// every mode, where a built step in mode 1 answers with its prerequisites.
std::string UnbuiltSteps() {
  std::string unbuilt;
  for (const TStepRow& row : kStepRows) {
    try {
      vrk_CE_RunFunction(row.Step, StepMode::Prerequisites);
    } catch (const TErr& err) {
      if (err.Code == -1) unbuilt += " " + std::to_string(row.Step);
    }
  }
  return unbuilt;
}

#define SKIP_UNLESS_EVERY_STEP_IS_BUILT()                                   \
  do {                                                                      \
    const std::string unbuilt = UnbuiltSteps();                             \
    if (!unbuilt.empty()) GTEST_SKIP() << "steps not built yet:" << unbuilt; \
  } while (0)

struct TEdgeCase {
  double radius;    // mm
  double wedge;     // degrees between the flanks
  double pitch = 0.001;
  double chamfer = 0;
  double noise = 0;
  double invalidShare = 0;
  double tilt = 0;
};

TEdgeShape ShapeOf(const TEdgeCase& c) {
  TEdgeShape shape;
  // At least 0.3 mm of each flank across the edge, 0.4 mm along it.
  shape.SizeX = static_cast<int32_t>(std::lround(0.4 / c.pitch));
  shape.SizeY = static_cast<int32_t>(std::lround((0.6 + 2 * c.radius + c.chamfer) / c.pitch));
  shape.ScaleX = shape.ScaleY = c.pitch;
  shape.ScaleZ = 0.0001;
  shape.Radius = c.radius;
  shape.Chamfer = c.chamfer;
  shape.FlankAngleLo = shape.FlankAngleHi = (180 - c.wedge) / 2;
  shape.TopZ = 1.0;
  shape.Noise = c.noise;
  shape.InvalidShare = c.invalidShare;
  shape.TiltX = shape.TiltY = c.tilt;
  return shape;
}

// Sarvel_Calculate on the edge; the code.
int32_t Evaluate(const TEdgeCase& c) {
  const TEdgeShape shape = ShapeOf(c);
  TEdgeImage edge = MakeEdgeImage(shape);
  for (size_t i = 0; i < edge.Digits.size(); ++i) {
    if (edge.Valid[i] == 0) edge.Digits[i] = kInvalidDigit;
  }
  return Sarvel_Calculate(edge.Digits.data(), nullptr, shape.SizeX, shape.SizeY, shape.ScaleX, shape.ScaleY,
                          shape.ScaleZ);
}

// The mean of a result, NaN when it is not available.
double Mean(int32_t id) {
  double value = 0;
  if (!Sarvel_ResultAvailable(id) || Sarvel_GetResult(id, &value) != 0) return std::nan("");
  return value;
}

double PercentOff(double measured, double truth) { return (measured / truth - 1) * 100; }

void SetEngineBool(int32_t id, bool value) {
  TParam<bool> param(ParamType::Bool);
  param.Value = value;
  vrk_PB_SetValue(id, 0, param);
}

void SetEngineDouble(int32_t id, double value) {
  TParam<double> param(ParamType::Double);
  param.Value = value;
  vrk_PB_SetValue(id, 0, param);
}

class AccuracyTest : public MainObjectTest {
 protected:
  void SetUp() override {
    MainObjectTest::SetUp();
    // A module folder without "Radius.sys": the radius table is empty (factor 1).
    Sarvel_SetModulePath(WideToAnsi(module_.Path()).c_str());
    ASSERT_EQ(Sarvel_SetParameterInt(31, 1 | 4), 0);  // radius and K-factor
  }

  TempFolder module_;
};

TEST_F(AccuracyTest, DISABLED_RadiusWithDefaultParameters) {
  SKIP_UNLESS_EVERY_STEP_IS_BUILT();
  std::printf("%-44s %10s %9s %8s\n", "edge", "radius mm", "error %", "state");
  const TEdgeCase cases[] = {
      {0.02, 90}, {0.05, 90}, {0.1, 90},  {0.02, 60}, {0.05, 60}, {0.05, 110},
      {0.05, 120}, {0.05, 90, 0.001, 0, 3}, {0.05, 90, 0.001, 0, 0, 0.02}, {0.05, 90, 0.001, 0, 0, 0, 1.5},
  };
  for (const TEdgeCase& c : cases) {
    ASSERT_EQ(Evaluate(c), 0);
    const double radius = Mean(11);
    char name[64];
    std::snprintf(name, sizeof name, "R %.0f um, wedge %.0f, noise %.0f, invalid %.2f, tilt %.1f", c.radius * 1000,
                  c.wedge, c.noise, c.invalidShare, c.tilt);
    std::printf("%-44s %10.6f %9.2f %8d\n", name, radius, PercentOff(radius, c.radius), Sarvel_GetLastError());
    if (c.wedge <= 110) {
      EXPECT_FALSE(std::isnan(radius)) << name;
    }
    if (c.wedge == 90 && c.noise == 0 && c.invalidShare == 0 && c.tilt == 0) {
      // The method reads high at a right-angled wedge (its fit windows), a few percent.
      EXPECT_GT(PercentOff(radius, c.radius), 0) << name;
      EXPECT_LT(PercentOff(radius, c.radius), 8) << name;
    }
  }
}

TEST_F(AccuracyTest, DISABLED_ACorrectionTableOfKnownRadiiCalibratesThem) {
  SKIP_UNLESS_EVERY_STEP_IS_BUILT();
  const double radii[] = {0.02, 0.05, 0.1};
  const double pitch = 0.001;
  std::vector<double> measured;
  for (double r : radii) {
    ASSERT_EQ(Evaluate({r, 90, pitch}), 0);
    measured.push_back(Mean(11));
    ASSERT_FALSE(std::isnan(measured.back())) << r;
  }
  // The table: the measured radius of each reference radius at this resolution,
  // saved where every calculation reloads it from.
  Sarvel_DropRadiusCorrTable();
  for (double r : radii) ASSERT_EQ(Sarvel_RadiusCorrTableInsertReference(r), 1);
  ASSERT_EQ(Sarvel_RadiusCorrTableInsertResolution(pitch), 1);
  for (int32_t i = 0; i < 3; ++i) Sarvel_SetRadiusCorrTableValue(i, 0, measured[static_cast<size_t>(i)]);
  const std::string table = WideToAnsi(module_.Child(u"Radius.sys"));
  ASSERT_TRUE(Sarvel_SaveRadiusCorrTable(table.c_str()));

  std::printf("%-10s %12s %12s %9s\n", "R um", "uncorrected", "corrected", "error %");
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(Evaluate({radii[i], 90, pitch}), 0);
    const double corrected = Mean(11);
    std::printf("%-10.0f %12.6f %12.6f %9.3f\n", radii[i] * 1000, measured[i], corrected,
                PercentOff(corrected, radii[i]));
    EXPECT_LT(std::fabs(PercentOff(corrected, radii[i])), 0.5) << radii[i];
  }
}

TEST_F(AccuracyTest, DISABLED_BendCorrectionMeasuresTheRadiusWithinHalfAPercent) {
  SKIP_UNLESS_EVERY_STEP_IS_BUILT();
  SetEngineBool(VRK_PID_Fix_Rad_BendCorrAtSingleRad, true);
  std::printf("%-8s %-8s %-9s %10s %9s\n", "R um", "wedge", "pitch um", "radius mm", "error %");
  for (double pitch : {0.001, 0.0005}) {
    for (double r : {0.02, 0.05, 0.1}) {
      for (double wedge : {50.0, 70.0, 90.0, 110.0}) {
        ASSERT_EQ(Evaluate({r, wedge, pitch}), 0);
        const double radius = Mean(11);
        std::printf("%-8.0f %-8.0f %-9.1f %10.6f %9.3f\n", r * 1000, wedge, pitch * 1000, radius,
                    PercentOff(radius, r));
        EXPECT_LT(std::fabs(PercentOff(radius, r)), 0.5) << r << " mm, " << wedge << " deg, pitch " << pitch;
      }
    }
  }
}

TEST_F(AccuracyTest, DISABLED_ChamferLengthWithinOnePercent) {
  SKIP_UNLESS_EVERY_STEP_IS_BUILT();
  ASSERT_EQ(Sarvel_SetParameterInt(500, 2), 0);  // chamfered edge
  ASSERT_EQ(Sarvel_SetParameterInt(31, 8), 0);
  SetEngineDouble(VRK_PID_Fix_FL_TopThres, 0);
  std::printf("%-10s %-8s %12s %9s\n", "land um", "wedge", "length mm", "error %");
  for (double land : {0.05, 0.1, 0.2}) {
    for (double wedge : {70.0, 90.0, 110.0}) {
      ASSERT_EQ(Evaluate({0, wedge, 0.001, land}), 0);
      const TStats chamfer = vrk_RB_GetResult(15);
      ASSERT_TRUE(IsParamTrue(VRK_PID_FLRes_ResValid)) << land << " mm, " << wedge << " deg";
      std::printf("%-10.0f %-8.0f %12.6f %9.3f\n", land * 1000, wedge, chamfer.Mean, PercentOff(chamfer.Mean, land));
      EXPECT_LT(std::fabs(PercentOff(chamfer.Mean, land)), 1) << land << " mm, " << wedge << " deg";
    }
  }
}

TEST_F(AccuracyTest, DISABLED_ASymmetricEdgeHasAKFactorOfOne) {
  SKIP_UNLESS_EVERY_STEP_IS_BUILT();
  std::printf("%-8s %-8s %10s\n", "R um", "wedge", "K-factor");
  for (double r : {0.02, 0.05}) {
    for (double wedge : {60.0, 90.0}) {
      ASSERT_EQ(Evaluate({r, wedge}), 0);
      const double k = Mean(21);
      std::printf("%-8.0f %-8.0f %10.5f\n", r * 1000, wedge, k);
      EXPECT_NEAR(k, 1.0, 0.01) << r << " mm, " << wedge << " deg";
    }
  }
}

}  // namespace
