#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/radius_table_ops.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "imaging/profile_filters.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/radius.h"
#include "steps/evaluation/radius_run.h"
#include "support/engine_state.h"

namespace {

using pmath::kPi;
constexpr int32_t kLines = 3;
// On exact samples of a circle the algebraic fit is exact; what is left is rounding
// in its normal equations.
constexpr double kExactShare = 1e-9;

enum class Length { Fixed, FullIteration, InnerSearch, OuterSearch };

TCutProfile Ridge(double radius, double angleLo, double angleHi, double heightOffset = 0) {
  TCutProfile profile;
  profile.Shape.Radius = radius;
  profile.Shape.FlankAngleLo = angleLo;
  profile.Shape.FlankAngleHi = angleHi;
  profile.HeightOffset = heightOffset;
  return profile;
}

void SetLengthMode(Length mode, double fitLength = 0.01) {
  GetParamAs<bool>(VRK_PID_Rad_isFixedLength).Value = mode == Length::Fixed;
  GetParamAs<double>(VRK_PID_Rad_FitLength).Value = fitLength;
  GetParamAs<bool>(VRK_PID_Rad_isFullIteration).Value = mode == Length::FullIteration;
  GetParamAs<bool>(VRK_PID_Rad_isOuterSearch).Value = mode == Length::OuterSearch;
}

template <class Array>
Array& Line(int32_t id, int32_t sub = 0) {
  return GetLineAs<Array>(id, sub);
}

double RadiusOf(int32_t set, int32_t line) { return Line<TDoubleAr>(VRK_LID_RC_Radius, set).Get(line); }
TdPoint2D CenterOf(int32_t set, int32_t line) { return Line<TdPoint2DAr>(VRK_LID_RC_Center, set).Get(line); }
bool Rated(int32_t line, int32_t criterion) { return IsLineRated(line, criterion, RatedMode::Own); }

class RadiusTest : public EngineTest {
 protected:
  void Load(const std::vector<TCutProfile>& profiles) { LoadCenteredCutLines(grid_, profiles); }
  void Load(const TCutProfile& profile) { Load(std::vector<TCutProfile>(kLines, profile)); }
  double Step() const { return grid_.Step; }

