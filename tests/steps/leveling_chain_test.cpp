// Chain step 10 (steps 11 to 15) after step 1 on synthetic edges of known tilt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/engine_state.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "steps/geometry/leveling.h"
#include "support/debug_dump_sandbox.h"
#include "support/engine_state.h"
#include "support/fd3_reader.h"

namespace {

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

TImBufValid& Leveled() { return GetImageBuffer(WorkImage::LeveledHeight); }

// The generator tilts by adding the planes x tan(TiltY) and y tan(TiltX). Along X
// every slope grows by tan(TiltY), so step 11 finds -TiltY. Across the edge the
// flanks' slopes become +-tan(flank) + tan(TiltX), and step 13 levels on the mean
// of their angles.
double FlankTilt(const TEdgeShape& shape) {
  const double flank = std::tan(Radians(shape.FlankAngleLo)), tilt = std::tan(Radians(shape.TiltX));
  return (Degrees(std::atan(flank + tilt)) + Degrees(std::atan(-flank + tilt))) / 2;
}

// The edge with a roughness of 20 digits (2 um): the slope histogram then reaches
// past the flanks' slopes, as on a measured edge, instead of ending at them.
TEdgeShape RoughEdge(double tiltAboutX, double tiltAboutY) {
  TEdgeShape shape = SmallEdge(tiltAboutX, tiltAboutY);
  shape.Noise = 20;
  return shape;
}

// The highest valid digit of each column of an image between two columns.
std::vector<int32_t> ColumnTops(const TImBufValid& img, int32_t first, int32_t last) {
  std::vector<int32_t> tops;
  for (int32_t x = first; x <= last; ++x) {
    int32_t top = INT32_MIN;
    for (int32_t y = 0; y < img.SizeY; ++y) {
      if (img.Valid.Data[y * img.SizeX + x] != 0) top = std::max<int32_t>(top, img.At(x, y));
    }
    tops.push_back(top);
  }
  return tops;
}

int32_t Spread(const std::vector<int32_t>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return *high - *low;
}

using LevelingChainTest = EngineTest;

struct TiltCase {
  double aboutX, aboutY;
};

TEST_F(LevelingChainTest, KnownTiltsAreRecovered) {
  for (const TiltCase& c : {TiltCase{1, 0.5}, TiltCase{-1, -0.3}, TiltCase{0.5, 0}, TiltCase{0, 0.2}}) {
    SCOPED_TRACE(::testing::Message() << "tilt about X " << c.aboutX << ", about Y " << c.aboutY);
    RestoreEngineLoadState();
    const TEdgeShape shape = RoughEdge(c.aboutX, c.aboutY);
    LoadSourceEdge(shape);
    RunPrefilterAndLeveling();

    EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_LevelingValid));
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
    EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 15);
    EXPECT_NEAR(LevTiltAngles().y, -c.aboutY, 0.01);
    // The histogram's classes are 0.0012 of slope wide here, 0.05 degrees at the
    // flanks: the peaks, and so the tilt, are found to about that.
    EXPECT_NEAR(LevTiltAngles().x, FlankTilt(shape), 0.1);
    std::printf("tilt about X %5.2f: found %.4f, flanks' mean %.4f; about Y %5.2f: found %.4f\n", c.aboutX,
                LevTiltAngles().x, FlankTilt(shape), c.aboutY, LevTiltAngles().y);

    // The class image in leveled coordinates: the flank rising towards the ridge
    // (rows before it) is class 1, the falling one class -1.
    const TImBufValid& classes = GetImageBuffer(WorkImage::ClassImage);
    EXPECT_EQ(classes.At(150, 60), 1000);
    EXPECT_EQ(classes.At(150, 180), -1000);
  }
}

TEST_F(LevelingChainTest, LeveledHeightsAreFlatAlongTheRidge) {
  // Without roughness the ridge's top is exact up to its digits: 0.5 degrees along
  // X lift it by 13 digits over the 150 columns of the evaluation area.
  const TEdgeShape shape = SmallEdge(0, 0.5);
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skipped" : "leveled");
    RestoreEngineLoadState();
    LoadSourceEdge(shape);
    GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = skip;
    RunPrefilterAndLeveling();

    const TRoi area = LevEvalArea().Pixels;
    const int32_t spread = Spread(ColumnTops(Leveled(), area.Left + 1, area.Right - 2));
    if (skip) {
      EXPECT_GE(spread, 12);
      EXPECT_TRUE(LevCoordSystem().IsIdentity());
      EXPECT_EQ(LevCoordSystem().Origin.z, 0);
    } else {
      EXPECT_LE(spread, 2);  // the source's digits are rounded, the leveled ones again
    }
  }
}

TEST_F(LevelingChainTest, LeveledHeightsHaveTheSameDigitsOnEveryBuild) {
  // Printed, and pinned, so that the native and the Windows build are compared.
  LoadSourceEdge(RoughEdge(1, 0.5));
  RunPrefilterAndLeveling();
  const uint64_t checksum = ImageChecksum(Leveled());
  std::printf("work image 3 checksum %016llx\n", static_cast<unsigned long long>(checksum));
  EXPECT_EQ(checksum, 0x2fc97ec06a8ee413ull);
}

#ifndef _WIN32
TEST_F(LevelingChainTest, StepsDumpTheirImagesWhileTheDebugSwitchIsOn) {
  DebugDumpSandbox sandbox(true);
  LoadSourceEdge(RoughEdge(0.5, 0.5));
  RunPrefilterAndLeveling();
  for (const auto& [name, slot] : {std::pair{u"SlopeX", WorkImage::XSlope}, std::pair{u"SlopeY", WorkImage::YSlope},
                                   std::pair{u"Levelling", WorkImage::LeveledHeight}}) {
    // The valid pixels: step 14 writes -10000 into the invalid ones of the Y slope.
    const TImBufValid& img = GetImageBuffer(slot);
    const Fd3File masked = ReadFd3(sandbox.Native(std::u16string(name) + u"Valid.fd3"));
    std::vector<int16_t> expected(img.Data, img.Data + img.Count);
    for (int32_t i = 0; i < img.Count; ++i) expected[i] = img.Valid.Data[i] != 0 ? expected[i] : int16_t{0};
    EXPECT_EQ(masked.digits, expected);
    EXPECT_TRUE(std::filesystem::exists(sandbox.Native(std::u16string(name) + u".fd3")));
  }
}

TEST_F(LevelingChainTest, FailedLevelingStillDumpsTheLeveledHeights) {
  // A run of step 15 without the invalidation before it still holds the leveled
  // heights of the run before, and a failure dumps them.
  DebugDumpSandbox sandbox(true);
  LoadSourceEdge(RoughEdge(0.5, 0.5));
  RunPrefilterAndLeveling();
  const std::filesystem::path dump = sandbox.Native(u"Levelling.fd3");
  std::filesystem::remove(dump);
  LevEvalArea().Pixels.Bottom = 71;  // too low for the ridge search
  EXPECT_EQ(ErrorCodeOf([] { CalcLeveling(0); }), -77);
  EXPECT_EQ(ReadFd3(dump).digits, std::vector<int16_t>(Leveled().Data, Leveled().Data + Leveled().Count));
}
#endif

}  // namespace
