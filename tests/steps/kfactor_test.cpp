#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "imaging/profile_filters.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/kfactor.h"
#include "steps/evaluation/kfactor_points.h"
#include "support/engine_state.h"

namespace {

using pmath::kPi;
constexpr double kOffset = 0.5;  // height of the sharp corner T
const double kCos45 = std::sqrt(0.5);

// The default grid: 1201 samples 1/3 um apart, x from -0.2 to 0.2 mm.
const TCutGrid kGrid;
// A grid of binary fractions: X and heights on 45-degree lines through (0, 0) are exact.
const TCutGrid kExactGrid{65, 32, 1.0 / 64};

constexpr int32_t kFactorCriterion = 11, kRadiusCriterion = 12, kLenACriterion = 13, kLenBCriterion = 14;

// A ridge with sharp corner T = (0, kOffset), flanks falling at the two angles,
// rounded by a circle of the radius (0: sharp).
TCutProfile Rounded(double radius, double angleLo = 45, double angleHi = 45) {
  TCutProfile p;
  p.Shape.Radius = radius;
  p.Shape.FlankAngleLo = angleLo;
  p.Shape.FlankAngleHi = angleHi;
  p.HeightOffset = kOffset;
  return p;
}

// A 90-degree wedge at T = (0, kOffset) rounded by an ellipse whose axes run along
// the flanks and that touches the lower flank at distance la from T and the upper at
// distance lb. In flank coordinates (u down the lower flank, v down the upper one,
// both from T) the ellipse is ((u - la) / la)^2 + ((v - lb) / lb)^2 = 1.
double EllipseWedge(double la, double lb, double x) {
  if (x <= -kCos45 * la || x >= kCos45 * lb) return kOffset - std::fabs(x);
  const double d = x / kCos45;  // v - u
  const double a = 1 / (la * la) + 1 / (lb * lb);
  const double b = -2 / la + 2 * (d - lb) / (lb * lb);
  const double c = (d - lb) * (d - lb) / (lb * lb);
  const double u = (-b - std::sqrt(std::max(0.0, b * b - 4 * a * c))) / (2 * a);  // the arc facing T
  return kOffset - kCos45 * (2 * u + d);
}

TdLine2D SlopeLine(double x, double z, double slope) { return TdLine2D(x, z, slope); }

class KFactorTest : public EngineTest {
 protected:
  template <class T>
  static void Set(int32_t id, T value) {
    GetParamAs<T>(id).Value = value;
  }
  static void ThresholdMode(double threshold) {
    Set(VRK_PID_KF_CalcModeAB, false);
    Set(VRK_PID_KF_BreakOffThres, threshold);
  }

  static double Value(int32_t id, int32_t c) { return GetLineAs<TDoubleAr>(id, 0).Get(c); }
  static TdPoint2D Point(int32_t id, int32_t c) { return GetLineAs<TdPoint2DAr>(id, 0).Get(c); }
  static TdLine2D Line(int32_t id, int32_t c) { return GetLineAs<TdLine2DAr>(id, 0).Get(c); }
  static bool Rated(int32_t c, int32_t n) { return IsLineRated(c, n, RatedMode::Own); }
  static int32_t State() { return GetFunctionState(FunctionGroup::KFactor); }

  // Replaces the heights of cut line c (its profile and its raw heights).
  static void SetHeights(int32_t c, const TCutGrid& grid, const std::function<double(double)>& z) {
    TdLBuffer& heights = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, c);
    TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, c);
    for (int32_t j = 0; j < grid.Samples; ++j) {
      const double v = z((j - grid.ZeroId) * grid.Step);
      heights.Set(j, v);
      raw.Set(j, v);
    }
  }
  static double& Height(int32_t c, int32_t j) { return GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, c).GetData()[j]; }
  static void SetEnvelope(int32_t c, int32_t k, const TdLine2D& line) {
    GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, c).Set(k, line);
  }
  static void SetInvalid(int32_t c, int32_t first, int32_t end) {
    for (int32_t j = first; j < end; ++j) GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, c).Valid[j] = 0;
  }

  // The sharp wedge z = -|x| on the exact grid, with its exact flank lines through
  // T = (0, 0) as envelope lines: every distance from a flank line is exactly 0.
  static void LoadExactWedges(int32_t lines) {
    LoadCenteredCutLines(kExactGrid, std::vector<TCutProfile>(lines, Rounded(0)));
    for (int32_t c = 0; c < lines; ++c) {
      SetHeights(c, kExactGrid, [](double x) { return -std::fabs(x); });
      SetEnvelope(c, 1, SlopeLine(0, 0, 1));
      SetEnvelope(c, 3, SlopeLine(0, 0, -1));
    }
  }

  struct TValues {
    double LenA, LenB, Factor, Radius;
  };
  static TValues Values(int32_t c) {
    return {Value(VRK_LID_KF_LenA, c), Value(VRK_LID_KF_LenB, c), Value(VRK_LID_KF_Factor, c),
            Value(VRK_LID_KF_Radius, c)};
  }
  static void ExpectSameValues(const TValues& a, const TValues& b, double tolerance) {
    EXPECT_NEAR(a.LenA, b.LenA, tolerance);
    EXPECT_NEAR(a.LenB, b.LenB, tolerance);
    EXPECT_NEAR(a.Factor, b.Factor, tolerance);
    EXPECT_NEAR(a.Radius, b.Radius, tolerance);
  }
};

