#include "steps/geometry/leveling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "support/engine_state.h"

namespace {

// The pre-processed heights: a roof of 121 x 120 pixels of 0.01 with 0.0001 per
// digit, 10000 on row 60 and 100 less per row away from it (a slope of 1). The
// centred origin puts column 60 at X 0 and row 60 at Y +0.005, half a pixel.
constexpr int32_t kSizeX = 121, kSizeY = 120;
constexpr int32_t kRidgeRow = 60;
int32_t Roof(int32_t y) { return 10000 - 100 * std::abs(y - kRidgeRow); }

// The band's 71-row mean of the roof on the ridge row, truncated:
// (71 x 10000 - 100 x 2 x (1 + ... + 35)) / 71 = 584000 / 71 = 8225.35.
constexpr int32_t kSmoothedRidge = 8225;

// Class rows of the class image: classes 2, 1, 0, -1, -2 in bands of 24 rows.
int16_t ClassOfRow(int32_t y) { return static_cast<int16_t>((2 - y / 24) * 1000); }

TImBufValid& Image(int32_t slot) { return GetImageBuffer(slot); }
TImBufValid& Leveled() { return Image(WorkImage::LeveledHeight); }
TImBufValid& Classes() { return Image(WorkImage::ClassImage); }
int32_t State() { return GetFunctionState(FunctionGroup::Geometry); }

void SetUsedPeaks(const TUsedPeaks& used) {
  TIntAr& line = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  line.SetSize(SurfaceSlot::Count);
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) line.Set(slot, used[slot]);
}

// The state steps 1 to 13 leave for the roof: the whole image as the evaluation
// area, the borders at its first and last column, every surface with a peak.
void LoadRoof() {
  FillTestImage(Image(WorkImage::Prefiltered), kSizeX, kSizeY, [](int32_t, int32_t y) {
    return static_cast<int16_t>(Roof(y));
  }, 0.01, 0.01, 0.0001);
  GetParamAs<double>(VRK_PID_PreRes_LeftBorder).Value = -0.6;
  GetParamAs<double>(VRK_PID_PreRes_RightBorder).Value = 0.6;
  LevEvalArea().Pixels = TRoi{0, 0, kSizeX, kSizeY};
  GetParamAs<bool>(VRK_PID_LevRes_AnalyseHistValid).Value = true;
  SetUsedPeaks({100, 300, 500, 700, 900});
}

// Class image of the roof's size: the class rows, with mask, Z scale 0.001.
void LoadClasses() {
  FillTestImage(Classes(), kSizeX, kSizeY, [](int32_t, int32_t y) { return ClassOfRow(y); }, 0.01, 0.01, 0.001);
}

// Skipped leveling that still levels, by fixed angles (both of the given tilt).
void FixAngles(double tilt) {
  GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = true;
  GetParamAs<bool>(VRK_PID_Lev_isFixedLevelingX).Value = true;
  GetParamAs<bool>(VRK_PID_Lev_isFixedLevelingY).Value = true;
  LevTiltAngles() = TdPoint3D(tilt, tilt, 0);
}

void SkipLeveling() { GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = true; }

std::vector<int16_t> Digits(const TImBuf& img) { return {img.Data, img.Data + img.Count}; }
std::vector<uint8_t> Mask(const TImBufValid& img) { return {img.Valid.Data, img.Valid.Data + img.Valid.Count}; }

using LevelingTest = EngineTest;

TEST_F(LevelingTest, SkippedLevelingCopiesTheHeightsGapFilledAndMedianFiltered) {
  LoadRoof();
  SkipLeveling();
  Image(WorkImage::Prefiltered).Valid.Data[30 * kSizeX + 40] = 0;  // a gap of one pixel
  CalcLeveling(0);

  EXPECT_TRUE(LevCoordSystem().IsIdentity());
  EXPECT_EQ(LevCoordSystem().Origin.x, 0);
  EXPECT_EQ(ParamValue<double>(VRK_PID_LevRes_LeftBorderLev), -0.6);
  EXPECT_EQ(ParamValue<double>(VRK_PID_LevRes_RightBorderLev), 0.6);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_LevelingValid));
  EXPECT_EQ(State(), 0);
  // The median leaves the roof's straight parts and lowers its top row to its
  // neighbours' 9900; the gap is filled.
  for (int32_t y = 1; y < kSizeY - 1; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Leveled().At(40, y), y == kRidgeRow ? 9900 : Roof(y));
  }
  EXPECT_EQ(Leveled().Valid.Data[30 * kSizeX + 40], 1);
  EXPECT_EQ(Image(WorkImage::Intermediate1).Valid.Data[30 * kSizeX + 40], 0);  // before filling
}

