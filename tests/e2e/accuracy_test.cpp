// End to end through the Sarvel_ interface on synthetic edges of known shape: the
// accuracy of radius, chamfer and K-factor with the engine's own defaults (a module
// folder without a fixed-parameter file). Each test prints its figures as a table.
//
// The edges are rough, as measured edges are: the leveling finds the flanks as peaks
// of a slope histogram that spans the smallest to the largest slope in the image, and
// the smoothed histogram shows no peak in its first and last few classes. On a plane
// flank without roughness the flank slope is the extreme slope, so its peak falls into
// those classes and the leveling stops (-77); roughness spreads the slopes past the
// flank's own.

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
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "support/main_object.h"
#include "support/temp_folder.h"
#include "tools/edge_image/edge_image.h"

namespace {

constexpr int16_t kInvalidDigit = -32768;

// Roughness of the test edges: peak digits of uniform noise (0.1 um digits), and the
// share of invalid pixels. Of 3, 5, 7, 10 and 15 digits, 15 is the least at which the
// leveling finds the flanks of every edge here (steep flanks at a 1 um pitch need the
// most; at 0.5 um 3 digits suffice). The method's figures depend on it: the bend-
// corrected radius reads lower and the chamfer shorter the rougher the edge.
constexpr double kRoughness = 15;
constexpr double kInvalidShare = 0.005;

// Result identifiers of Sarvel_GetResult (means).
constexpr int32_t kRadiusResult = 11;
constexpr int32_t kKFactorResult = 21;

struct TEdgeCase {
  double radius;    // mm
  double wedge;     // degrees between the flanks
  double pitch = 0.001;
  double chamfer = 0;
  double noise = kRoughness;
  double invalidShare = kInvalidShare;
  double tilt = 0;
  uint32_t seed = 1;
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
  shape.Seed = c.seed;
  return shape;
}

std::string NameOf(const TEdgeCase& c) {
  char name[96];
  std::snprintf(name, sizeof name, "R %3.0f um, wedge %3.0f, pitch %.1f um, noise %2.0f, invalid %.3f, tilt %.1f",
                c.radius * 1000, c.wedge, c.pitch * 1000, c.noise, c.invalidShare, c.tilt);
  return name;
}

// Sarvel_Calculate on the edge, invalid pixels with the digit the pre-filter drops;
// the code.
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

// Sarvel_GetLastError of an evaluation that stopped in its group at a running code.
int32_t StoppedAt(int32_t group, int32_t runningCode) { return (group - 1) * 10000 + runningCode; }

class AccuracyTest : public MainObjectTest {
 protected:
  void SetUp() override {
    MainObjectTest::SetUp();
    // A module folder without "Radius.sys" and "Sarvels.ini": the radius table is
    // empty (factor 1) and the engine keeps its own defaults.
    Sarvel_SetModulePath(WideToAnsi(module_.Path()).c_str());
    ASSERT_EQ(Sarvel_SetParameterInt(31, 1 | 4), 0);  // radius and K-factor
  }

  // Evaluates the edge and returns the mean radius (NaN when there is none).
  double Radius(const TEdgeCase& c) {
    EXPECT_EQ(Evaluate(c), 0) << NameOf(c);
    return Mean(kRadiusResult);
  }