// The area between a circle of radius r and one flank of a 90-degree wedge, on one
// side of the bisector, is r^2 (1 - pi / 4) / 2, so with the default area factor
// (about 1 / sqrt((1 - pi / 4) / 2)) A and B lie at distance r from T: the tangent
// points, r / tan(45 degrees). The sum over samples counts the sample at j0 on both
// sides, which adds (sqrt(2) - 1) r dx / 2 to each area and moves A and B out by
// about 0.7 samples; they are whole samples, so they lie within 1.5 samples (along
// the flank) of the tangent points.
TEST_F(KFactorTest, CircleInARightAngleWedgeGivesTangentLengthsAndFactorOne) {
  const double r = 0.04;
  LoadCenteredCutLines(kGrid, {Rounded(r)});
  Set(VRK_PID_KF_BreakOffThres, 1e-6);

  CalcKFactor(0);

  const double tangent = r / std::tan(45 * kPi / 180);
  const double samples = 1.5 * kGrid.Step / kCos45;
  const TValues v = Values(0);
  EXPECT_NEAR(v.LenA, tangent, samples);
  EXPECT_NEAR(v.LenB, tangent, samples);
  EXPECT_NEAR(v.Factor, 1, 1e-12);
  // A and B on the flanks; T at the sharp corner; the K radius reaches the apex.
  const TdPoint2D a = Point(VRK_LID_KF_KFLoPt, 0), b = Point(VRK_LID_KF_KFHiPt, 0);
  const TdPoint2D top = Point(VRK_LID_KF_KFTopPt, 0);
  EXPECT_NEAR(a.y, kOffset + a.x, 1e-12);
  EXPECT_NEAR(b.y, kOffset - b.x, 1e-12);
  EXPECT_NEAR(top.x, 0, 1e-12);
  EXPECT_NEAR(top.y, kOffset, 1e-12);
  EXPECT_NEAR(v.Radius, r * (std::sqrt(2.0) - 1), 1e-12);
  EXPECT_NEAR(Point(VRK_LID_KF_KRDeltaPt, 0).x, 0, 1e-12);
  // The flank lines meet at T.
  EXPECT_NEAR(Line(VRK_LID_KF_LoLine, 0).GetEndPoint().x, top.x, 1e-12);
  EXPECT_EQ(Line(VRK_LID_KF_HiLine, 0).GetStartPoint(), top);
  EXPECT_EQ(GetLineAs<TShortAr>(VRK_LID_KF_ArSign, 0).Get(0), 0);  // the rounding lies below both flanks

  for (int32_t n : {kFactorCriterion, kRadiusCriterion, kLenACriterion, kLenBCriterion}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Rated(0, n));
    EXPECT_EQ(GetResultSlot(n).Count, 1);
  }
  EXPECT_EQ(GetResultSlot(kLenACriterion).Mean, v.LenA);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_KFRes_ResValid));
  EXPECT_EQ(State(), 0);
}

// On an asymmetric wedge (flanks at 30 and 60 degrees) the area mode puts A and B at
// the factor times the square root of the area between profile and flank line on
// their side of x = 0, measured along the flank from T. The areas are integrated
// from the analytic profile; the sum over samples counts the sample at j0 whole,
// half a sample more than the integral to x = 0. A and B are whole samples: within
// one sample along their flank.
TEST_F(KFactorTest, AreaModePlacesAAndBAtTheRootsOfTheirAreas) {
  const TCutProfile profile = Rounded(0.04, 30, 60);
  LoadCenteredCutLines(kGrid, {profile});
  Set(VRK_PID_KF_BreakOffThres, 1e-6);
  const double factor = ParamValue<double>(VRK_PID_KF_CalcFactorAB);
  const double tanLo = std::tan(30 * kPi / 180), tanHi = std::tan(60 * kPi / 180);
  auto area = [&](double from, double to, double slope) {
    const int steps = 20000;
    const double h = (to - from) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i) {
      const double x = from + (i + 0.5) * h;
      sum += kOffset + slope * x - CutProfileHeight(profile, x);
    }
    return sum * h;
  };
  const double apexGap = kOffset - CutProfileHeight(profile, 0);
  const double areaA = area(-0.1, 0, tanLo) + apexGap * kGrid.Step / 2;
  const double areaB = area(0, 0.1, -tanHi) + apexGap * kGrid.Step / 2;

  CalcKFactor(0);

  EXPECT_NEAR(Value(VRK_LID_KF_LenA, 0), factor * std::sqrt(areaA), kGrid.Step / std::cos(30 * kPi / 180));
  EXPECT_NEAR(Value(VRK_LID_KF_LenB, 0), factor * std::sqrt(areaB), kGrid.Step / std::cos(60 * kPi / 180));
}