  TCutGrid grid_;
};

// Rounded edges of several radii and flank angles, sampled exactly: every length mode
// ends on a window whose samples off the rounding the robust fit trims, so the fit
// is exact. Heights 30 mm above the apex (as with the leveling skipped) change nothing.
TEST_F(RadiusTest, MeasuresTheRadiusOfRoundedEdges) {
  struct TCase {
    const char* name;
    TCutProfile profile;
    Length mode;
  };
  const TCase cases[] = {
      {"fixed, 20 um, 40/40", Ridge(0.02, 40, 40), Length::Fixed},
      {"fixed, 50 um, 30/45, far from zero", Ridge(0.05, 30, 45, 30), Length::Fixed},
      {"full iteration, 20 um, 55/55", Ridge(0.02, 55, 55), Length::FullIteration},
      {"full iteration, 50 um, 55/60, far from zero", Ridge(0.05, 55, 60, 30), Length::FullIteration},
      {"inner search, 5 um, 55/55", Ridge(0.005, 55, 55), Length::InnerSearch},
      {"inner search, 50 um, 60/50", Ridge(0.05, 60, 50), Length::InnerSearch},
      {"outer search, 20 um, 50/55, 3 mm up", Ridge(0.02, 50, 55, 3), Length::OuterSearch},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreEngineLoadState();
    Load(c.profile);
    SetLengthMode(c.mode);
    ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
    const double radius = c.profile.Shape.Radius;
    const TRounding rounding = RoundingOf(c.profile, 0);
    for (int32_t k = 0; k < kLines; ++k) {
      EXPECT_NEAR(RadiusOf(0, k), radius, kExactShare * radius);
      EXPECT_NEAR(CenterOf(0, k).x, rounding.CenterX, kExactShare * radius);
      EXPECT_NEAR(CenterOf(0, k).y, rounding.CenterZ, kExactShare * radius);
      EXPECT_TRUE(Rated(k, 1));
      // No correction: the ball-filtered line is the cut line.
      const TdLBuffer& cut = Line<TdLBuffer>(VRK_LID_Cut_Lines, k);
      const TDoubleAr& ball = Line<TDoubleAr>(VRK_LID_RC_BallFlt, k);
      ASSERT_EQ(ball.Count, grid_.Samples);
      for (int32_t j = 0; j < grid_.Samples; j += 97) EXPECT_EQ(ball.Get(j), cut.Get(j));
    }
    const TStats& slot = GetResultSlot(1);
    EXPECT_EQ(slot.Count, kLines);
    EXPECT_NEAR(slot.Mean, radius, kExactShare * radius);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_RadRes_ResValid));
    EXPECT_EQ(GetFunctionState(FunctionGroup::Radius), 0);
    // One set without bend correction: the top-region lines keep their initial values.
    EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets), 0);
    EXPECT_EQ(GetResultSlot(33).Count, 0);
    for (int32_t s = 0; s < 2; ++s) {
      EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedLoFlank).Get(s), -1);
      EXPECT_EQ(Line<TDoubleAr>(VRK_LID_RC_TRXScaleLo).Get(s), 1.0);
      EXPECT_FALSE(Line<TBoolAr>(VRK_LID_RC_TRXScaleValid).Get(s));
      EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRCenterID, s).Get(0), -1);
      EXPECT_FALSE(Line<TBoolAr>(VRK_LID_RC_TRCenterIDValid, s).Get(0));
    }
    EXPECT_EQ(RadiusOf(1, 0), 0);
  }
}

// Rad_FitLength 0.01 on samples 1/3000 mm apart: q = 30, m = 31, the window
// j0 - 15 .. j0 + 15.
TEST_F(RadiusTest, FixedLengthGivesTheWindowAroundTheApex) {
  Load(Ridge(0.02, 40, 40));
  SetLengthMode(Length::Fixed, 0.01);
  CalcRadius(0);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitLoID), grid_.ZeroId - 15);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitHiID), grid_.ZeroId + 15);
}

// Heights in digits of 0.1 um are off by up to half a digit. A rounding of radius R
// that ends at flanks of angle a rises R (1 - cos a) above its tangent points; the
// radius is fixed by that rise, so an error of half a digit in it moves the radius by
// at most that share (the rounding errors of neighbouring samples partly cancel, so
// the results lie well inside it).
TEST_F(RadiusTest, DigitHeightsGiveTheRadiusWithinHalfADigitOfTheRise) {
  constexpr double kDigit = 0.0001;
  struct TCase {
    const char* name;
    double radius, angle;
    Length mode;
  };
  const TCase cases[] = {
      {"full iteration, 20 um, 55", 0.02, 55, Length::FullIteration},
      {"outer search, 50 um, 50", 0.05, 50, Length::OuterSearch},
      {"outer search, 5 um, 60", 0.005, 60, Length::OuterSearch},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreEngineLoadState();
    TCutProfile profile = Ridge(c.radius, c.angle, c.angle);
    profile.Digit = kDigit;
    Load(profile);
    SetLengthMode(c.mode);
    ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
    const double rise = c.radius * (1 - pmath::Cos(c.angle * kPi / 180));
    EXPECT_NEAR(GetResultSlot(1).Mean, c.radius, c.radius * (kDigit / 2) / rise);
  }
}