// With the tilt angles 0 and the origin on the ridge at (-0.01, 0.005, 0.8225), a
// source pixel (c, r) lands on (c + 1, r - 0.5): pixel (c + 1, r) of the result is
// the mean of rows r and r + 1 of column c, less the origin's 8225 digits.
int32_t ShiftedRoof(int32_t y) { return (Roof(y) + Roof(y + 1)) / 2 - kSmoothedRidge; }

TEST_F(LevelingTest, ActiveLevelingPutsTheOriginOnTheRidgeAndMovesTheImageByItAlsoWithoutTilt) {
  LoadRoof();
  FixAngles(0);
  CalcLeveling(0);

  // The first pixel in scan order holding the smoothed ridge's highest digit: the
  // row of the ridge in the left one of the two middle columns 59 and 60.
  const TdCS3D& cs = LevCoordSystem();
  EXPECT_NEAR(cs.Origin.x, -0.01, 1e-15);
  EXPECT_NEAR(cs.Origin.y, 0.005, 1e-15);
  EXPECT_DOUBLE_EQ(cs.Origin.z, kSmoothedRidge * 0.0001);
  EXPECT_TRUE(cs.IsIdentity());  // the system itself keeps the identity rotation
  // The borders: the tops of the first and last column (outside the smoothed band)
  // in leveled X.
  EXPECT_NEAR(ParamValue<double>(VRK_PID_LevRes_LeftBorderLev), -0.6 + 0.01, 1e-15);
  EXPECT_NEAR(ParamValue<double>(VRK_PID_LevRes_RightBorderLev), 0.6 + 0.01, 1e-15);
  // The median keeps this image: its columns are constant, and down a column it
  // rises straight to a flat top of two rows.
  for (int32_t y = 1; y < kSizeY - 1; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Leveled().At(30, y), ShiftedRoof(y));
  }
  EXPECT_EQ(Leveled().Valid.Data[5 * kSizeX + 0], 0);  // nothing lands in column 0
  EXPECT_EQ(Leveled().Valid.Data[5 * kSizeX + 1], 1);
}

TEST_F(LevelingTest, ZeroTiltLevelsLikeATinyTilt) {
  std::vector<int16_t> digits[2];
  std::vector<uint8_t> masks[2];
  const double tilts[] = {0, 1e-9};
  for (int32_t i = 0; i < 2; ++i) {
    RestoreEngineLoadState();
    LoadRoof();
    FixAngles(tilts[i]);
    CalcLeveling(0);
    digits[i] = Digits(Leveled());
    masks[i] = Mask(Leveled());
  }
  EXPECT_EQ(digits[0], digits[1]);
  EXPECT_EQ(masks[0], masks[1]);
}

TEST_F(LevelingTest, ClassesAreResampledAndSnappedOntoTheClassesWithAPeak) {
  struct Expected {
    int32_t row;
    int16_t digit;
    bool valid;
  };
  // The same shift as the heights: row r of column 8 is the mean of rows r and r + 1
  // of column 7, rounded by truncating mean + 0.5. Means within a digit of a class
  // snap onto it (-2000 comes back as -1999); the means between two classes match
  // none. The last row receives only its own source row.
  const Expected rows[] = {
      {0, 2000, true},   {22, 2000, true},   {23, 1500, false}, {24, 1000, true},  {47, 500, false},
      {48, 0, true},     {71, -499, false},  {72, -1000, true}, {95, -1499, false}, {96, -2000, true},
      {119, -2000, true},
  };
  LoadRoof();
  LoadClasses();
  FixAngles(0);
  CalcLeveling(0);
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(Classes().At(8, e.row), e.digit);
    EXPECT_EQ(Classes().Valid.Data[e.row * kSizeX + 8], e.valid ? 1 : 0);
  }
  // Nothing lands in column 0: -10000, not filled at the image's edge.
  EXPECT_EQ(Classes().At(0, 50), -10000);
  EXPECT_EQ(Classes().Valid.Data[50 * kSizeX], 0);

  // A surface without a peak keeps no pixel.
  RestoreEngineLoadState();
  LoadRoof();
  LoadClasses();
  SetUsedPeaks({100, 300, 500, 700, kSlotDerived});
  FixAngles(0);
  CalcLeveling(0);
  EXPECT_EQ(Classes().At(8, 100), -1999);
  EXPECT_EQ(Classes().Valid.Data[100 * kSizeX + 8], 0);
}