// Without the area mode A is the first sample, going out from T, whose smoothed
// distance from the flank line is below the threshold: next to the point where the
// distance of the circle from its flank line equals the threshold. With the area
// mode A moves out beyond it, towards the tangent point.
TEST_F(KFactorTest, ThresholdModeBreaksOffWhereTheDistanceFallsBelowTheThreshold) {
  const double r = 0.04, threshold = 0.002;
  const TCutProfile profile = Rounded(r);
  LoadCenteredCutLines(kGrid, {profile});
  ThresholdMode(threshold);
  auto distance = [&](double x) { return kOffset + x - CutProfileHeight(profile, x); };
  double lo = -r, hi = 0;  // the distance grows from 0 at the tangent point to the apex
  for (int i = 0; i < 100; ++i) (distance((lo + hi) / 2) < threshold ? lo : hi) = (lo + hi) / 2;
  const double breakOff = lo;

  CalcKFactor(0);
  const TdPoint2D a = Point(VRK_LID_KF_KFLoPt, 0), b = Point(VRK_LID_KF_KFHiPt, 0);
  EXPECT_NEAR(a.x, breakOff, kGrid.Step);
  EXPECT_NEAR(b.x, -breakOff, kGrid.Step);
  EXPECT_NEAR(a.y, CutProfileHeight(profile, a.x), 1e-12);  // a sample of the profile
  const double lenA = std::hypot(breakOff, CutProfileHeight(profile, breakOff) - kOffset);
  EXPECT_NEAR(Value(VRK_LID_KF_LenA, 0), lenA, 1.5 * kGrid.Step);

  Set(VRK_PID_KF_CalcModeAB, true);
  CalcKFactor(0);
  EXPECT_LT(Point(VRK_LID_KF_KFLoPt, 0).x, a.x - 10 * kGrid.Step);
  EXPECT_GT(Point(VRK_LID_KF_KFHiPt, 0).x, b.x + 10 * kGrid.Step);
}

// An ellipse touching the flanks at la = 0.08 and lb = 0.04 from T. With a threshold
// far below the first distance on the arc, the break-off points lie four samples
// beyond the last flank samples (two passes of a 5-sample mean carry the first
// distance above 0 four samples outward), so the factor is (la + d) / (lb + d') for
// those few samples, close to la / lb = 2.
TEST_F(KFactorTest, EllipseGivesTheRatioOfItsTangentLengths) {
  const double la = 0.08, lb = 0.04;
  LoadCenteredCutLines(kGrid, {Rounded(0.01)});
  SetHeights(0, kGrid, [&](double x) { return EllipseWedge(la, lb, x); });
  ThresholdMode(1e-10);

  CalcKFactor(0);

  const int32_t lastFlankA = kGrid.ZeroId + static_cast<int32_t>(std::floor(-kCos45 * la / kGrid.Step));
  const int32_t lastFlankB = kGrid.ZeroId + static_cast<int32_t>(std::ceil(kCos45 * lb / kGrid.Step));
  const double lenA = (kGrid.ZeroId - (lastFlankA - 4)) * kGrid.Step / kCos45;
  const double lenB = (lastFlankB + 4 - kGrid.ZeroId) * kGrid.Step / kCos45;
  const TValues v = Values(0);
  EXPECT_NEAR(v.LenA, lenA, 1e-9);
  EXPECT_NEAR(v.LenB, lenB, 1e-9);
  EXPECT_NEAR(v.Factor, lenA / lenB, 1e-9);
  EXPECT_NEAR(v.Factor, la / lb, 0.05);
}