// On digit heights the five samples the inner search starts with are flat for a
// 20 um radius, so no line finds a length; the outer search does. A non-zero
// Fix_Rad_RadCalcMode chooses the search instead of Rad_isOuterSearch.
TEST_F(RadiusTest, CalcModeChoosesTheSearch) {
  TCutProfile profile = Ridge(0.02, 55, 55);
  profile.Digit = 0.0001;
  Load(profile);
  SetLengthMode(Length::InnerSearch);
  EXPECT_EQ(ErrorCodeOf([] { CalcRadius(0); }), -77);
  GetParamAs<int32_t>(VRK_PID_Fix_Rad_RadCalcMode).Value = 1;
  EXPECT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
  SetLengthMode(Length::OuterSearch);
  GetParamAs<int32_t>(VRK_PID_Fix_Rad_RadCalcMode).Value = -1;
  EXPECT_EQ(ErrorCodeOf([] { CalcRadius(0); }), -77);
}

TEST_F(RadiusTest, FormFactorShapesTheFinalFit) {
  struct TCase {
    double formFactor, fraction, low, high;
  };
  const TCase cases[] = {{0.4, 0.9, 1.5, 1.5}, {0.9, 0.9, 1.0, 5.25}, {0.0, 0.9 - 0.16, 4.3, 1.1}};
  for (const TCase& c : cases) {
    const TFinalFitShape shape = FinalFitShape(c.formFactor, 0.9);
    EXPECT_NEAR(shape.Fraction, c.fraction, 1e-15) << c.formFactor;
    EXPECT_NEAR(shape.LowFactor, c.low, 1e-15) << c.formFactor;
    EXPECT_NEAR(shape.HighFactor, c.high, 1e-15) << c.formFactor;
  }
}

// A table whose column of resolution 0.002 maps every measured radius onto 1.1 times
// it (its column of 0.001 onto 0.95 times): with work image 3 at X scale 0.002 a
// 20 um radius becomes 22 um, its centre moves down by 2 um so the circle keeps its
// top, and the valid range of each line is rolled with a ball of 2 um.
class RadiusCorrectionTest : public RadiusTest {
 protected:
  void SetUp() override {
    RadiusTest::SetUp();
    const int32_t fine = RadiusCorrTableInsertResolution(0.001);
    const int32_t coarse = RadiusCorrTableInsertResolution(0.002);
    const int32_t small = RadiusCorrTableInsertReference(0.0095);
    const int32_t large = RadiusCorrTableInsertReference(0.0285);
    SetRadiusCorrTableValue(small, fine, 0.01);
    SetRadiusCorrTableValue(large, fine, 0.03);
    SetRadiusCorrTableValue(small, coarse, 0.0095 / 1.1);
    SetRadiusCorrTableValue(large, coarse, 0.0285 / 1.1);
    LoadCenteredCutLines(grid_, std::vector<TCutProfile>(kLines, Ridge(0.02, 40, 40)), 0.002);
    SetLengthMode(Length::Fixed);
  }
};

TEST_F(RadiusCorrectionTest, CorrectsTheRadiusAndKeepsTheTop) {
  CalcRadius(0);
  const TRounding rounding = RoundingOf(Ridge(0.02, 40, 40), 0);
  for (int32_t k = 0; k < kLines; ++k) {
    EXPECT_NEAR(RadiusOf(0, k), 0.022, 1e-12);
    EXPECT_NEAR(CenterOf(0, k).y, rounding.CenterZ - 0.002, 1e-12);
    EXPECT_NEAR(CenterOf(0, k).y + RadiusOf(0, k), rounding.CenterZ + 0.02, 1e-12);
  }
  EXPECT_NEAR(GetResultSlot(1).Mean, 0.022, 1e-12);
}

