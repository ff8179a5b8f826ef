#include "steps/geometry/y_slope_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "support/engine_state.h"

namespace {

TImBufValid& Pre() { return GetImageBuffer(WorkImage::Prefiltered); }
TImBufValid& SlopeY() { return GetImageBuffer(WorkImage::YSlope); }
const TdLBuffer& Histogram() { return GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHist, 0); }
const TdLBuffer& Smoothed() { return GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHistFlt, 0); }
const TIntAr& Peaks() { return GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistPeaks, 0); }
const TIntAr& Valleys() { return GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistValleys, 0); }
int32_t ParamInt(int32_t id) { return ParamValue<int32_t>(id); }

// Work image 4 of the digits with 0.01 x 0.01 pixels and 0.0001 per digit, step 11
// valid, the evaluation area the whole image.
void LoadPrefiltered(int32_t sizeX, int32_t sizeY, const TDigitOf& digit) {
  FillTestImage(Pre(), sizeX, sizeY, digit, 0.01, 0.01, 0.0001);
  GetParamAs<bool>(VRK_PID_LevRes_DeterminXSlopeValid).Value = true;
  LevEvalArea().Pixels = TRoi{0, 0, sizeX, sizeY};
}

// The synthetic edge through steps 1 and 11.
void LoadEdgeThroughStep11(double noise = 20) {
  TEdgeShape shape = SmallEdge();
  shape.Noise = noise;
  LoadSourceEdge(shape);
  vrk_CE_RunFunction(1, 0);
  vrk_CE_RunFunction(11, 0);
}

using YSlopeHistogramTest = EngineTest;

struct FilterXCase {
  int32_t filterX;
  int16_t even, odd, first;  // slope digits of an even column, an odd one, column 0
};

TEST_F(YSlopeHistogramTest, SlopeImageIsTheYSlopeSmoothedAcrossColumnsOnRequest) {
  // Even columns rise by 2 digits per row, odd ones by 4: Y slopes of
  // (2 x 2 x 0.0001) / (2 x 0.01) / 0.001 = 20 and 40 thousandths. The 21-row and
  // 5-row means keep a linear column as it is away from the image's top and bottom.
  const FilterXCase cases[] = {
      {1, 20, 40, 20},
      {2, 20, 40, 20},  // the mean filter takes no window below 3
      {3, (40 + 20 + 40) / 3, (20 + 40 + 20) / 3, (20 + 20 + 40) / 3},  // the edge repeated
      {4, (20 + 40 + 20 + 40 + 20) / 5, (40 + 20 + 40 + 20 + 40) / 5, (20 + 20 + 20 + 40 + 20) / 5},  // made 5
  };
  for (const FilterXCase& c : cases) {
    SCOPED_TRACE(c.filterX);
    LoadPrefiltered(10, 60, [](int32_t x, int32_t y) { return static_cast<int16_t>((x % 2 == 0 ? 2 : 4) * y); });
    Pre().Valid.Data[30 * 10 + 5] = 0;
    BuildYSlopeImage(Pre(), SlopeY(), c.filterX);

    EXPECT_EQ(SlopeY().ScaleZ, 0.001);
    EXPECT_EQ(SlopeY().At(4, 20), c.even);
    EXPECT_EQ(SlopeY().At(7, 20), c.odd);
    EXPECT_EQ(SlopeY().At(0, 20), c.first);
    // No slope at the first and last row, nor at an invalid pixel and its neighbours
    // above and below.
    const auto valid = [](int32_t x, int32_t y) { return SlopeY().Valid.Data[y * 10 + x] != 0; };
    EXPECT_FALSE(valid(3, 0));
    EXPECT_FALSE(valid(3, 59));
    EXPECT_FALSE(valid(5, 29));
    EXPECT_FALSE(valid(5, 31));
    EXPECT_TRUE(valid(4, 30));
    EXPECT_TRUE(valid(5, 28));
  }
}

struct WindowCase {
  int32_t filter;
  int32_t code;
};