// ISO 13715 on a 120-degree wedge: LenA is the distance of A from the upper flank
// line and LenB of B from the lower one, with the feet of the perpendiculars on
// those lines; no factor and no radius, so only criteria 13 and 14.
TEST_F(KFactorTest, Iso13715MeasuresTheDistancesToTheOppositeFlankLines) {
  const double slope = std::tan(30 * kPi / 180);
  LoadCenteredCutLines(kGrid, {Rounded(0.04, 30, 30)});
  ThresholdMode(0.002);
  Set(VRK_PID_KF_ISO13715, true);

  CalcKFactor(0);

  // The flank lines z = kOffset + x tan 30 and z = kOffset - x tan 30 as a x + b z = c.
  auto distanceFromUpper = [&](const TdPoint2D& p) { return std::fabs(p.y - kOffset + slope * p.x) / std::hypot(1, slope); };
  auto distanceFromLower = [&](const TdPoint2D& p) { return std::fabs(p.y - kOffset - slope * p.x) / std::hypot(1, slope); };
  const TdPoint2D a = Point(VRK_LID_KF_KFLoPt, 0), b = Point(VRK_LID_KF_KFHiPt, 0);
  const TdPoint2D isoA = Point(VRK_LID_KF_IsoA, 0), isoB = Point(VRK_LID_KF_IsoB, 0);
  EXPECT_NEAR(Value(VRK_LID_KF_LenA, 0), distanceFromUpper(a), 1e-12);
  EXPECT_NEAR(Value(VRK_LID_KF_LenB, 0), distanceFromLower(b), 1e-12);
  EXPECT_NEAR(distanceFromUpper(isoA), 0, 1e-12);
  EXPECT_NEAR(distanceFromLower(isoB), 0, 1e-12);
  EXPECT_NEAR((a.x - isoA.x) * 1 + (a.y - isoA.y) * -slope, 0, 1e-12);  // square to the upper line
  EXPECT_EQ(Value(VRK_LID_KF_Factor, 0), 0);
  EXPECT_EQ(Value(VRK_LID_KF_Radius, 0), 0);
  EXPECT_EQ(Point(VRK_LID_KF_KRDeltaPt, 0), TdPoint2D());
  EXPECT_TRUE(Rated(0, kLenACriterion) && Rated(0, kLenBCriterion));
  EXPECT_FALSE(Rated(0, kFactorCriterion) || Rated(0, kRadiusCriterion));
  EXPECT_EQ(GetResultSlot(kFactorCriterion).Count, 0);
  EXPECT_EQ(GetResultSlot(kRadiusCriterion).Count, 0);
  EXPECT_EQ(GetResultSlot(kLenBCriterion).Count, 1);
}

// On a symmetric wedge the line at the wedge's own opening angle from either flank
// rests on the other flank: both fixed-angle modes measure what two fitted flanks do.
// The first samples are invalid, so that the support cannot be sample 0 among the
// samples of the straight flank, which all lie equally near.
TEST_F(KFactorTest, FixedAngleModeOnASymmetricWedgeEqualsTwoFlankMode) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04)});
  SetInvalid(0, 0, 10);
  CalcKFactor(0);
  const TValues twoFlanks = Values(0);

  Set(VRK_PID_KF_EvalMode, 1);
  Set(VRK_PID_KF_FixedAngle, 90.0);
  for (int32_t reference : {0, 1}) {
    SCOPED_TRACE(reference);
    Set(VRK_PID_KF_RefFlank, reference);
    CalcKFactor(0);
    ExpectSameValues(Values(0), twoFlanks, 1e-12);
    EXPECT_NEAR(Line(VRK_LID_KF_LoLine, 0).Angle(), kPi / 4, 1e-12);
    EXPECT_NEAR(Line(VRK_LID_KF_HiLine, 0).Angle(), -kPi / 4, 1e-12);
  }
}

// At 100 degrees from the lower flank the upper line falls at 35 degrees: it rests
// on the rounding where the circle has that slope, at x = r sin 35 degrees.
TEST_F(KFactorTest, FixedAngleLineRestsOnTheProfileWhereItHasTheSlope) {
  const double r = 0.04;
  LoadCenteredCutLines(kGrid, {Rounded(r)});
  Set(VRK_PID_KF_EvalMode, 1);
  Set(VRK_PID_KF_RefFlank, 0);
  Set(VRK_PID_KF_FixedAngle, 100.0);

  CalcKFactor(0);

  const TdLine2D upper = Line(VRK_LID_KF_HiLine, 0);
  EXPECT_NEAR(upper.Angle(), -35 * kPi / 180, 1e-12);
  const TdPoint2D top = Point(VRK_LID_KF_KFTopPt, 0);
  const TdPoint2D support(r * std::sin(35 * kPi / 180), CutProfileHeight(Rounded(r), r * std::sin(35 * kPi / 180)));
  // The support lies on the line (through T) within the slope change of one sample.
  const double lineAtSupport = top.y + (support.x - top.x) * std::tan(-35 * kPi / 180);
  EXPECT_NEAR(lineAtSupport, support.y, kGrid.Step * kGrid.Step / r);
}