TEST_F(RadiusCorrectionTest, RollsTheValidRangeWithTheMeanCorrection) {
  const int32_t n = grid_.Samples;
  // Line 0 is valid throughout; line 1 only on 10 .. 500, with an invalid sample at
  // 100; line 2 has no valid range (first N, last 0, as the valid range leaves such
  // a line) and stays as it is.
  Line<TIntAr>(VRK_LID_Cut_FirstValid).Set(1, 10);
  Line<TIntAr>(VRK_LID_Cut_LastValid).Set(1, 500);
  Line<TdLBuffer>(VRK_LID_Cut_Lines, 1).Valid[100] = 0;
  Line<TIntAr>(VRK_LID_Cut_FirstValid).Set(2, n);
  Line<TIntAr>(VRK_LID_Cut_LastValid).Set(2, 0);
  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);

  const auto rolled = [&](int32_t k, int32_t first, int32_t last) {
    const TdLBuffer& cut = Line<TdLBuffer>(VRK_LID_Cut_Lines, k);
    std::vector<double> z(cut.GetData(), cut.GetData() + n);
    const char* valid = reinterpret_cast<const char*>(cut.Valid);
    ProfileDiskFilter(Step(), z.data() + first, valid + first, last - first + 1, RadiusOf(0, k) - 0.02, 0);
    return z;
  };
  const auto ball = [&](int32_t k) {
    const TDoubleAr& line = Line<TDoubleAr>(VRK_LID_RC_BallFlt, k);
    return std::vector<double>(line.GetData(), line.GetData() + n);
  };
  // The ball's radius is the correction of the measured radius, which the test knows
  // only to rounding.
  const auto expectNear = [](const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t j = 0; j < actual.size(); ++j) ASSERT_NEAR(actual[j], expected[j], 1e-12) << j;
  };
  expectNear(ball(0), rolled(0, 0, n - 1));
  const std::vector<double> one = ball(1);
  expectNear(one, rolled(1, 10, 500));
  EXPECT_EQ(one[100], 0);  // invalid samples of the range take the fill
  EXPECT_EQ(one[5], Line<TdLBuffer>(VRK_LID_Cut_Lines, 1).Get(5));
  EXPECT_NE(ball(0)[700], Line<TdLBuffer>(VRK_LID_Cut_Lines, 0).Get(700));
  const TdLBuffer& two = Line<TdLBuffer>(VRK_LID_Cut_Lines, 2);
  EXPECT_EQ(ball(2), std::vector<double>(two.GetData(), two.GetData() + n));
  EXPECT_TRUE(Rated(2, 1));
}

// Five lines, one of them of a larger radius and one flat (its fit fails): the flat
// line only lacks a radius; with RatingExclude[0] = 1 the outlier leaves criterion 1.
TEST_F(RadiusTest, RatesTheLinesAndExcludesTheOutlier) {
  std::vector<TCutProfile> profiles(5, Ridge(0.02, 40, 40));
  profiles[4] = Ridge(0.03, 40, 40);
  Load(profiles);
  TdLBuffer& flat = Line<TdLBuffer>(VRK_LID_Cut_Lines, 2);
  for (int32_t j = 0; j < flat.Count; ++j) flat.Set(j, 0);
  SetLengthMode(Length::Fixed);

  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
  EXPECT_EQ(RadiusOf(0, 2), 0);
  EXPECT_FALSE(Rated(2, 1));
  EXPECT_TRUE(Rated(4, 1));
  EXPECT_EQ(GetResultSlot(1).Count, 4);
  EXPECT_EQ(GetResultSlot(1).MaxIndex, 4);

  EngineState().RatingExclude[0] = 1;
  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
  EXPECT_NEAR(RadiusOf(0, 4), 0.03, 1e-12);
  EXPECT_FALSE(Rated(4, 1));
  EXPECT_EQ(GetResultSlot(1).Count, 3);
  EXPECT_NEAR(GetResultSlot(1).Mean, 0.02, 1e-12);
  EXPECT_FALSE(Rated(0, 33));
}

