#include "steps/geometry/center_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "steps/geometry/center_line_search.h"
#include "steps/geometry/center_line_smoothing.h"
#include "steps/leveled_edge_shapes.h"
#include "support/engine_state.h"
#include "tools/edge_image/leveled_edge.h"

namespace {

using pmath::kPi;

// The apex of the (tilted) profile across the edge, as world Y.
double ApexY(const TEdgeShape& shape) { return leveled_edge::RidgeWorldY(shape) + EdgeApexOffset(shape); }

template <class T>
std::vector<T> Line(int32_t id) {
  const TTypedArray<T>& line = GetLineAs<TTypedArray<T>>(id, 0);
  return std::vector<T>(line.GetData(), line.GetData() + line.Count);
}

void SetEdgeType(int32_t type) { EngineState().FormTypeParams.CEdgeType->Value = type; }

// Everything the step writes, for comparing runs.
struct TCenterLineResult {
  std::vector<double> XRaw, YRaw, X, Y, Z;
  std::vector<bool> Valid, ZValid;
  double Share = 0;
  TdRect2D Area;

  static TCenterLineResult Read() {
    return {Line<double>(VRK_LID_CLn_CenterXRaw),
            Line<double>(VRK_LID_CLn_CenterYRaw),
            Line<double>(VRK_LID_CLn_CenterX),
            Line<double>(VRK_LID_CLn_CenterY),
            Line<double>(VRK_LID_CLn_CenterZ),
            Line<bool>(VRK_LID_CLn_CenterValid),
            Line<bool>(VRK_LID_CLn_CenterZValid),
            ParamValue<double>(VRK_PID_CLnRes_InvalRatio),
            ParamValue<TdRect2D>(VRK_PID_CLnRes_SearchArea)};
  }
  bool operator==(const TCenterLineResult&) const = default;
};

class CenterLineTest : public EngineTest {
 protected:
  static void Run() {
    CalcCenterLine(0);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_CLnRes_CenterLineValid));
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  }
  // The step's error code, with the result-valid parameter checked false (it starts
  // false, as the invalidation before every run leaves it).
  static int32_t Failure() {
    GetParamAs<bool>(VRK_PID_CLnRes_CenterLineValid).Value = false;
    const int32_t code = ErrorCodeOf([] { CalcCenterLine(0); });
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_CLnRes_CenterLineValid));
    return code;
  }
};

// ---------------------------------------------------------------------------------
// The ridge in every column

struct TRidgeCase {
  const char* Name;
  bool LevelAndCurvature;
  double TiltX, TiltY, Noise;
  bool InvalidFlanks;  // 2 % of the pixels invalid, none within 20 rows of the ridge
};

// The leveled mask with the pixels near the ridge valid again: the ridge image erodes
// every invalid pixel into a run of 21 along its row, which would take the ridge out
// of most columns of an image with scattered invalid pixels on the ridge.
void ValidateRidgeBand(const TEdgeShape& shape) {
  TValidField& mask = GetImageBuffer(WorkImage::LeveledHeight).Valid;
  const int32_t ridgeRow = static_cast<int32_t>(shape.RidgeY);
  for (int32_t y = ridgeRow - 20; y <= ridgeRow + 20; ++y) {
    for (int32_t x = 0; x < shape.SizeX; ++x) mask.Data[y * shape.SizeX + x] = 1;
  }
}

TEST_F(CenterLineTest, CenterLineLiesWithinHalfAPixelOfTheApexInEveryColumn) {
  const TRidgeCase cases[] = {
      {"plain", false, 0, 0, 0, false},
      {"tilted across the edge", false, 1.0, 0, 0, false},
      {"tilted along the edge", false, 0, 2.0, 0, false},
      {"noise", false, 0, 0, 3, false},
      {"invalid pixels", false, 0, 0, 0, true},
      {"level and curvature", true, 0, 0, 0, false},
      {"level and curvature, noise and invalid pixels", true, 0, 0.5, 3, true},
  };
  for (const TRidgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    TEdgeShape shape = RoundedLeveledEdge();
    shape.TiltX = c.TiltX;
    shape.TiltY = c.TiltY;
    shape.Noise = c.Noise;
    shape.InvalidShare = c.InvalidFlanks ? 0.02 : 0;
    leveled_edge::Load(shape, 20, 379);
    if (c.InvalidFlanks) ValidateRidgeBand(shape);
    GetParamAs<bool>(VRK_PID_Fix_CLn_SearchParFlt).Value = c.LevelAndCurvature;
    Run();

    const TCenterLineResult r = TCenterLineResult::Read();
    ASSERT_EQ(r.Y.size(), 360u);  // the columns 20 .. 379
    const double apex = ApexY(shape);
    // The curvature's masks are eroded twice along the rows from the search area's
    // edges: its first and last two columns find no ridge (and take their neighbours').
    const size_t edge = c.LevelAndCurvature ? 2 : 0;
    for (size_t i = 0; i < r.Y.size(); ++i) {
      EXPECT_EQ(r.Valid[i], i >= edge && i + edge < r.Y.size()) << "column " << 20 + i;
      EXPECT_NEAR(r.Y[i], apex, 0.5 * shape.ScaleY) << "column " << 20 + i;
      EXPECT_NEAR(r.X[i], leveled_edge::ColumnX(shape, 20.0 + i), 1e-12);
      EXPECT_TRUE(r.ZValid[i]);
    }
    EXPECT_EQ(r.Share, (360.0 - 2 * edge) / 360);
    EXPECT_LE(r.Area.Min.y, apex);
    EXPECT_GE(r.Area.Max.y, apex);
  }
}

