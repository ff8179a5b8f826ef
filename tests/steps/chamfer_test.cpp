#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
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
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/chamfer.h"
#include "support/engine_state.h"
#include "tools/edge_image/edge_image.h"

namespace {

using pmath::kPi;
constexpr double kStep = 0.001;     // sample spacing along the cut (mm)
constexpr double kMicrometre = 0.001;
constexpr int32_t kZero = 100;      // sample of x = 0
constexpr int32_t kSamples = 201;   // x from -0.1 to 0.1 mm
constexpr double kTopZ = 0.5;       // height of the land (mm)
constexpr int32_t kCriterion = 15;  // criterion and result slot of the length

// A cut line as a function of the sample offset k = j - kZero; NaN marks an
// invalid sample.
using TProfile = std::function<double(int32_t k)>;

// The chamfered edge of the edge generator: a flat land of `land` mm between
// flanks falling at the two angles.
TProfile ChamferedEdge(double land, double angleLo, double angleHi) {
  TEdgeShape shape;
  shape.Chamfer = land;
  shape.FlankAngleLo = angleLo;
  shape.FlankAngleHi = angleHi;
  return [shape](int32_t k) { return kTopZ + EdgeProfileHeight(shape, k * kStep); };
}

// A land of 21 samples between 45-degree flanks, every sample a whole number of
// micrometres below the land: depth max(0, |k| - 10) micrometres.
double WholeMicrometreEdge(int32_t k) { return kTopZ - std::max(0, std::abs(k) - 10) * kMicrometre; }

double Degrees(double radians) { return radians * 180 / kPi; }
double DirectionAngle(const TdLine2D& line) { return Degrees(std::atan2(line.DirY, line.DirX)); }

class ChamferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 2;
  }

  // One cut line per profile on the grid x(j) = (j - kZero) * kStep, in a cut-line
  // model whose sizes match.
  static void SetCutLines(const std::vector<TProfile>& profiles) {
    const int32_t n = static_cast<int32_t>(profiles.size());
    SizeCenteredCutLineModel(TCutGrid{kSamples, kZero, kStep}, n);
    for (int32_t i = 0; i < n; ++i) {
      TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
      for (int32_t j = 0; j < kSamples; ++j) {
        const double z = profiles[i](j - kZero);
        line.Set(j, std::isnan(z) ? 0 : z);
        line.Valid[j] = std::isnan(z) ? 0 : 1;
      }
    }
  }
  static void SetThresholds(double top, double flankLo, double flankHi) {
    GetParamAs<double>(VRK_PID_Fix_FL_TopThres).Value = top;
    GetParamAs<double>(VRK_PID_Fix_FL_FlankThresLo).Value = flankLo;
    GetParamAs<double>(VRK_PID_Fix_FL_FlankThresHi).Value = flankHi;
  }

  static std::vector<double> Lengths() {
    const TDoubleAr& lengths = GetLineAs<TDoubleAr>(VRK_LID_FL_Len, 0);
    std::vector<double> values;
    for (int32_t i = 0; i < lengths.Count; ++i) values.push_back(lengths.Get(i));
    return values;
  }
  static TdLine2D Line(int32_t id, int32_t i) { return GetLineAs<TdLine2DAr>(id, 0).Get(i); }
  static std::vector<bool> Rated() {
    std::vector<bool> rated;
    for (int32_t i = 0; i < ParamValue<int32_t>(VRK_PID_CLn_LineCount); ++i) {
      rated.push_back(IsLineRated(i, kCriterion, RatedMode::Own));
    }
    return rated;
  }
  static int32_t State() { return GetFunctionState(FunctionGroup::Chamfer); }
  static bool ResultValid() { return ParamValue<bool>(VRK_PID_FLRes_ResValid); }
};