// At 75 degrees from the upper flank the lower line rises at 60 degrees, steeper than
// the flank, so it rests on the first valid sample of the range. Sample 0 counts as
// no support: the line has no lower flank line and no values; sample 1 is a support.
TEST_F(KFactorTest, FixedAngleSupportAtSampleZeroCountsAsNone) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04), Rounded(0.04)});
  SetInvalid(1, 0, 1);
  for (int32_t c : {0, 1}) {  // the range starts at sample 0
    GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, c).Set(1, -(kGrid.ZeroId + 0.5) * kGrid.Step);
  }
  ThresholdMode(0.002);
  Set(VRK_PID_KF_EvalMode, 1);
  Set(VRK_PID_KF_RefFlank, 1);
  Set(VRK_PID_KF_FixedAngle, 75.0);

  CalcKFactor(0);

  EXPECT_FALSE(Line(VRK_LID_KF_LoLine, 0).Valid);
  EXPECT_TRUE(Line(VRK_LID_KF_HiLine, 0).Valid);
  EXPECT_FALSE(Rated(0, kLenACriterion));
  const TdLine2D lower = Line(VRK_LID_KF_LoLine, 1);
  EXPECT_TRUE(lower.Valid);
  EXPECT_NEAR(lower.Angle(), 60 * kPi / 180, 1e-12);
  EXPECT_NEAR(lower.x, (1 - kGrid.ZeroId) * kGrid.Step, 1e-15);
  EXPECT_TRUE(Rated(1, kLenACriterion));
}

// With equal low-pass lengths and no manual option the flank lines are the envelope
// lines, only joined at T.
TEST_F(KFactorTest, EqualLowPassLengthsTakeTheEnvelopeLines) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04)});
  // An envelope line off the profile shows where the flank line comes from.
  const TdLine2D tilted = SlopeLine(-0.2, kOffset - 0.18, 0.9);
  SetEnvelope(0, 1, tilted);

  CalcKFactor(0);

  const TdLine2D lower = Line(VRK_LID_KF_LoLine, 0);
  EXPECT_EQ(lower.GetStartPoint(), tilted.GetStartPoint());
  EXPECT_EQ(lower.DirX, tilted.DirX);
  EXPECT_EQ(lower.DirY, tilted.DirY);
  EXPECT_EQ(Line(VRK_LID_KF_HiLine, 0).DirY, GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, 0).Get(3).DirY);
}

// The fitted sources fit the flanks of the K-factor's own heights and ignore the
// envelope lines: the class mask (low-pass lengths that differ), the manual contour
// regions, and the K-factor's own ranges each find the exact flanks again.
TEST_F(KFactorTest, FittedFlankSourcesFindTheFlanksWhateverTheEnvelopeLines) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04)});
  CalcKFactor(0);
  const TValues reference = Values(0);
  SetEnvelope(0, 1, SlopeLine(-0.2, kOffset - 0.18, 0.9));
  SetEnvelope(0, 3, SlopeLine(0, kOffset, -1.1));

  struct TSource {
    std::string name;
    std::function<void()> set;
  };
  const std::vector<TSource> sources = {
      {"class mask", [] { Set(VRK_PID_Fix_Cut_CutLineLoFlt, 0.001); }},
      {"manual contour regions",
       [] {
         Set(VRK_PID_Fix_Cut_CutLineLoFlt, 0.001);
         Set(VRK_PID_Lev_useManCont, true);
         Set(VRK_PID_Cut_ManRegLo_1, -0.15);
         Set(VRK_PID_Cut_ManRegHi_1, -0.05);
         Set(VRK_PID_Cut_ManRegLo_3, 0.05);
         Set(VRK_PID_Cut_ManRegHi_3, 0.15);
       }},
      {"own ranges",
       [] {
         Set(VRK_PID_KF_UseManRanges, true);
         Set(VRK_PID_KF_ManStartL1, -0.15);
         Set(VRK_PID_KF_ManEndL1, -0.05);
         Set(VRK_PID_KF_ManStartL3, 0.05);
         Set(VRK_PID_KF_ManEndL3, 0.15);
       }},
  };
  for (const TSource& source : sources) {
    SCOPED_TRACE(source.name);
    source.set();
    CalcKFactor(0);
    EXPECT_NEAR(Line(VRK_LID_KF_LoLine, 0).Angle(), kPi / 4, 1e-9);
    EXPECT_NEAR(Line(VRK_LID_KF_HiLine, 0).Angle(), -kPi / 4, 1e-9);
    ExpectSameValues(Values(0), reference, 1e-9);
  }
}