// A chamfer with both inner flanks real: a radius at each corner, placed on the
// top-region centre where the bisector of the two envelope lines meets the profile.
TEST_F(RadiusTest, ChamferGivesTwoRadiusSets) {
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 2;
  TCutProfile profile = Ridge(0.01, 40, 50);
  profile.Chamfer = 0.1;
  Load(profile);
  SetLengthMode(Length::FullIteration);
  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);

  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets), 2);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedLoFlank).Get(0), 1);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedHiFlank).Get(0), 2);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedLoFlank).Get(1), 2);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedHiFlank).Get(1), 3);
  // Square roots of the X components of the flank directions; the chamfer's is 1.
  EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_RC_TRXScaleLo).Get(0), std::sqrt(pmath::Cos(40 * kPi / 180)), 1e-12);
  EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_RC_TRXScaleHi).Get(0), 1.0, 1e-12);
  EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_RC_TRXScaleLo).Get(1), 1.0, 1e-12);
  EXPECT_NEAR(Line<TDoubleAr>(VRK_LID_RC_TRXScaleHi).Get(1), std::sqrt(pmath::Cos(50 * kPi / 180)), 1e-12);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitLoID), -1);

  const double corners[2] = {-0.05, 0.05};
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(Line<TBoolAr>(VRK_LID_RC_TRFitLenValid).Get(s));
    const TRounding rounding = RoundingOf(profile, s);
    for (int32_t k = 0; k < kLines; ++k) {
      ASSERT_TRUE(Line<TBoolAr>(VRK_LID_RC_TRCenterIDValid, s).Get(k));
      // The bisector starts at the corner and runs through the rounding's centre;
      // the top-region centre lies on the rounding, within a sample of the bisector.
      const TdLine2D bisector = Line<TdLine2DAr>(VRK_LID_RC_TRHalfAng, s).Get(k);
      EXPECT_NEAR(bisector.x, corners[s], 1e-12);
      EXPECT_NEAR(bisector.y, 0, 1e-12);
      EXPECT_LT(bisector.DirY, 0);
      EXPECT_NEAR(bisector.Distance(TdPoint2D(rounding.CenterX, rounding.CenterZ)), 0, 1e-12);
      const TdPoint2D center = Line<TdPoint2DAr>(VRK_LID_RC_TRCenterPt, s).Get(k);
      EXPECT_GT(center.x, rounding.Lo);
      EXPECT_LT(center.x, rounding.Hi);
      EXPECT_LT(bisector.Distance(center), Step());
      EXPECT_EQ(center.x, (Line<TIntAr>(VRK_LID_RC_TRCenterID, s).Get(k) - grid_.ZeroId) * Step());

      EXPECT_NEAR(RadiusOf(s, k), 0.01, kExactShare * 0.01);
      EXPECT_NEAR(CenterOf(s, k).x, rounding.CenterX, 1e-11);
      EXPECT_NEAR(CenterOf(s, k).y, rounding.CenterZ, 1e-11);
      EXPECT_TRUE(Rated(k, s == 0 ? 1 : 33));
    }
  }
  EXPECT_EQ(GetResultSlot(1).Count, kLines);
  EXPECT_EQ(GetResultSlot(33).Count, kLines);
  EXPECT_NEAR(GetResultSlot(33).Mean, 0.01, kExactShare * 0.01);
}

// Bend correction on a rounded edge: one set between the inner flanks. With equal
// flank angles the bisector is the vertical through the apex, so the centre is j0,
// and the fixed length 0.01 gives 0.005 / step + 1 = 16 samples on either side.
TEST_F(RadiusTest, BendCorrectionPlacesTheSingleRadiusOnTheApex) {
  GetParamAs<bool>(VRK_PID_Fix_Rad_BendCorrAtSingleRad).Value = true;
  Load(Ridge(0.02, 40, 40));
  SetLengthMode(Length::Fixed, 0.01);
  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets), 1);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedLoFlank).Get(0), 1);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedHiFlank).Get(0), 3);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRusedLoFlank).Get(1), -1);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRFitLenLo).Get(0), 16);
  EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRFitLenHi).Get(0), 16);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitLoID), -1);
  for (int32_t k = 0; k < kLines; ++k) {
    EXPECT_EQ(Line<TIntAr>(VRK_LID_RC_TRCenterID, 0).Get(k), grid_.ZeroId);
    EXPECT_NEAR(RadiusOf(0, k), 0.02, kExactShare * 0.02);
  }
  EXPECT_EQ(GetResultSlot(33).Count, 0);
}