// The top line fits the land alone when the top threshold lies above the first
// flank sample (each land edge sits between two samples, so that sample is at
// least 0.75 um x tan(angle) below the land). The flank lines run through exact
// flank samples and the top line through the land, so their corners lie on the
// land edges and the length is the land width up to rounding, whatever the grid.
TEST_F(ChamferTest, LengthIsTheLandWidthAndTheLinesHaveTheFlankAngles) {
  struct Edge {
    double land, angleLo, angleHi;
  };
  const std::vector<Edge> edges = {{0.0505, 30, 50}, {0.0405, 45, 45}, {0.0605, 60, 35}};
  std::vector<TProfile> profiles;
  for (const Edge& edge : edges) profiles.push_back(ChamferedEdge(edge.land, edge.angleLo, edge.angleHi));
  SetCutLines(profiles);
  SetThresholds(-0.1, -40, -20);

  CalcChamfer(0);

  for (size_t i = 0; i < edges.size(); ++i) {
    SCOPED_TRACE(i);
    const int32_t line = static_cast<int32_t>(i);
    const double half = edges[i].land / 2;
    EXPECT_NEAR(Lengths()[i], edges[i].land, 1e-9);
    const TdLine2D low = Line(VRK_LID_FL_LoLine, line), top = Line(VRK_LID_FL_TopLine, line),
                   high = Line(VRK_LID_FL_HiLine, line);
    EXPECT_TRUE(low.Valid && top.Valid && high.Valid);
    EXPECT_NEAR(DirectionAngle(low), edges[i].angleLo, 1e-6);
    EXPECT_NEAR(DirectionAngle(top), 0, 1e-6);
    EXPECT_NEAR(DirectionAngle(high), -edges[i].angleHi, 1e-6);
    // The segments join at the land edges.
    EXPECT_NEAR(low.GetEndPoint().x, -half, 1e-9);
    EXPECT_NEAR(top.x, -half, 1e-9);
    EXPECT_NEAR(top.y, kTopZ, 1e-9);
    EXPECT_NEAR(top.GetEndPoint().x, half, 1e-9);
    EXPECT_NEAR(high.x, half, 1e-9);
  }
  EXPECT_EQ(Rated(), (std::vector<bool>{true, true, true}));

  const TStats& slot = GetResultSlot(kCriterion);
  EXPECT_EQ(slot.Count, 3);
  EXPECT_NEAR(slot.Mean, 0.0505, 1e-9);
  EXPECT_NEAR(slot.Min, 0.0405, 1e-9);
  EXPECT_EQ(slot.MinIndex, 1);
  EXPECT_NEAR(slot.Max, 0.0605, 1e-9);
  EXPECT_EQ(slot.MaxIndex, 2);
  EXPECT_EQ(slot.MeanIndex, 0);
  EXPECT_TRUE(ResultValid());
  EXPECT_EQ(State(), 0);
}

// With the default top threshold (-5 um) the flank samples up to 5 um below the
// land join the top fit and pull the top line down by some d < 5 um, which moves
// each corner outward by d / tan(angle): the length exceeds the land width by less
// than 5 um x (cot a + cot b). For 40-degree flanks and 1 um sampling that bound is
// 11.9 um; here six samples on each side pull it down by about 0.5 um, so the length
// exceeds the land width by about 1.2 um.
TEST_F(ChamferTest, DefaultThresholdsStayWithinTheTopBandBound) {
  SetCutLines({ChamferedEdge(0.0505, 40, 40)});
  CalcChamfer(0);
  const double length = Lengths()[0];
  const double bound = 5 * kMicrometre * 2 / std::tan(40 * kPi / 180);
  EXPECT_GT(length, 0.0505);
  EXPECT_LT(length, 0.0505 + bound);
  EXPECT_NEAR(length, 0.0505, 1.5 * kMicrometre);
}