// The K-factor's own low-pass filters KF_CutFlt over the valid range and leaves the
// raw heights; a filter length of one sample or less filters nothing.
TEST_F(KFactorTest, OwnLowPassFiltersTheCopyOfTheRawHeights) {
  TCutProfile rough = Rounded(0.04);
  rough.Digit = 0.0005;  // heights in steps of 0.5 um: a staircase
  LoadCenteredCutLines(kGrid, {rough});
  auto roughness = [](const double* z) {
    double sum = 0;
    for (int32_t j = 100; j < 1100; ++j) sum += std::fabs(z[j + 1] - 2 * z[j] + z[j - 1]);
    return sum;
  };
  const std::vector<double> raw(&Height(0, 0), &Height(0, 0) + kGrid.Samples);

  Set(VRK_PID_Fix_KF_KFCutLineLoFlt, 1.5 * kGrid.Step);  // one sample
  CalcKFactor(0);
  const TDoubleAr& filtered = GetLineAs<TDoubleAr>(VRK_LID_KF_CutFlt, 0);
  EXPECT_EQ(std::vector<double>(filtered.GetData(), filtered.GetData() + filtered.Count), raw);

  Set(VRK_PID_Fix_KF_KFCutLineLoFlt, 0.005);
  CalcKFactor(0);
  const TDoubleAr& smooth = GetLineAs<TDoubleAr>(VRK_LID_KF_CutFlt, 0);
  EXPECT_LT(roughness(smooth.GetData()), roughness(raw.data()) / 4);
  EXPECT_EQ(std::vector<double>(&Height(0, 0), &Height(0, 0) + kGrid.Samples), raw);
}

// The area sign sums the heights above the flank lines over A .. j0 (bit 0) and over
// j0 .. B (bit 1); both sums include j0. On the exact wedge one sample is raised by
// 1 um; the break-off points lie where the smoothed distance is 0 again.
TEST_F(KFactorTest, AreaSignCountsTheSampleAtZeroOnBothSides) {
  struct TRow {
    int32_t offset;  // the raised sample, relative to j0
    int16_t sign;
  };
  for (const TRow& row : std::vector<TRow>{{-1, 1}, {0, 3}, {1, 2}}) {
    SCOPED_TRACE(row.offset);
    RestoreEngineLoadState();
    LoadExactWedges(1);
    Height(0, kExactGrid.ZeroId + row.offset) += 0.001;
    ThresholdMode(1e-12);
    CalcKFactor(0);
    EXPECT_EQ(GetLineAs<TShortAr>(VRK_LID_KF_ArSign, 0).Get(0), row.sign);
    EXPECT_TRUE(Rated(0, kLenACriterion));
  }
}

// Cut lines that give no values keep 0 and no criterion; the step succeeds and the
// other cut line (a rounded wedge) is measured.
TEST_F(KFactorTest, CutLinesWithoutValuesAreSkipped) {
  struct TRow {
    std::string name;
    std::function<void()> set;  // on cut line 0 of two exact wedges
    bool flankLines;            // both flank lines of line 0 valid
  };
  const std::vector<TRow> rows = {
      {"lower flank line missing", [] { SetEnvelope(0, 1, TdLine2D()); }, false},
      {"top outside the line",
       [] {
         SetEnvelope(0, 1, SlopeLine(0.75, 0, 1));
         SetEnvelope(0, 3, SlopeLine(0.75, 0, -1));
       },
       true},
      {"no break-off on the lower side",
       [] { SetHeights(0, kExactGrid, [](double x) { return x < 0 ? x - 0.01 : -x; }); }, true},
      {"no break-off on the upper side",
       [] { SetHeights(0, kExactGrid, [](double x) { return x < 0 ? x : -x - 0.01; }); }, true},
      {"no area between profile and flank lines", [] { Set(VRK_PID_KF_CalcModeAB, true); }, true},
      {"A at T: LenA 0", [] {}, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    RestoreEngineLoadState();
    LoadExactWedges(2);
    SetHeights(1, kExactGrid, [](double x) { return -std::fabs(x) - 0.01 * std::exp(-x * x / 0.005); });
    ThresholdMode(0.001);
    row.set();

    CalcKFactor(0);

    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Line(VRK_LID_KF_LoLine, 0).Valid && Line(VRK_LID_KF_HiLine, 0).Valid, row.flankLines);
    const TValues v = Values(0);
    EXPECT_EQ(v.LenA, 0);
    EXPECT_EQ(v.LenB, 0);
    EXPECT_EQ(v.Factor, 0);
    EXPECT_EQ(v.Radius, 0);
    for (int32_t n : {kFactorCriterion, kRadiusCriterion, kLenACriterion, kLenBCriterion}) {
      EXPECT_FALSE(Rated(0, n)) << n;
      EXPECT_TRUE(Rated(1, n)) << n;
    }
    EXPECT_GT(Value(VRK_LID_KF_LenA, 1), 0);
  }
}