TEST_F(CenterLineTest, HeightsAreTheLeveledImageUnderTheSmoothedLine) {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.TiltY = 2.0;  // the height changes along the line
  leveled_edge::Load(shape, 20, 379);
  Run();
  const TCenterLineResult r = TCenterLineResult::Read();
  const double slopeAlongX = std::tan(shape.TiltY * kPi / 180);
  for (size_t i = 0; i < r.Z.size(); ++i) {
    const double across = r.Y[i] - leveled_edge::RidgeWorldY(shape);
    const double expected = shape.TopZ + EdgeProfileHeight(shape, across) + r.X[i] * slopeAlongX;
    EXPECT_NEAR(r.Z[i], expected, 1.0 * shape.ScaleZ);
    EXPECT_TRUE(r.ZValid[i]);
  }
}

// The middle of a chamfer's land, found by its slope band and by its height, with
// and without the level-and-curvature switch (which the chamfer ignores). The flanks
// are symmetric: the slope band is taken after a 21-row mean, so flanks of different
// slopes move it towards the flatter one (two rows for 40 and 30 degrees).
TEST_F(CenterLineTest, ChamferLandVariantsFindTheMiddleOfTheLand) {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.Radius = 0;
  shape.Chamfer = 0.04;  // 20 rows
  shape.TopZ = 0;  // the land at height 0, as the leveling leaves it
  shape.RidgeY = 140;
  SetEdgeType(2);
  GetParamAs<double>(VRK_PID_Fix_CLn_CLFlatThres).Value = -0.5;  // um below the land
  std::vector<TCenterLineResult> results;
  for (int32_t flatMode : {0, 1}) {
    for (bool levelSwitch : {false, true}) {
      SCOPED_TRACE(testing::Message() << "flat mode " << flatMode << ", switch " << levelSwitch);
      leveled_edge::Load(shape, 20, 379);
      GetParamAs<int32_t>(VRK_PID_Fix_CLn_CLFlatMode).Value = flatMode;
      GetParamAs<bool>(VRK_PID_Fix_CLn_SearchParFlt).Value = levelSwitch;
      Run();
      results.push_back(TCenterLineResult::Read());
      for (double y : results.back().Y) EXPECT_NEAR(y, leveled_edge::RidgeWorldY(shape), 0.5 * shape.ScaleY);
    }
  }
  EXPECT_TRUE(results[0] == results[1]);
  EXPECT_TRUE(results[2] == results[3]);
  EXPECT_TRUE(GetLineArray(VRK_LID_CLn_CenterZHist, 0).Count == 0);
}

TEST_F(CenterLineTest, LevelAndCurvatureKeepsItsCumulativeHeightHistogram) {
  leveled_edge::Load(RoundedLeveledEdge(), 20, 379);
  GetParamAs<bool>(VRK_PID_Fix_CLn_SearchParFlt).Value = true;
  Run();
  const TdLBuffer& histogram = GetLineAs<TdLBuffer>(VRK_LID_CLn_CenterZHist, 0);
  ASSERT_EQ(histogram.Count, 100);
  for (int32_t k = 1; k < histogram.Count; ++k) EXPECT_GE(histogram.Get(k), histogram.Get(k - 1));
  EXPECT_NEAR(histogram.Get(99), 100.0, 1e-9);
}

// ---------------------------------------------------------------------------------
// Columns without a ridge