// The bands of the example thresholds, on whole-micrometre heights so that the
// band limits fall on samples: the top takes the samples at most 10 um below the
// land (|k| <= 20, 41 samples with depths summing to 2 x 55 um), the flanks those
// 15 to 50 um below it (25 <= |k| <= 60).
TEST_F(ChamferTest, ThresholdsSelectTheirBandsWithTheLimitsIncluded) {
  SetCutLines({WholeMicrometreEdge});
  SetThresholds(-10, -50, -15);
  CalcChamfer(0);

  const double topDepth = 110.0 / 41 * kMicrometre;
  EXPECT_NEAR(Lengths()[0], 0.020 + 2 * topDepth, 1e-9);  // flanks at 45 degrees
  const TdLine2D low = Line(VRK_LID_FL_LoLine, 0), top = Line(VRK_LID_FL_TopLine, 0),
                 high = Line(VRK_LID_FL_HiLine, 0);
  EXPECT_NEAR(low.x, -0.060, 1e-9);  // the deepest flank samples start and end the flanks
  EXPECT_NEAR(low.y, kTopZ - 0.050, 1e-9);
  EXPECT_NEAR(high.GetEndPoint().x, 0.060, 1e-9);
  EXPECT_NEAR(high.GetEndPoint().y, kTopZ - 0.050, 1e-9);
  EXPECT_NEAR(top.y, kTopZ - topDepth, 1e-9);
}

// Lines that give no length keep -1 and stay unrated; the others are measured.
TEST_F(ChamferTest, LinesWithoutAllThreeSegmentsHaveNoLength) {
  const TProfile good = ChamferedEdge(0.0505, 40, 40);
  // The reference zone (10 samples from k = -5 on) all invalid.
  const TProfile zoneInvalid = [good](int32_t k) { return k >= -5 && k < 5 ? NAN : good(k); };
  // No flank samples on the upper side: flat beyond the land.
  const TProfile noUpperFlank = [good](int32_t k) { return k > 0 ? kTopZ : good(k); };
  // A lower flank rising so gently that it meets the top right of the land: the
  // top line would run backwards from that corner.
  const TProfile lateCorner = [good](int32_t k) {
    if (k < -5) return kTopZ + (-40 + (k + 60) * 0.5) * kMicrometre;
    return k <= 5 ? kTopZ : kTopZ - (k - 5) * kMicrometre;
  };
  SetCutLines({zoneInvalid, noUpperFlank, lateCorner, good});

  CalcChamfer(0);

  const std::vector<double> lengths = Lengths();
  EXPECT_EQ(lengths[0], -1);
  EXPECT_EQ(lengths[1], -1);
  EXPECT_EQ(lengths[2], -1);
  EXPECT_GT(lengths[3], 0);
  EXPECT_FALSE(Line(VRK_LID_FL_LoLine, 0).Valid || Line(VRK_LID_FL_TopLine, 0).Valid ||
               Line(VRK_LID_FL_HiLine, 0).Valid);
  EXPECT_TRUE(Line(VRK_LID_FL_LoLine, 1).Valid && Line(VRK_LID_FL_TopLine, 1).Valid);
  EXPECT_FALSE(Line(VRK_LID_FL_HiLine, 1).Valid);
  EXPECT_TRUE(Line(VRK_LID_FL_LoLine, 2).Valid && Line(VRK_LID_FL_HiLine, 2).Valid);
  EXPECT_FALSE(Line(VRK_LID_FL_TopLine, 2).Valid);
  EXPECT_LT(Line(VRK_LID_FL_TopLine, 2).DirX, 0);
  EXPECT_EQ(Rated(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 1);
  EXPECT_EQ(GetResultSlot(kCriterion).MinIndex, 3);
}

TEST_F(ChamferTest, ZoneNarrowerThanOneSampleGivesNoReference) {
  SetCutLines({ChamferedEdge(0.0505, 40, 40)});
  GetParamAs<double>(VRK_PID_Fix_FL_ZeroWidth).Value = 0.9;  // um, below the 1 um step
  CalcChamfer(0);
  EXPECT_EQ(Lengths(), (std::vector<double>{-1}));
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 0);
  EXPECT_TRUE(ResultValid());
}