// The break-off search bounds come from the mean segment limits over all cut lines;
// bounds that are not ordered skip every line.
TEST_F(KFactorTest, UnorderedSearchBoundsSkipEveryLine) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04), Rounded(0.04)});
  GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLoMeanX, 0).Set(1, 0.01);
  GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHiMeanX, 0).Set(3, -0.01);
  CalcKFactor(0);
  EXPECT_FALSE(Rated(0, kLenACriterion) || Rated(1, kLenACriterion));
  EXPECT_TRUE(Line(VRK_LID_KF_LoLine, 0).Valid);
  EXPECT_EQ(GetResultSlot(kLenACriterion).Count, 0);
  EXPECT_EQ(State(), 0);
}

// The rating-exclude count of the K-factor leaves the outlying line out of each
// value's criterion: the third line's rounding is twice as large.
TEST_F(KFactorTest, RatingExcludeLeavesTheOutlyingLineOut) {
  LoadCenteredCutLines(kGrid, {Rounded(0.03), Rounded(0.031), Rounded(0.06)});
  EngineState().RatingExclude[2] = 1;  // selection bit 4
  CalcKFactor(0);
  for (int32_t n : {kRadiusCriterion, kLenACriterion, kLenBCriterion}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Rated(0, n) && Rated(1, n));
    EXPECT_FALSE(Rated(2, n));
    EXPECT_EQ(GetResultSlot(n).Count, 2);
  }
}

struct TFailureRow {
  std::string name;
  std::function<void()> set;
  int32_t mode;
  int32_t code;
  int32_t state;  // function state 4 afterwards
};

TEST_F(KFactorTest, FailuresAndTheirFunctionStates) {
  const std::vector<TFailureRow> rows = {
      {"chamfered edge", [] { Set(VRK_PID_FTy_CEdgeType, 2); }, 2, -41, -1},
      {"virtual inner flank", [] { Set(VRK_PID_FTy_FlankTypeI_1, 1); }, 0, -41, -1},
      {"fine centre not valid", [] { Set(VRK_PID_CutRes_FineCenterValid, false); }, 3, -27, 15},
      {"cut lines shorter than 3", [] { Set(VRK_PID_CutRes_CutLen, 2); }, 1, -27, 16},
      {"both inner flanks missing",
       [] {
         Set(VRK_PID_FTy_FlankTypeI_0, 2);
         Set(VRK_PID_FTy_FlankTypeI_1, 2);
       },
       0, -100, 71},
      {"inner flank missing in two-flank mode", [] { Set(VRK_PID_FTy_FlankTypeI_0, 2); }, 0, -100, 71},
      {"fixed angle following the missing flank",
       [] {
         Set(VRK_PID_FTy_FlankTypeI_0, 2);
         Set(VRK_PID_KF_EvalMode, 1);
         Set(VRK_PID_KF_RefFlank, 0);
       },
       0, -100, 71},
      {"own range starting beyond the line",
       [] {
         Set(VRK_PID_KF_UseManRanges, true);
         Set(VRK_PID_KF_ManStartL3, 1.0);
       },
       0, -104, 71},
      {"own range ending below -1",
       [] {
         Set(VRK_PID_KF_UseManRanges, true);
         Set(VRK_PID_KF_ManEndL1, -1.0);
       },
       0, -123, 71},
      {"manual region bound not a number",
       [] {
         Set(VRK_PID_Fix_Cut_CutLineLoFlt, 0.001);
         Set(VRK_PID_Lev_useManCont, true);
         Set(VRK_PID_Cut_ManRegLo_1, std::nan(""));
       },
       0, -104, 71},
      {"parallel flank lines", [] { SetEnvelope(0, 3, SlopeLine(0, kOffset + 0.01, 1)); }, 0, -104, 71},
      {"vertical upper flank line at the join",
       [] {
         TdLine2D vertical(TdPoint2D(0.01, kOffset), TdPoint2D(0.01, kOffset - 0.1));
         SetEnvelope(0, 3, vertical);
       },
       0, -104, 71},
      {"cut line of another length", [] { GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, 0).SetSize(kGrid.Samples - 1); },
       0, -123, 71},
      {"more lines than cut lines", [] { Set(VRK_PID_CLn_LineCount, 2); }, 0, -123, 71},
      {"no cut line", [] { Set(VRK_PID_CLn_LineCount, 0); }, 0, -123, 71},
  };
  for (const TFailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    RestoreEngineLoadState();
    LoadCenteredCutLines(kGrid, {Rounded(0.04)});
    row.set();
    EXPECT_EQ(ErrorCodeOf([&] { CalcKFactor(row.mode); }), row.code);
    EXPECT_EQ(State(), row.state);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_KFRes_ResValid));
  }
}