// The columns 0 .. 69 have no valid pixel; the ridge image's erosion (ten steps
// along the rows) takes ten more, so of the search columns 50 .. 349 the first 30
// find no ridge.
class ColumnsWithoutRidgeTest : public CenterLineTest {
 protected:
  void SetUp() override {
    CenterLineTest::SetUp();
    shape_ = RoundedLeveledEdge();
    leveled_edge::Load(shape_, 50, 349);
    TValidField& mask = GetImageBuffer(WorkImage::LeveledHeight).Valid;
    for (int32_t y = 0; y < shape_.SizeY; ++y) {
      for (int32_t x = 0; x < 70; ++x) mask.Data[y * shape_.SizeX + x] = 0;
    }
  }
  TEdgeShape shape_;
};

TEST_F(ColumnsWithoutRidgeTest, AreInvalidAndTakeTheYOfTheFirstValidColumn) {
  GetParamAs<double>(VRK_PID_Fix_CLn_SearchValidRatio).Value = 0.5;
  Run();
  const TCenterLineResult r = TCenterLineResult::Read();
  ASSERT_EQ(r.Valid.size(), 300u);
  for (size_t i = 0; i < r.Valid.size(); ++i) EXPECT_EQ(r.Valid[i], i >= 30) << i;
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(r.YRaw[i], r.YRaw[30]);
    EXPECT_NEAR(r.XRaw[i], leveled_edge::ColumnX(shape_, 50.0 + i), 1e-12);  // X still the column's
  }
  EXPECT_EQ(r.Share, 0.9);
}

TEST_F(ColumnsWithoutRidgeTest, ShareBelowTheSmallestAskedForFailsAfterItIsStored) {
  GetParamAs<double>(VRK_PID_Fix_CLn_SearchValidRatio).Value = 0.9;
  Run();
  GetParamAs<double>(VRK_PID_Fix_CLn_SearchValidRatio).Value = 0.91;
  EXPECT_EQ(Failure(), ErrorCode::AnalysisImpossible);
  EXPECT_EQ(ParamValue<double>(VRK_PID_CLnRes_InvalRatio), 0.9);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 38);
}

// The row search against a walk down each column: digits from a small range, so
// that plateaus and digits at the floor are common, on a width that is no multiple
// of eight.
TEST(CenterLineSearch, HighestRowsAreTheFirstRowsOfEachColumnsHighestDigitAboveTheFloor) {
  TImBuf img;
  img.Alloc(37, 23, 1);
  uint32_t state = 12345;
  for (int32_t i = 0; i < img.Count; ++i) {
    state = state * 1664525u + 1013904223u;
    img.Data[i] = static_cast<int16_t>(static_cast<int32_t>(state >> 28) - 9);  // -9 .. 6
  }
  for (int32_t y = 0; y < img.SizeY; ++y) img.Data[y * img.SizeX + 30] = -5;  // a column at the floor
  const TRoi area{3, 0, 36, 23};
  for (int16_t floor : {-5, 0, 5, 7}) {
    const std::vector<int32_t> rows = HighestRows(img, area, 2, 20, floor);
    ASSERT_EQ(rows.size(), 33u);
    for (int32_t c = 0; c < 33; ++c) {
      int32_t expected = -1;
      int16_t highest = floor;
      for (int32_t y = 2; y < 20; ++y) {
        if (img.At(area.Left + c, y) > highest) {
          highest = img.At(area.Left + c, y);
          expected = y;
        }
      }
      EXPECT_EQ(rows[c], expected) << "floor " << floor << ", column " << c;
    }
  }
}