TEST_F(LevelingTest, SecondImageIsResampledOverTheHeights) {
  LoadRoof();
  FillTestImage(Image(WorkImage::SourceSecond), kSizeX, kSizeY, [](int32_t x, int32_t y) {
    return static_cast<int16_t>(100 * x + y);
  }, 0.01, 0.01, 0.0001);
  FixAngles(0);
  CalcLeveling(0);

  // trunc((100 x 7 + 30 + 100 x 7 + 31) / 2 + 0.5) = 731.
  const TImBufValid& second = Image(WorkImage::LeveledSecond);
  EXPECT_EQ(second.At(8, 30), 731);
  EXPECT_EQ(second.Valid.Data[30 * kSizeX + 8], 1);
  EXPECT_EQ(second.Valid.Data[30 * kSizeX], 0);
}

TEST_F(LevelingTest, ChamferedEdgeLevelsOnTheMiddleOfItsFlatLand) {
  LoadRoof();
  LoadClasses();
  EngineState().FormTypeParams.CEdgeType->Value = 2;
  FixAngles(0);
  CalcLeveling(0);

  // Class 0 holds rows 48 ... 71: mean row 59.5, truncated to 59 (Y -0.005), in
  // column (0 + 121) / 2 = 60 (X 0); their mean height digit is
  // (24 x 10000 - 100 x (78 + 66)) / 24 = 9400.
  const TdCS3D& cs = LevCoordSystem();
  EXPECT_NEAR(cs.Origin.x, 0, 1e-15);
  EXPECT_NEAR(cs.Origin.y, -0.005, 1e-15);
  EXPECT_DOUBLE_EQ(cs.Origin.z, 0.94);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_LevelingValid));
}

TEST_F(LevelingTest, RunWithoutClassImageNeedsNoneExceptForAChamferedEdge) {
  for (const int32_t edgeType : {0, 2}) {
    SCOPED_TRACE(edgeType);
    RestoreEngineLoadState();
    LoadRoof();
    EngineState().FormTypeParams.CEdgeType->Value = edgeType;
    EXPECT_EQ(ErrorCodeOf([] { CalcLeveling(0); }), edgeType == 2 ? -116 : 0);
    EXPECT_FALSE(Classes().HasData());
    EXPECT_EQ(ParamValue<bool>(VRK_PID_LevRes_LevelingValid), edgeType != 2);
  }
}

struct FailureCase {
  const char* what;
  std::function<void()> arrange;
  int32_t code;
};

// Marks pixels of a column of the heights invalid, keeping `keep` rows valid.
void KeepRowsOfColumn(int32_t x, int32_t keep) {
  for (int32_t y = keep; y < kSizeY; ++y) Image(WorkImage::Prefiltered).Valid.Data[y * kSizeX + x] = 0;
}

TEST_F(LevelingTest, FailuresStopAtTheRunningCodeWithoutAResult) {
  const auto chamfered = [] {
    LoadClasses();
    EngineState().FormTypeParams.CEdgeType->Value = 2;
  };
  const FailureCase cases[] = {
      {"chamfered edge, class image without mask", [&] { chamfered(); Classes().FreeValid(); }, -116},
      {"chamfered edge without flat land in the area", [&] { chamfered(); LevEvalArea().Pixels.Bottom = 40; }, -104},
      {"19 valid pixels in the middle columns", [] { KeepRowsOfColumn(59, 10); KeepRowsOfColumn(60, 9); }, -77},
      {"9 valid pixels in the first column", [] { KeepRowsOfColumn(0, 9); }, -77},
      {"9 valid pixels in the last column", [] { KeepRowsOfColumn(kSizeX - 1, 9); }, -77},
      // The ridge search and the band are clipped to the image; the band then
      // cannot hold the 51-column window.
      {"area at the image's edge: band of 50 columns", [] { LevEvalArea().Pixels.Right = 40; }, -77},
      {"area of column 0 alone", [] { LevEvalArea().Pixels.Right = 1; }, -77},
      {"area of 71 rows", [] { LevEvalArea().Pixels.Bottom = 71; }, -77},
      {"user break", [] { ModuleFlags().UserBreak = true; }, -3},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadRoof();
    c.arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcLeveling(0); }), c.code);
    EXPECT_EQ(State(), 37);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_LevelingValid));
  }
}

}  // namespace