TEST_F(YSlopeHistogramTest, SmoothingWindowOutside3To255IsRefusedNotWidened) {
  TdLBuffer hist;
  hist.SetSize(40);
  for (int32_t i = 0; i < 40; ++i) hist.Set(i, i % 5 == 0 ? 5.0 : 0.0);
  hist.SetOffsetX(-0.2);
  hist.SetScaleX(0.01);
  const WindowCase cases[] = {
      {0, -100}, {-1, -100}, {26, -100}, {std::numeric_limits<int32_t>::max(), -100}, {1, 0}, {25, 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.filter);
    TdLBuffer smoothed;
    EXPECT_EQ(ErrorCodeOf([&] { SmoothHistogram(hist, smoothed, c.filter); }), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(smoothed.Count, 40);
    EXPECT_EQ(smoothed.OffsetX, -0.2);
    EXPECT_EQ(smoothed.ScaleX, 0.01);
  }
  // Window 10 (made 11, 5 classes either side): sample 0 is the mean of samples
  // 0 ... 5, which hold 5 at 0 and 5.
  TdLBuffer smoothed;
  SmoothHistogram(hist, smoothed, 1);
  EXPECT_DOUBLE_EQ(smoothed.Get(0), 10.0 / 6);
  EXPECT_EQ(hist.Get(0), 5.0);
}

struct DeadBandCase {
  const char* what;
  double offset, deadBand;
  int32_t code;
  int32_t zero, lo, hi;
};

TEST_F(YSlopeHistogramTest, DeadBandMustStayFiveClassesClearOfEachEnd) {
  // 1000 classes of 0.001: the zero class is -offset / 0.001.
  const DeadBandCase cases[] = {
      {"ends at class 5", -0.3, 0.295, 0, 300, 5, 595},
      {"reaches class 4", -0.3, 0.296, -77, 0, 0, 0},
      {"ends at class 994", -0.7, 0.294, 0, 700, 406, 994},
      {"reaches class 995", -0.7, 0.295, -77, 0, 0, 0},
      {"no width", -0.5, 0, 0, 500, 500, 500},
      {"negative width", -0.5, -0.01, -77, 0, 0, 0},
      {"width not a number", -0.5, std::numeric_limits<double>::quiet_NaN(), -77, 0, 0, 0},
      {"zero slope outside the histogram", 0.1, 0.01, -77, 0, 0, 0},
  };
  for (const DeadBandCase& c : cases) {
    SCOPED_TRACE(c.what);
    TdLBuffer smoothed;
    smoothed.SetSize(kSlopeClasses);
    smoothed.SetOffsetX(c.offset);
    smoothed.SetScaleX(0.001);
    TZeroClass zero{};
    EXPECT_EQ(ErrorCodeOf([&] { zero = FindZeroClass(smoothed, c.deadBand); }), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(zero.Zero, c.zero);
    EXPECT_EQ(zero.Lo, c.lo);
    EXPECT_EQ(zero.Hi, c.hi);
  }
}

// The class nearest to a slope on the smoothed histogram's axis.
double ClassOf(double slope) { return (slope - Smoothed().OffsetX) / Smoothed().ScaleX; }

TEST_F(YSlopeHistogramTest, HistogramOfAnEdgeShowsBothFlanksAroundTheZeroClass) {
  LoadEdgeThroughStep11();
  vrk_CE_RunFunction(12, 0);

  EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_DeterminHistValid));
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  const TdLBuffer& hist = Histogram();
  ASSERT_EQ(hist.Count, kSlopeClasses);
  EXPECT_NEAR(std::accumulate(hist.GetData(), hist.GetData() + hist.Count, 0.0), 100, 1e-9);
  EXPECT_EQ(Smoothed().OffsetX, hist.OffsetX);
  EXPECT_EQ(Smoothed().ScaleX, hist.ScaleX);

  const int32_t zero = ParamInt(VRK_PID_LevRes_SlopeYHistZeroID);
  const int32_t band = static_cast<int32_t>(std::lround(0.05 / hist.ScaleX));  // the default dead band
  EXPECT_NEAR(zero, ClassOf(0), 0.5);
  EXPECT_EQ(ParamInt(VRK_PID_LevRes_SlopeYHistDBLoID), zero - band);
  EXPECT_EQ(ParamInt(VRK_PID_LevRes_SlopeYHistDBHiID), zero + band);

  // The flanks fall and rise at 30 degrees: a peak within 3 % of each flank slope.
  const double flank = std::tan(30 * std::acos(-1.0) / 180);
  const auto hasPeakNear = [](double slope) {
    for (int32_t i = 0; i < Peaks().Count; ++i) {
      if (std::fabs(Peaks().Get(i) - ClassOf(slope)) * Smoothed().ScaleX < 0.03 * std::fabs(slope)) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasPeakNear(flank));
  EXPECT_TRUE(hasPeakNear(-flank));
  EXPECT_EQ(Valleys().Count, Peaks().Count + 1);
}

TEST_F(YSlopeHistogramTest, SlopeLimitBoundsTheHistogram) {
  for (const double limit : {0.0, 0.3}) {
    SCOPED_TRACE(limit);
    RestoreEngineLoadState();
    LoadEdgeThroughStep11();
    GetParamAs<double>(VRK_PID_Fix_Lev_YSlopeLimit).Value = limit;
    vrk_CE_RunFunction(12, 0);

    // The classes' centres run from the smallest slope counted to the largest.
    const TdLBuffer& hist = Histogram();
    const double lowest = hist.OffsetX - hist.ScaleX / 2;
    const double highest = lowest + (kSlopeClasses - 1) * hist.ScaleX;
    if (limit > 0) {
      EXPECT_GE(lowest, -limit);
      EXPECT_LE(highest, limit);
    } else {
      EXPECT_LT(lowest, -0.5);  // the flanks at -0.577 and 0.577
      EXPECT_GT(highest, 0.5);
    }
  }
}

struct ThresholdCase {
  int32_t edgeType;
  double normal, flat;  // peak thresholds, tenths of a percent
  bool valleys;         // a threshold above 0 reports the valleys
};

TEST_F(YSlopeHistogramTest, ChamferedEdgeUsesTheFlatLandPeakThreshold) {
  const ThresholdCase cases[] = {
      {0, 0, 5, false},
      {0, 5, 0, true},
      {2, 0, 5, true},
      {2, 5, 0, false},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "edge type " << c.edgeType << ", " << c.normal << " / " << c.flat);
    RestoreEngineLoadState();
    LoadEdgeThroughStep11();
    EngineState().FormTypeParams.CEdgeType->Value = c.edgeType;
    GetParamAs<double>(VRK_PID_Fix_Lev_HistPeakThres).Value = c.normal;
    GetParamAs<double>(VRK_PID_Fix_Lev_HistPeakThresFlat).Value = c.flat;
    vrk_CE_RunFunction(12, 0);

    EXPECT_GT(Peaks().Count, 0);
    EXPECT_EQ(Valleys().Count > 0, c.valleys);
  }
}