// The narrowing that rescans only what changes against the one that scans every
// band whole: ridges that wander and fade, noise of a few digits (plateaus), columns
// at the floor, widths that are no multiple of eight, and bands that move out of
// the band before them.
TEST(CenterLineSearch, NarrowingFindsTheBandOfAScanOfEveryBand) {
  uint32_t state = 99;
  const auto next = [&state](int32_t range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
  };
  const int32_t sizes[][3] = {{37, 23, 40}, {64, 400, 40}, {203, 1000, 10}, {9, 50, 100}, {12, 200, 1000}};
  for (const auto& size : sizes) {
    for (int32_t repeat = 0; repeat < size[2]; ++repeat) {
      TImBuf img;
      img.Alloc(size[0], size[1], 1);
      const int32_t height = size[1];
      // Three ridges of their own height and spread, each column's ridge rows wandering
      // about them, and tall spikes in a few columns.
      int32_t rowOf[3], heightOf[3], spreadOf[3];
      for (int32_t k = 0; k < 3; ++k) {
        rowOf[k] = next(height);
        heightOf[k] = 100 + next(400);
        spreadOf[k] = 1 + next(height / 4 + 1);
      }
      const int32_t noise = 1 + next(repeat % 3 == 0 ? 2000 : 4);
      for (int32_t x = 0; x < size[0]; ++x) {
        const bool atFloor = next(10) == 0;
        const int32_t spike = next(6) == 0 ? next(height) : -1;
        int32_t centre[3];
        for (int32_t k = 0; k < 3; ++k) {
          centre[k] = std::clamp(rowOf[k] + next(2 * spreadOf[k] + 1) - spreadOf[k], 0, height - 1);
        }
        for (int32_t y = 0; y < height; ++y) {
          int32_t z = next(noise) - 100;
          for (int32_t k = 0; k < 3; ++k) {
            z += std::max(0, heightOf[k] - heightOf[k] * std::abs(y - centre[k]) / (spreadOf[k] + 5));
          }
          if (y == spike) z += 3000;
          img.Data[y * size[0] + x] = static_cast<int16_t>(atFloor ? -100 : z);
        }
      }
      const TRoi area{1, height / 10, size[0] - 1, height - height / 10};
      for (const int16_t floor : {int16_t{-100}, int16_t{50}}) {
        const TRoi fast = NarrowRidgeBand(img, area, floor), plain = NarrowRidgeBandPlain(img, area, floor);
        ASSERT_EQ(fast.Top, plain.Top) << size[0] << " x " << size[1] << " repeat " << repeat << " floor " << floor;
        ASSERT_EQ(fast.Bottom, plain.Bottom) << size[0] << " x " << size[1] << " repeat " << repeat;
      }
    }
  }
}

struct TGapCase {
  const char* Name;
  std::vector<double> Values;
  std::vector<bool> Valid;
  std::vector<double> Expected;
};

TEST(CenterLineGaps, AreFilledBetweenAndBeyondTheValidColumns) {
  const TGapCase cases[] = {
      {"between two", {1, 9, 9, 9, 5}, {true, false, false, false, true}, {1, 2, 3, 4, 5}},
      {"at the start", {9, 9, 3, 4}, {false, false, true, true}, {3, 3, 3, 4}},
      {"at the end", {2, 6, 9, 9}, {true, true, false, false}, {2, 6, 6, 6}},
      {"one valid", {9, 7, 9}, {false, true, false}, {7, 7, 7}},
      {"none valid", {9, 8, 7}, {false, false, false}, {9, 8, 7}},
      {"several gaps", {0, 9, 2, 9, 9, 8}, {true, false, true, false, false, true}, {0, 1, 2, 4, 6, 8}},
  };
  for (const TGapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<double> values = c.Values;
    const std::vector<bool> validBits = c.Valid;
    const std::unique_ptr<bool[]> valid(new bool[validBits.size()]);
    for (size_t i = 0; i < validBits.size(); ++i) valid[i] = validBits[i];
    InterpolateGaps(values, std::span<const bool>(valid.get(), validBits.size()));
    EXPECT_EQ(values, c.Expected);
  }
}

// ---------------------------------------------------------------------------------
// Smoothing of the line

TEST(CenterLineSmoothing, PaddingFollowsTheLowPassSetting) {
  const int32_t expected[] = {0, 0, 0, 0, 60, 75, 70, 45};  // p = -3 .. 4
  for (int32_t p = kLowPassMin; p <= kLowPassMax; ++p) EXPECT_EQ(LowPassPadding(p), expected[p + 3]) << p;
}

TEST(CenterLineSmoothing, SettingsAndLengthsTheMathematicsLibraryCannotTakeAreRefused) {
  const struct {
    int32_t LowPass;
    int64_t Samples;
    int32_t Code;
  } cases[] = {
      {-4, 100, ErrorCode::UnusableValue}, {5, 100, ErrorCode::UnusableValue},
      {1, 32767 - 120, 0},                 {1, 32767 - 119, ErrorCode::UnusableValue},
      {4, 32767 - 90, 0},                  {4, 32767 - 89, ErrorCode::UnusableValue},
      {-3, 32767, 0},                      {-3, 32768, ErrorCode::UnusableValue},
      {0, 1000000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorCodeOf([&] { CheckLowPass(c.LowPass, c.Samples); }), c.Code) << c.LowPass << " " << c.Samples;
  }
}

std::vector<double> Smoothed(std::vector<double> y, int32_t lowPass) {
  SmoothCenterLineY(y, lowPass);
  return y;
}