TEST_F(ChamferTest, RatingExcludeLeavesTheOutlyingLineOut) {
  const TProfile narrow = ChamferedEdge(0.0405, 45, 45);
  SetCutLines({narrow, narrow, ChamferedEdge(0.0705, 45, 45), narrow});
  SetThresholds(-0.1, -40, -20);
  EngineState().RatingExclude[3] = 1;  // selection bit 8
  CalcChamfer(0);
  EXPECT_EQ(Rated(), (std::vector<bool>{true, true, false, true}));
  EXPECT_NEAR(Lengths()[2], 0.0705, 1e-9);  // measured, only left out of the statistics
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 3);
  EXPECT_NEAR(GetResultSlot(kCriterion).Mean, 0.0405, 1e-9);
}

TEST_F(ChamferTest, Failures) {
  const TProfile good = ChamferedEdge(0.0505, 40, 40);
  // A lower "flank" that is flat, 30 um below the land: parallel to the top.
  const TProfile flatFlank = [good](int32_t k) { return k < -40 ? kTopZ - 0.030 : good(k); };
  const struct {
    const char* what;
    std::function<void()> arrange;
    int32_t code;
  } cases[] = {
      {"X step below 1e-30", [] { GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, 0).ScaleX = 1e-31; }, -104},
      {"Z scale 0", [] { GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, 0).ScaleZ = 0; }, -104},
      {"parallel flank and top", [flatFlank] { SetCutLines({flatFlank}); }, -104},
      {"more lines than cut lines", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 2; }, -123},
      {"no cut line", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 0; }, -123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetCutLines({good});
    c.arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcChamfer(0); }), c.code);
    EXPECT_EQ(State(), 81);
    EXPECT_FALSE(ResultValid());
  }
}

TEST_F(ChamferTest, RunsThroughTheDispatcher) {
  SetCutLines({ChamferedEdge(0.0505, 40, 40)});
  vrk_CE_RunFunction(45, 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 45);
  EXPECT_EQ(vrk_CE_GetFunctionState(FunctionGroup::Chamfer), 0);
  EXPECT_TRUE(ResultValid());
  EXPECT_EQ(GetResultSlot(kCriterion).Count, 1);
}

}  // namespace

namespace {

// The chamfer fits each band over the span from its first to its last selected
// sample instead of the whole range: the regression over a profile line must give
// the same bits either way, whatever the samples outside the span hold.
TEST(ChamferFitSpan, FitOverTheSelectedSpanEqualsTheFitOverTheRange) {
  uint32_t random = 99;
  const auto next = [&random] {
    random = random * 1664525u + 1013904223u;
    return random;
  };
  for (int32_t trial = 0; trial < 50; ++trial) {
    TdLBuffer line;
    line.SetSize(300);
    line.CreateValid(0);
    line.SetScaleX(0.002 / 3);
    line.SetOffsetX(-150 * 0.002 / 3);
    const int32_t first = static_cast<int32_t>(next() % 120), last = 150 + static_cast<int32_t>(next() % 140);
    for (int32_t j = 0; j < 300; ++j) {
      line.Set(j, 1.0 + static_cast<double>(next() % 1000) * 1e-4);
      line.Valid[j] = j >= first && j <= last && next() % 4 != 0 ? 1 : 0;
    }
    line.Valid[first] = line.Valid[last] = 1;
    const TdLine2D whole(&line, 0, 300), span(&line, first, last - first + 1);
    ASSERT_TRUE(whole.Valid && span.Valid);
    const double fields[][2] = {
        {whole.x, span.x}, {whole.y, span.y}, {whole.DirX, span.DirX}, {whole.DirY, span.DirY}, {whole.Len, span.Len}};
    for (const auto& pair : fields) {
      ASSERT_EQ(std::bit_cast<uint64_t>(pair[0]), std::bit_cast<uint64_t>(pair[1])) << trial;
    }
  }
}

}  // namespace