struct FailureCase {
  const char* what;
  std::function<void()> arrange;
  int32_t code;
};

// A flat image: one slope everywhere.
int16_t Flat(int32_t, int32_t) { return 7; }

TEST_F(YSlopeHistogramTest, FailuresStopAtTheRunningCodeWithoutAResult) {
  const FailureCase cases[] = {
      {"dead band into the first classes", [] { GetParamAs<double>(VRK_PID_Fix_Lev_YSlopeDeadBand).Value = 1; }, -77},
      {"smoothing setting 0", [] { GetParamAs<int32_t>(VRK_PID_Fix_Lev_YSlopeFilter).Value = 0; }, -100},
      {"one slope everywhere", [] { LoadPrefiltered(20, 60, Flat); }, -104},
      {"empty area under the slope limit", [] { LevEvalArea().Pixels = TRoi{5, 0, 5, 60}; }, -118},
      {"fewer rows than the height window", [] { LoadPrefiltered(20, 21, Flat); }, -53},
      {"user break", [] { ModuleFlags().UserBreak = true; }, -3},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadPrefiltered(20, 60, [](int32_t, int32_t y) { return static_cast<int16_t>(y * y); });
    c.arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcDeterminHist(0); }), c.code);
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 34);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_DeterminHistValid));
  }
}

}  // namespace