  TempFolder module_;
};

// Why the edges are rough: on plane flanks without roughness the flank slopes are
// the extreme slopes of the image, their histogram peaks fall into the classes at its
// ends where the smoothed histogram shows none, and the histogram analysis stops for
// want of a flank peak. The same edge with roughness is evaluated.
TEST_F(AccuracyTest, TheLevelingNeedsRoughFlanks) {
  const TEdgeCase smooth{0.05, 90, 0.001, 0, 0, 0};
  EXPECT_EQ(Evaluate(smooth), -11583);
  EXPECT_TRUE(IsParamTrue(VRK_PID_LevRes_DeterminHistValid));
  EXPECT_FALSE(IsParamTrue(VRK_PID_LevRes_AnalyseHistValid));

  const TEdgeCase rough{0.05, 90};
  EXPECT_EQ(Evaluate(rough), 0);
  EXPECT_TRUE(IsParamTrue(VRK_PID_LevRes_AnalyseHistValid));
}

// With the defaults the fit length is iterated to the circle's diameter, so the fit
// reaches past the rounding's tangent points onto the flanks: the radius reads high,
// the more the wider the wedge, until the iteration no longer converges (-77, the
// radius stops at its running code 51).
TEST_F(AccuracyTest, RadiusWithDefaultParameters) {
  struct TCase {
    TEdgeCase edge;
    double lowPercent, highPercent;  // the bounds of the error; NaN: no radius
  };
  const double none = std::nan("");
  const TCase cases[] = {
      {{0.02, 60}, -1, 1},     {{0.05, 60}, -1, 1},     {{0.1, 60}, -1, 1},
      {{0.02, 90}, 2, 6},      {{0.05, 90}, 2, 5},      {{0.1, 90}, 2, 5},
      {{0.02, 100}, 10, 30},   {{0.05, 100}, 10, 20},   {{0.1, 100}, 10, 20},
      {{0.05, 110}, 60, 100},  {{0.05, 120}, none, none},
      {{0.05, 90, 0.001, 0, 3, 0}, 2, 5},
      {{0.05, 90, 0.001, 0, kRoughness, 0.02}, 2, 5},
      {{0.05, 90, 0.001, 0, kRoughness, kInvalidShare, 1.5}, 2, 5},
  };
  std::printf("%-72s %10s %9s %8s\n", "edge", "radius mm", "error %", "last");
  for (const TCase& c : cases) {
    const double radius = Radius(c.edge);
    std::printf("%-72s %10.6f %9.2f %8d\n", NameOf(c.edge).c_str(), radius, PercentOff(radius, c.edge.radius),
                Sarvel_GetLastError());
    if (std::isnan(c.lowPercent)) {
      EXPECT_TRUE(std::isnan(radius)) << NameOf(c.edge);
      EXPECT_EQ(Sarvel_GetLastError(), StoppedAt(2, 51)) << NameOf(c.edge);
      continue;
    }
    EXPECT_GT(PercentOff(radius, c.edge.radius), c.lowPercent) << NameOf(c.edge);
    EXPECT_LT(PercentOff(radius, c.edge.radius), c.highPercent) << NameOf(c.edge);
  }
}

// The table holds the measured radius of each reference radius at the resolution:
// the calibrated edges then measure their true radius. Edges of the same radii with
// another realisation of their roughness show the spread of the rough measurement.
TEST_F(AccuracyTest, ACorrectionTableOfKnownRadiiCalibratesThem) {
  const double radii[] = {0.02, 0.05, 0.1};
  const double pitch = 0.001;
  std::vector<double> measured;
  for (double r : radii) {
    measured.push_back(Radius({r, 90, pitch}));
    ASSERT_FALSE(std::isnan(measured.back())) << r;
  }
  Sarvel_DropRadiusCorrTable();
  for (double r : radii) ASSERT_EQ(Sarvel_RadiusCorrTableInsertReference(r), 1);
  ASSERT_EQ(Sarvel_RadiusCorrTableInsertResolution(pitch), 1);
  for (int32_t i = 0; i < 3; ++i) Sarvel_SetRadiusCorrTableValue(i, 0, measured[static_cast<size_t>(i)]);
  // Saved where every calculation reloads it from.
  const std::string table = WideToAnsi(module_.Child(u"Radius.sys"));
  ASSERT_TRUE(Sarvel_SaveRadiusCorrTable(table.c_str()));

  std::printf("%-8s %-6s %12s %12s %9s\n", "R um", "seed", "uncorrected", "corrected", "error %");
  for (size_t i = 0; i < 3; ++i) {
    for (uint32_t seed : {1u, 2u}) {
      TEdgeCase edge{radii[i], 90, pitch};
      edge.seed = seed;
      const double corrected = Radius(edge);
      std::printf("%-8.0f %-6u %12.6f %12.6f %9.3f\n", radii[i] * 1000, seed, measured[i], corrected,
                  PercentOff(corrected, radii[i]));
      const double bound = seed == 1 ? 0.5 : 1.0;
      EXPECT_LT(std::fabs(PercentOff(corrected, radii[i])), bound) << radii[i] << " mm, seed " << seed;
    }
  }
}

// The bend correction fits only the rounding between the tangent points, so on a
// smooth edge it is exact; on a rough one the short window and the algebraic fit read
// low, the more the smaller the radius against the roughness and the wider the wedge
// (the window shrinks with the wedge). With the engine's median smoothing of the
// centre line a wide ridge at a fine pitch tilts single cut lines, which stretches
// their profiles: large radii at 0.5 um read up to a few percent high.
TEST_F(AccuracyTest, BendCorrectionMeasuresTheRadius) {
  SetEngineBool(VRK_PID_Fix_Rad_BendCorrAtSingleRad, true);
  std::printf("%-8s %-8s %-9s %10s %9s\n", "R um", "wedge", "pitch um", "radius mm", "error %");
  for (double pitch : {0.001, 0.0005}) {
    for (double r : {0.02, 0.05, 0.1}) {
      for (double wedge : {50.0, 70.0, 90.0, 110.0}) {
        const double radius = Radius({r, wedge, pitch});
        const double off = PercentOff(radius, r);
        std::printf("%-8.0f %-8.0f %-9.1f %10.6f %9.3f\n", r * 1000, wedge, pitch * 1000, radius, off);
        const bool withinAPercent = r >= 0.05 && wedge <= 90 && (pitch == 0.001 || r == 0.05);
        EXPECT_LT(std::fabs(off), withinAPercent ? 1 : 20) << r << " mm, " << wedge << " deg, pitch " << pitch;
      }
    }
  }
}

// With Fix_FL_TopThres 0 the top line is fitted to the land samples above the mean
// height at the centre, so on a rough land it lies above the land by part of the
// roughness and meets the flank lines that much further in: the length reads short
// by about the same amount on every land (below 1 um here).
TEST_F(AccuracyTest, ChamferLength) {
  ASSERT_EQ(Sarvel_SetParameterInt(500, 2), 0);  // chamfered edge
  ASSERT_EQ(Sarvel_SetParameterInt(31, 8), 0);
  SetEngineDouble(VRK_PID_Fix_FL_TopThres, 0);
  std::printf("%-10s %-8s %12s %9s\n", "land um", "wedge", "length mm", "error %");
  for (double land : {0.05, 0.1, 0.2}) {
    for (double wedge : {70.0, 90.0, 110.0}) {
      ASSERT_EQ(Evaluate({0, wedge, 0.001, land}), 0) << land << " mm, " << wedge << " deg";
      const TStats chamfer = vrk_RB_GetResult(15);
      ASSERT_TRUE(IsParamTrue(VRK_PID_FLRes_ResValid)) << land << " mm, " << wedge << " deg";
      std::printf("%-10.0f %-8.0f %12.6f %9.3f\n", land * 1000, wedge, chamfer.Mean, PercentOff(chamfer.Mean, land));
      EXPECT_LT(std::fabs(chamfer.Mean - land), 0.001) << land << " mm, " << wedge << " deg";
      if (land >= 0.1) {
        EXPECT_LT(std::fabs(PercentOff(chamfer.Mean, land)), 1) << land << " mm, " << wedge << " deg";
      }
    }
  }
}

TEST_F(AccuracyTest, ASymmetricEdgeHasAKFactorOfOne) {
  std::printf("%-8s %-8s %10s\n", "R um", "wedge", "K-factor");
  for (double r : {0.02, 0.05}) {
    for (double wedge : {60.0, 90.0}) {
      ASSERT_EQ(Evaluate({r, wedge}), 0);
      const double k = Mean(kKFactorResult);
      std::printf("%-8.0f %-8.0f %10.5f\n", r * 1000, wedge, k);
      EXPECT_NEAR(k, 1.0, 0.01) << r << " mm, " << wedge << " deg";
    }
  }
}

}  // namespace