TEST(CenterLineSmoothing, ConstantLineStaysForEverySetting) {
  for (int32_t p = kLowPassMin; p <= kLowPassMax; ++p) {
    const std::vector<double> y(200, 0.25);
    for (double v : Smoothed(y, p)) EXPECT_NEAR(v, 0.25, 1e-6) << p;
  }
}

TEST(CenterLineSmoothing, PolynomialDegreeFollowsTheSetting) {
  std::vector<double> cubic(101);
  for (size_t i = 0; i < cubic.size(); ++i) {
    const double t = (static_cast<double>(i) - 50) / 50;
    cubic[i] = 0.01 * t * t * t;
  }
  const std::vector<double> quadratic1 = Smoothed(cubic, -1), quadratic2 = Smoothed(cubic, -2);
  EXPECT_EQ(quadratic1, quadratic2);
  const std::vector<double> third = Smoothed(cubic, -3);
  double worstCubic = 0, worstQuadratic = 0;
  for (size_t i = 5; i + 5 < cubic.size(); ++i) {
    worstCubic = std::max(worstCubic, std::fabs(third[i] - cubic[i]));
    worstQuadratic = std::max(worstQuadratic, std::fabs(quadratic1[i] - cubic[i]));
  }
  EXPECT_LT(worstCubic, 2e-4);
  EXPECT_GT(worstQuadratic, 1e-3);  // a parabola cannot follow the cubic's ends
}

// The Fourier filter keeps the long waves: the larger p, the narrower its pass band,
// so a ripple of 40 cycles over the line shrinks more.
TEST(CenterLineSmoothing, FourierFilterTakesMoreRippleForLargerSettings) {
  std::vector<double> y(400);
  for (size_t i = 0; i < y.size(); ++i) y[i] = 0.001 * std::sin(2 * kPi * 40 * static_cast<double>(i) / 400);
  double previous = 0.001;
  for (int32_t p = 1; p <= kLowPassMax; ++p) {
    const std::vector<double> smoothed = Smoothed(y, p);
    double amplitude = 0;
    for (size_t i = 100; i < 300; ++i) amplitude = std::max(amplitude, std::fabs(smoothed[i]));
    EXPECT_LT(amplitude, previous) << p;
    previous = amplitude;
  }
}

// ---------------------------------------------------------------------------------
// Re-runs and failures

TEST_F(CenterLineTest, RunAgainGivesTheSameLine) {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.Noise = 3;
  shape.InvalidShare = 0.02;
  leveled_edge::Load(shape);
  Run();
  const TCenterLineResult first = TCenterLineResult::Read();
  Run();
  EXPECT_TRUE(TCenterLineResult::Read() == first);
}

struct TFailureCase {
  const char* Name;
  std::function<void()> Arrange;
  int32_t Code;
  int32_t State;
};

TEST_F(CenterLineTest, FailureCodes) {
  const TFailureCase cases[] = {
      {"no leveled heights", [] { GetImageBuffer(WorkImage::LeveledHeight).Reset(); }, ErrorCode::InputImageEmpty, 3},
      {"no class image", [] { GetImageBuffer(WorkImage::ClassImage).Reset(); }, ErrorCode::InputImageEmpty, 5},
      {"leveling not valid", [] { GetParamAs<bool>(VRK_PID_LevRes_LevelingValid).Value = false; },
       ErrorCode::TooFewValues, 10},
      {"five columns",
       [] {
         GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value =
             ParamValue<double>(VRK_PID_LevRes_LeftBorderLev) + 4 * 0.002;
       },
       ErrorCode::AnalysisImpossible, 38},
      {"low pass outside -3 .. 4", [] { GetParamAs<int32_t>(VRK_PID_Fix_CLn_PCLowPass).Value = 5; },
       ErrorCode::UnusableValue, 38},
      {"leveled heights without mask", [] { GetImageBuffer(WorkImage::LeveledHeight).FreeValid(); },
       ErrorCode::NoData, 38},
      {"chamfer without mask",
       [] {
         SetEdgeType(2);
         GetImageBuffer(WorkImage::LeveledHeight).FreeValid();
       },
       ErrorCode::NoData, 38},
      {"curvature over fewer than 125 rows",
       [] {
         TEdgeShape shape = RoundedLeveledEdge();
         shape.SizeY = 120;
         shape.RidgeY = 60;
         leveled_edge::Load(shape);
         GetParamAs<bool>(VRK_PID_Fix_CLn_SearchParFlt).Value = true;
       },
       ErrorCode::ImageOperation, 38},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    leveled_edge::Load(RoundedLeveledEdge());
    c.Arrange();
    EXPECT_EQ(Failure(), c.Code);
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), c.State);
  }
}

}  // namespace