// With ISO 13715 a break-off point on the opposite flank line has no perpendicular:
// on the exact wedge A falls on T, which lies on both flank lines.
TEST_F(KFactorTest, IsoBreakOffPointOnTheOppositeFlankLineFails) {
  LoadExactWedges(1);
  ThresholdMode(0.5);
  Set(VRK_PID_KF_ISO13715, true);
  EXPECT_EQ(ErrorCodeOf([] { CalcKFactor(0); }), -104);
  EXPECT_EQ(State(), 71);
}

TEST_F(KFactorTest, RunsThroughTheDispatcher) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04)});
  vrk_CE_RunFunction(40, 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 40);
  EXPECT_EQ(vrk_CE_GetFunctionState(FunctionGroup::KFactor), 0);
  EXPECT_EQ(GetResultSlot(kLenACriterion).Count, 1);
  Set(VRK_PID_FTy_CEdgeType, 2);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(40, 2); }), -41);
  EXPECT_EQ(GetResultSlot(kLenACriterion).Count, 0);  // invalidated before the run
}

// Modes 1 and 3 check and mode 2 tests only the form type: none of them measures.
TEST_F(KFactorTest, CheckingModesMeasureNothing) {
  LoadCenteredCutLines(kGrid, {Rounded(0.04)});
  for (int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    CalcKFactor(mode);
    EXPECT_EQ(GetLineAs<TDoubleAr>(VRK_LID_KF_LenA, 0).Count, 0);
    EXPECT_EQ(State(), -1);
  }
}

}  // namespace

namespace {

// The K-factor smooths only the distances it reads, plus the reach of the two 5-point
// passes: every sample up to n' - 5 of the passes over the first n' samples must keep
// the bits it has from the passes over the whole profile.
TEST(KFactorSmoothingReach, PassesOverAPrefixKeepTheValuesOfTheWholeProfile) {
  uint32_t random = 5;
  std::vector<double> whole(600);
  for (double& v : whole) {
    random = random * 1664525u + 1013904223u;
    v = static_cast<double>(random >> 8) * 1e-7;
  }
  std::vector<double> smoothed = whole;
  ProfileMeanSmooth(smoothed.data(), static_cast<int>(smoothed.size()));
  for (int prefix : {5, 9, 23, 24, 25, 31, 200, 599}) {
    std::vector<double> part = whole;
    ProfileMeanSmooth(part.data(), prefix);
    for (int i = 0; i <= prefix - 5; ++i) {
      ASSERT_EQ(std::bit_cast<uint64_t>(part[i]), std::bit_cast<uint64_t>(smoothed[i])) << prefix << " " << i;
    }
  }
}

// The area mode may move B far past the samples whose distances the break-off search
// reads: the area sign must still see the heights up to B. A wedge z = -|x| on its
// exact flank lines, a pit 0.01 deep within 0.02 of the apex and, far out on the
// upper flank (beyond the search bound), the profile 0.05 above its line: with a
// factor that carries B to the last sample, only the upper side's heights sum above 0.
TEST(KFactorAreaSign, SeesTheHeightsUpToAPointMovedFarOut) {
  constexpr int32_t kCount = 401, kZeroId = 200;
  constexpr double kDx = 0.001;
  std::vector<double> x(kCount), z(kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    x[i] = (i - kZeroId) * kDx;
    z[i] = -std::fabs(x[i]) - (std::fabs(x[i]) < 0.02 ? 0.01 : 0) + (x[i] > 0.1 ? 0.05 : 0);
  }
  TKFactorLine line;
  line.X = x.data();
  line.Z = z.data();
  line.Count = kCount;
  line.ZeroId = kZeroId;
  line.Step = kDx;
  TKFactorFlanks flanks;
  flanks.Lower = SlopeLine(0, 0, 1);
  flanks.Upper = SlopeLine(0, 0, -1);
  flanks.Top = TdPoint2D(0, 0);
  TBreakOffSettings settings;
  settings.Threshold = 1e-6;
  settings.AreaMode = true;
  settings.AreaFactor = 100;
  TKFactorScratch scratch{std::vector<double>(kCount), std::vector<double>(kCount)};
  const TKFactorPoints points = MeasureKFactorPoints(line, flanks, {0, 250}, settings, scratch);
  ASSERT_TRUE(points.Points);
  EXPECT_EQ(x[kCount - 1], points.B.x);
  EXPECT_EQ(x[0], points.A.x);
  EXPECT_EQ(2, points.AreaSign);
}

}  // namespace