// Inner flank type 2 makes every fit use the validity bytes: a bump of invalid
// samples at the apex is left out of the fit.
TEST_F(RadiusTest, ValidityFitsLeaveInvalidSamplesOut) {
  GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_0).Value = 2;
  Load(Ridge(0.02, 40, 40));
  TdLBuffer& line = Line<TdLBuffer>(VRK_LID_Cut_Lines, 1);
  for (int32_t j = grid_.ZeroId - 2; j <= grid_.ZeroId + 2; ++j) {
    line.Set(j, line.Get(j) + 0.001);
    line.Valid[j] = 0;
  }
  SetLengthMode(Length::Fixed);
  ASSERT_EQ(ErrorCodeOf([] { CalcRadius(0); }), 0);
  EXPECT_NEAR(RadiusOf(0, 1), 0.02, kExactShare * 0.02);
}

TEST_F(RadiusTest, FailuresStopAtTheRunningCode) {
  const auto flatLines = [] {
    for (int32_t k = 0; k < kLines; ++k) {
      TdLBuffer& line = Line<TdLBuffer>(VRK_LID_Cut_Lines, k);
      for (int32_t j = 0; j < line.Count; ++j) line.Set(j, 0);
    }
  };
  const auto singleBend = [] { GetParamAs<bool>(VRK_PID_Fix_Rad_BendCorrAtSingleRad).Value = true; };
  struct TCase {
    const char* name;
    std::function<void()> arrange;
    int32_t code;
  };
  const TCase cases[] = {
      {"no circle in a pass", flatLines, -77},
      {"final window outside the line", [] { SetLengthMode(Length::Fixed, 1.0); }, -101},
      {"negative bend-corrected window",
       [&] {
         singleBend();
         SetLengthMode(Length::Fixed, -0.01);
       },
       -104},
      {"bend correction without flank directions",
       [&] {
         singleBend();
         for (int32_t k = 0; k < kLines; ++k) {
           TdLine2D flank = Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, k).Get(1);
           flank.Valid = false;
           Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, k).Set(1, flank);
         }
       },
       -100},
      {"parallel envelope lines",
       [&] {
         singleBend();
         const TdLine2D flank = Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, 0).Get(1);
         Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, 0).Set(3, flank);
       },
       -104},
      {"a cut line of another length", [] { Line<TdLBuffer>(VRK_LID_Cut_Lines, 1).SetSize(10); }, -123},
      {"a negative sample count",
       [] {
         GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 0;
         GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = -1;
       },
       -123},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreEngineLoadState();
    Load(Ridge(0.02, 55, 55));
    SetLengthMode(Length::FullIteration);
    c.arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcRadius(0); }), c.code);
    EXPECT_EQ(GetFunctionState(FunctionGroup::Radius), 51);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_RadRes_ResValid));
  }
}

TEST_F(RadiusTest, DispatcherRunsTheStep) {
  Load(Ridge(0.02, 40, 40));
  SetLengthMode(Length::Fixed);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(30, 0); }), 0);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Radius), 0);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_RadRes_ResValid));
  EXPECT_EQ(EngineState().LastExecutedStep, 30);
  EXPECT_NEAR(GetResultSlot(1).Mean, 0.02, kExactShare * 0.02);
  // An unknown mode: the results are invalidated first, then the mode is refused.
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(30, 4); }), -100);
  EXPECT_EQ(GetResultSlot(1).Count, 0);
  EXPECT_EQ(GetLineArrayOfArrays(VRK_LID_RC_Radius).Count, 0);
  EXPECT_FALSE(Rated(0, 1));
}

}  // namespace
