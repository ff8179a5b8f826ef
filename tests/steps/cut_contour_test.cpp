#include "steps/geometry/cut_contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "steps/geometry/contour_envelope.h"
#include "support/engine_state.h"
#include "tools/edge_image/edge_image.h"

namespace {

using pmath::kPi;
constexpr double kTolerance = 1e-9;

// The cut-line grid: x(j) = (j - j0) x increment, from -0.3 to 0.3 mm.
constexpr int32_t kSamples = 601;
constexpr int32_t kZeroId = 300;
constexpr double kXInc = 0.001;

// Known flank angles (degrees, rising towards the ridge): inner flanks 40 and 30,
// the outer parts of split flanks 20 and 15 beyond +-kSplitX.
constexpr double kInner0 = 40, kInner1 = 30, kOuter0 = 20, kOuter1 = 15;
constexpr double kSplitX = 0.15;
constexpr double kChamfer = 0.04;  // width of the flat land of a chamfered edge
// Classes near the ridge, with limits between samples.
constexpr double kTopHalf = 0.0155, kFlankStart = 0.0255;

double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }
double AngleOf(const TdLine2D& line) { return Degrees(std::atan2(line.DirY, line.DirX)); }

// The x of sample j as the cut-line buffer gives it (OffsetX + j ScaleX).
double X(int32_t j) { return -(kZeroId * kXInc) + j * kXInc; }

// An edge profile across the ridge with the classes the flank mask gives it.
struct TProfile {
  bool Chamfered = false;
  bool Split0 = false, Split1 = false;

  TEdgeShape Shape() const {
    TEdgeShape shape;
    shape.FlankAngleLo = kInner0;
    shape.FlankAngleHi = kInner1;
    shape.Radius = Chamfered ? 0 : 0.02;
    shape.Chamfer = Chamfered ? kChamfer : 0;
    return shape;
  }
  double Height(double x) const {
    const TEdgeShape shape = Shape();
    if (Split0 && x < -kSplitX) {
      return EdgeProfileHeight(shape, -kSplitX) + (x + kSplitX) * std::tan(Radians(kOuter0));
    }
    if (Split1 && x > kSplitX) return EdgeProfileHeight(shape, kSplitX) - (x - kSplitX) * std::tan(Radians(kOuter1));
    return EdgeProfileHeight(shape, x);
  }
  // Contour element at x, -1 for none (a gap between the flanks and the ridge).
  int32_t Element(double x) const {
    if (Split0 && x < -kSplitX) return EnvelopeElement::OuterFlank0;
    if (Split1 && x > kSplitX) return EnvelopeElement::OuterFlank1;
    if (std::fabs(x) < kTopHalf) return EnvelopeElement::Top;
    if (std::fabs(x) < kFlankStart) return -1;
    return x < 0 ? EnvelopeElement::InnerFlank0 : EnvelopeElement::InnerFlank1;
  }
  // The straight line of element k: a point on it and its angle. The inner flank
  // lines meet at the ridge (a rounded edge) or at the ends of the land.
  TdPoint2D PointOf(int32_t k) const {
    if (k == EnvelopeElement::OuterFlank0) return TdPoint2D(-kSplitX, Height(-kSplitX));
    if (k == EnvelopeElement::OuterFlank1) return TdPoint2D(kSplitX, Height(kSplitX));
    const double half = Chamfered ? kChamfer / 2 : 0;
    const double xs[] = {0, -half, 0, half, 0};
    return TdPoint2D(xs[k], 0);
  }
  // The first and the last sample of element k.
  int32_t FirstSample(int32_t k) const {
    int32_t j = 0;
    while (j < kSamples && Element(X(j)) != k) ++j;
    return j;
  }
  int32_t LastSample(int32_t k) const {
    int32_t j = kSamples - 1;
    while (j >= 0 && Element(X(j)) != k) --j;
    return j;
  }
  static double AngleOf(int32_t k) {
    const double angles[] = {kOuter0, kInner0, 0, -kInner1, -kOuter1};
    return angles[k];
  }
  // Where the lines of elements a and b meet.
  TdPoint2D Corner(int32_t a, int32_t b) const {
    const TdPoint2D p = PointOf(a), q = PointOf(b);
    const double ta = std::tan(Radians(AngleOf(a))), tb = std::tan(Radians(AngleOf(b)));
    const double x = (q.y - p.y + ta * p.x - tb * q.x) / (ta - tb);
    return TdPoint2D(x, p.y + ta * (x - p.x));
  }
};

struct TFormType {
  int32_t EdgeType = 0;
  bool Split0 = false, Split1 = false;
  int32_t Inner0 = 0, Inner1 = 0, Outer0 = 0, Outer1 = 0;
  double ChamferAngle = 90;
};

class CutContourTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = kSamples;
    GetParamAs<double>(VRK_PID_CutRes_CutXInc).Value = kXInc;
    GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = kZeroId;
    GetParamAs<bool>(VRK_PID_CutRes_CutLinesValid).Value = true;
  }

  // n cut lines as the cut-line step leaves them: heights sampled on the grid, every
  // sample valid, Cut_Mask holding element + 1 (0 for none).
  void SetCutLines(int32_t n, const TProfile& profile) {
    GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = n;
    SetLineSubArrayCount(VRK_LID_Cut_Lines, n);
    SetLineSubArrayCount(VRK_LID_Cut_Mask, n);
    for (int32_t i = 0; i < n; ++i) {
      TdLBuffer& line = Line(i);
      line.SetSize(kSamples);
      line.CreateValid(1);
      line.SetScaleX(kXInc);
      line.SetOffsetX(-(kZeroId * kXInc));
      TIntAr& mask = Mask(i);
      mask.SetSize(kSamples);
      for (int32_t j = 0; j < kSamples; ++j) {
        line.Set(j, profile.Height(X(j)));
        mask.Set(j, profile.Element(X(j)) + 1);
      }
    }
  }
  static void SetFormType(const TFormType& f) {
    TFormTypeParams& p = EngineState().FormTypeParams;
    p.CEdgeType->Value = f.EdgeType;
    p.SplitFlank0->Value = f.Split0;
    p.SplitFlank1->Value = f.Split1;
    p.FlankTypeI0->Value = f.Inner0;
    p.FlankTypeI1->Value = f.Inner1;
    p.FlankTypeO0->Value = f.Outer0;
    p.FlankTypeO1->Value = f.Outer1;
    p.ChamferAngle->Value = f.ChamferAngle;
  }

  static TdLBuffer& Line(int32_t i) { return GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i); }
  static TIntAr& Mask(int32_t i) { return GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i); }
  static std::vector<uint8_t> ValidityOf(int32_t i) {
    const TdLBuffer& line = Line(i);
    return std::vector<uint8_t>(line.Valid, line.Valid + line.Count);
  }
  static std::set<int32_t> ElementsWithLine(int32_t i) {
    std::set<int32_t> elements;
    for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
      if (EnvelopeLine(i, k).Valid) elements.insert(k);
    }
    return elements;
  }
  static std::vector<bool> ManRegUsed() {
    std::vector<bool> used;
    for (int32_t id = VRK_PID_CutRes_ManRegUsed_0; id <= VRK_PID_CutRes_ManRegUsed_4; ++id) {
      used.push_back(ParamValue<bool>(id));
    }
    return used;
  }
  static double WedgeAngle() { return ParamValue<double>(VRK_PID_CutRes_WedgeAngle); }
  static int32_t WedgeCount() { return ParamValue<int32_t>(VRK_PID_CutRes_WedgeAngleCount); }
  static int32_t GeometryState() { return GetFunctionState(FunctionGroup::Geometry); }
};

void ExpectPointNear(const TdPoint2D& actual, const TdPoint2D& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

// ---------------------------------------------------------------------------------
// Fitted envelope lines for the edge types and split flanks

struct TEnvelopeCase {
  const char* Name;
  TFormType Form;
  bool Chamfered;
  std::set<int32_t> Elements;  // the elements that get a line, in chain order
};

TEST_F(CutContourTest, EnvelopeLinesHaveTheFlankAnglesAndMeetAtTheKnownCorners) {
  const TEnvelopeCase cases[] = {
      {"rounded", {0}, false, {1, 3}},
      {"rounded, split flank 0", {0, true}, false, {0, 1, 3}},
      {"rounded, split flank 0 of outer type 1", {0, true, false, 0, 0, 1}, false, {1, 3}},
      {"chamfer", {2}, true, {1, 2, 3}},
      {"chamfer, both flanks split", {2, true, true}, true, {0, 1, 2, 3, 4}},
      {"edge type 1, split flank 1", {1, false, true}, false, {1, 3, 4}},
  };
  for (const TEnvelopeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProfile profile{c.Chamfered, c.Form.Split0, c.Form.Split1};
    SetFormType(c.Form);
    SetCutLines(2, profile);
    CalcCutContour(0);

    std::vector<bool> enabled(5, false);
    for (int32_t k : c.Elements) enabled[k] = true;
    EXPECT_EQ(ManRegUsed(), enabled);
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_EQ(ElementsWithLine(i), c.Elements);
      for (int32_t k : c.Elements) EXPECT_NEAR(AngleOf(EnvelopeLine(i, k)), TProfile::AngleOf(k), kTolerance) << k;
      // Neighbours in the chain end and start at the intersection of their lines.
      const std::vector<int32_t> chain(c.Elements.begin(), c.Elements.end());
      for (size_t n = 0; n + 1 < chain.size(); ++n) {
        const TdPoint2D corner = profile.Corner(chain[n], chain[n + 1]);
        ExpectPointNear(EnvelopeLine(i, chain[n]).GetEndPoint(), corner);
        ExpectPointNear(EnvelopeLine(i, chain[n + 1]).GetStartPoint(), corner);
      }
      // The ends of the chain stay where the fit put them: at the first and last sample.
      const double startX = X(profile.FirstSample(chain.front()));
      ExpectPointNear(EnvelopeLine(i, chain.front()).GetStartPoint(), TdPoint2D(startX, profile.Height(startX)));
      EXPECT_NEAR(EnvelopeLine(i, chain.back()).GetEndPoint().x, X(profile.LastSample(chain.back())), kTolerance);
      for (int32_t k : c.Elements) {
        EXPECT_NEAR(FittedSegment(i, k).Low, X(profile.FirstSample(k)), 1e-12) << k;
        EXPECT_NEAR(FittedSegment(i, k).High, X(profile.LastSample(k)), 1e-12) << k;
      }
    }
    EXPECT_NEAR(WedgeAngle(), 180 - kInner0 - kInner1, kTolerance);
    EXPECT_EQ(WedgeCount(), 2);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_CutRes_CutContourValid));
    EXPECT_EQ(GeometryState(), 0);
  }
}

TEST_F(CutContourTest, FitsSkipInvalidSamplesAndLeaveTheValidityAsItWas) {
  const TProfile profile{};
  SetCutLines(3, profile);
  // Line i loses its first 10 i samples; a wild height on an invalid flank sample
  // must not move the fit.
  for (int32_t i = 0; i < 3; ++i) {
    if (i > 0) Line(i).SetValidRange(0, 10 * i, 0);
    Line(i).Set(450, 1e3);
    Line(i).SetValidRange(450, 1, 0);
  }
  std::vector<std::vector<uint8_t>> before;
  for (int32_t i = 0; i < 3; ++i) before.push_back(ValidityOf(i));

  CalcCutContour(0);

  const int32_t lastFlank0 = kZeroId - 26;  // x = -0.026
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ValidityOf(i), before[i]);
    EXPECT_NEAR(AngleOf(EnvelopeLine(i, 3)), -kInner1, kTolerance);
    const TFittedSegment flank0 = FittedSegment(i, 1), flank1 = FittedSegment(i, 3);
    EXPECT_NEAR(flank0.Low, X(10 * i), 1e-12);
    EXPECT_NEAR(flank0.High, X(lastFlank0), 1e-12);
    EXPECT_NEAR(flank1.Low, X(kZeroId + 26), 1e-12);
    EXPECT_NEAR(flank1.High, X(kSamples - 1), 1e-12);
    // Segments of the elements without a line stay 0; the ridge is not fitted on
    // a rounded edge although its samples are classed as top.
    EXPECT_EQ(FittedSegment(i, 2).Low, 0);
    EXPECT_EQ(FittedSegment(i, 2).High, 0);
  }
  const TSegmentRange flank0 = SegmentRange(1);
  EXPECT_TRUE(flank0.Valid);
  EXPECT_NEAR(flank0.LowMin, X(0), 1e-12);
  EXPECT_NEAR(flank0.LowMax, X(20), 1e-12);
  EXPECT_NEAR(flank0.LowMean, X(10), 1e-12);
  EXPECT_NEAR(flank0.HighMin, X(lastFlank0), 1e-12);
  EXPECT_NEAR(flank0.HighMean, X(lastFlank0), 1e-12);
  EXPECT_TRUE(SegmentRange(3).Valid);
  for (int32_t k : {0, 2, 4}) EXPECT_FALSE(SegmentRange(k).Valid) << k;
  EXPECT_NEAR(WedgeAngle(), 110, kTolerance);
  EXPECT_EQ(WedgeCount(), 3);
}

// ---------------------------------------------------------------------------------
// Virtual inner flanks

struct TVirtualCase {
  const char* Name;
  int32_t Inner0, Inner1;
  double ChamferAngle;
  int32_t Built;         // the virtual element
  double ExpectedAngle;  // its direction, degrees
};

TEST_F(CutContourTest, VirtualFlankMakesTheNominalWedgeAngleAndTouchesTheProfile) {
  const TVirtualCase cases[] = {
      {"flank 0 steeper than the profile", 1, 0, 100, 1, -kInner1 + 80},
      {"flank 0 shallower than the profile", 1, 0, 130, 1, -kInner1 + 50},
      {"flank 1", 0, 1, 80, 3, kInner0 - 100},
  };
  const TProfile profile{};
  for (const TVirtualCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetFormType({0, false, false, c.Inner0, c.Inner1, 0, 0, c.ChamferAngle});
    SetCutLines(2, profile);
    CalcCutContour(0);

    EXPECT_EQ(ElementsWithLine(0), (std::set<int32_t>{1, 3}));
    EXPECT_EQ(ManRegUsed(), (std::vector<bool>{false, c.Inner0 == 0, false, c.Inner1 == 0, false}));
    EXPECT_NEAR(WedgeAngle(), c.ChamferAngle, kTolerance);
    EXPECT_EQ(WedgeCount(), 2);
    const TdLine2D built = EnvelopeLine(0, c.Built);
    EXPECT_NEAR(AngleOf(built), c.ExpectedAngle, kTolerance);
    // It starts at a sample of its own side, and no sample of that side lies beyond it.
    const double startX = FittedSegment(0, c.Built).Low;
    const int32_t touching = static_cast<int32_t>(std::lround(startX / kXInc)) + kZeroId;
    EXPECT_NEAR(startX, X(touching), 1e-12);
    EXPECT_EQ(touching < kZeroId, c.Built == 1);
    const TdPoint2D p(X(touching), profile.Height(X(touching)));
    const double a = Radians(c.ExpectedAngle);
    const int32_t first = c.Built == 1 ? 0 : kZeroId, end = c.Built == 1 ? kZeroId : kSamples;
    for (int32_t j = first; j < end; ++j) {
      const double out = -(X(j) - p.x) * std::sin(a) + (profile.Height(X(j)) - p.y) * std::cos(a);
      ASSERT_LE(out, 1e-12) << j;
    }
    // The virtual flank joins the real one at their intersection.
    ExpectPointNear(EnvelopeLine(0, 1).GetEndPoint(), EnvelopeLine(0, 3).GetStartPoint());
  }
}

TEST_F(CutContourTest, InnerFlankTypesOtherThanZeroFitNoLine) {
  const TProfile profile{false, true, true};
  SetCutLines(1, profile);

  // Both of type 1: neither is fitted, so neither virtual flank can be built.
  SetFormType({0, true, true, 1, 1});
  CalcCutContour(0);
  EXPECT_EQ(ElementsWithLine(0), (std::set<int32_t>{0, 4}));
  EXPECT_EQ(WedgeCount(), 0);

  // Type 2 is neither fitted nor virtual.
  SetFormType({0, true, true, 2, 0});
  CalcCutContour(0);
  EXPECT_EQ(ElementsWithLine(0), (std::set<int32_t>{0, 3, 4}));
  EXPECT_EQ(ManRegUsed(), (std::vector<bool>{true, false, false, true, true}));
}

TEST_F(CutContourTest, NoWedgeAngleLeavesTheInvalidatedResult) {
  SetCutLines(2, TProfile{});
  SetFormType({0, false, false, 2, 0});
  GetParamAs<double>(VRK_PID_CutRes_WedgeAngle).Value = 7;
  GetParamAs<int32_t>(VRK_PID_CutRes_WedgeAngleCount).Value = 7;

  vrk_CE_RunFunction(24, 0);  // invalidates step 24, then runs it

  EXPECT_EQ(EngineState().LastExecutedStep, 24);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_CutRes_CutContourValid));
  EXPECT_EQ(ElementsWithLine(1), (std::set<int32_t>{3}));
  EXPECT_EQ(WedgeAngle(), 0);
  EXPECT_EQ(WedgeCount(), 0);
}

// ---------------------------------------------------------------------------------
// Manual element regions and small selections

TEST_F(CutContourTest, ManualRegionsSelectTruncatedIndexRanges) {
  TProfile profile{};
  SetCutLines(1, profile);
  for (int32_t j = 0; j < kSamples; ++j) Mask(0).Set(j, 0);  // the class mask is not used
  GetParamAs<bool>(VRK_PID_Lev_useManCont).Value = true;
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_1).Value = -0.2505;  // index 49.5 -> 49
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_1).Value = -0.0404;  // index 259.6 -> 259
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_3).Value = 0.2;      // low above high: nothing
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_3).Value = 0.1;

  CalcCutContour(0);

  EXPECT_EQ(ElementsWithLine(0), (std::set<int32_t>{1}));
  EXPECT_NEAR(AngleOf(EnvelopeLine(0, 1)), kInner0, kTolerance);
  EXPECT_NEAR(FittedSegment(0, 1).Low, X(49), 1e-12);
  EXPECT_NEAR(FittedSegment(0, 1).High, X(259), 1e-12);
  EXPECT_EQ(ManRegUsed(), (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(WedgeCount(), 0);
}

TEST_F(CutContourTest, OneSampleGivesNoLineAndTwoGiveTheLineThroughBoth) {
  TProfile profile{};
  SetCutLines(1, profile);
  GetParamAs<bool>(VRK_PID_Lev_useManCont).Value = true;
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_1).Value = X(100) + 0.0003;
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_1).Value = X(100) + 0.0003;
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_3).Value = X(400) + 0.0003;
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_3).Value = X(401) + 0.0003;

  CalcCutContour(0);

  EXPECT_FALSE(EnvelopeLine(0, 1).Valid);
  EXPECT_EQ(FittedSegment(0, 1).Low, 0);
  const TdLine2D two = EnvelopeLine(0, 3);
  ASSERT_TRUE(two.Valid);
  ExpectPointNear(two.GetStartPoint(), TdPoint2D(X(400), profile.Height(X(400))));
  ExpectPointNear(two.GetEndPoint(), TdPoint2D(X(401), profile.Height(X(401))));
}

// ---------------------------------------------------------------------------------
// Failures (the protocol itself: step_protocol_table_test.cpp)

TEST_F(CutContourTest, ParallelNeighboursFailAndLeaveTheValidityAsItWas) {
  SetCutLines(1, TProfile{});
  for (int32_t j = 0; j < kSamples; ++j) Line(0).Set(j, 0.25);  // both flanks level
  Line(0).SetValidRange(10, 5, 0);
  const std::vector<uint8_t> before = ValidityOf(0);

  EXPECT_EQ(ErrorCodeOf([] { CalcCutContour(0); }), -104);

  EXPECT_EQ(ValidityOf(0), before);
  EXPECT_EQ(GeometryState(), 41);
  EXPECT_FALSE(ParamValue<bool>(VRK_PID_CutRes_CutContourValid));
}

// A sample that lies exactly on the normal through the other flank's start has its
// foot point there (itself): the virtual flank is still built.
TEST_F(CutContourTest, SampleOnTheNormalOfTheVirtualFlankIsMeasured) {
  const int32_t flatFrom = kZeroId - 3;
  SetCutLines(1, TProfile{});
  for (int32_t j = 0; j < kSamples; ++j) {
    const bool flat = j >= flatFrom;  // a level inner flank 1 that starts before the origin
    Line(0).Set(j, flat ? 0 : (X(j) - X(flatFrom)) * std::tan(Radians(kInner0)));
    Mask(0).Set(j, flat ? 4 : 0);
  }
  SetFormType({0, false, false, 1, 0, 0, 0, 130});

  // The fitted flank starts exactly on a sample left of the origin, which therefore
  // lies on the normal of the virtual flank through that start.
  const double normal = Radians(180 - 130) + kPi / 2;
  TdLine2D g;
  g.x = X(flatFrom);
  g.DirX = std::cos(normal);
  g.DirY = std::sin(normal);
  EXPECT_EQ(ErrorCodeOf([&] { g.Perpendicular(TdPoint2D(X(flatFrom), 0)); }), -104);

  EXPECT_EQ(ErrorCodeOf([] { CalcCutContour(0); }), 0);
  EXPECT_EQ(FittedSegment(0, 3).Low, X(flatFrom));
  EXPECT_NEAR(AngleOf(EnvelopeLine(0, 1)), 50, kTolerance);
  EXPECT_NEAR(FittedSegment(0, 1).Low, X(0), 1e-12);  // the outermost sample touches
  EXPECT_NEAR(WedgeAngle(), 130, kTolerance);
}

// A corner that falls behind the start of a flank reverses that flank's segment;
// the wedge angle is still the angle between the two flank lines.
TEST_F(CutContourTest, ReversedFlankAtACornerKeepsTheWedgeAngle) {
  SetCutLines(1, TProfile{true});
  const double tan35 = std::tan(Radians(35));
  for (int32_t j = 0; j < kSamples; ++j) {
    const double x = X(j);
    const int32_t element = x < -0.1 ? 1 : x < 0.1 ? 2 : 3;
    const double z = element == 1 ? x * std::tan(Radians(kInner0))
                     : element == 2 ? -0.06 + x * tan35  // a top that meets flank 0 at x = -0.43
                                    : -x * std::tan(Radians(kInner1));
    Line(0).Set(j, z);
    Mask(0).Set(j, element + 1);
  }
  SetFormType({2});

  CalcCutContour(0);

  const TdLine2D flank0 = EnvelopeLine(0, 1);
  EXPECT_LT(flank0.DirX, 0);  // it runs back from its start to the corner
  EXPECT_NEAR(flank0.GetEndPoint().x, -0.06 / (std::tan(Radians(kInner0)) - tan35), kTolerance);
  EXPECT_NEAR(WedgeAngle(), 180 - kInner0 - kInner1, kTolerance);
}

// ---------------------------------------------------------------------------------
// Segment ranges over the cut lines, as step 25 recomputes them

TEST_F(CutContourTest, SegmentRangesOverTheLinesWithAValidElementLine) {
  struct TRow {
    bool Valid;
    double Low, High;
  };
  // Element 1 of three cut lines; line 1's invalid line does not count.
  const TRow rows[] = {{true, -0.2, -0.05}, {false, -9, 9}, {true, -0.1, -0.03}};
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 3;
  for (int32_t id : {VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) SetLineSubArrayCount(id, 3);
  for (int32_t i = 0; i < 3; ++i) {
    TdLine2DAr& lines = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
    TDoubleAr& low = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, i);
    TDoubleAr& high = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, i);
    lines.SetSize(5);
    low.SetSize(5);
    high.SetSize(5);
    TdLine2D line;
    line.Valid = rows[i].Valid;
    lines.Set(1, line);
    low.Set(1, rows[i].Low);
    high.Set(1, rows[i].High);
    low.Set(2, 5);  // element 2 has no valid line anywhere
  }

  CalcSegmentRanges();

  const TSegmentRange range = SegmentRange(1);
  EXPECT_TRUE(range.Valid);
  EXPECT_EQ(range.LowMin, -0.2);
  EXPECT_EQ(range.LowMax, -0.1);
  EXPECT_DOUBLE_EQ(range.LowMean, -0.15);
  EXPECT_EQ(range.HighMin, -0.05);
  EXPECT_EQ(range.HighMax, -0.03);
  EXPECT_DOUBLE_EQ(range.HighMean, -0.04);
  const TSegmentRange none = SegmentRange(2);
  EXPECT_FALSE(none.Valid);
  EXPECT_EQ(none.LowMin, 0);
  EXPECT_EQ(none.LowMean, 0);
}

// ---------------------------------------------------------------------------------
// Inputs a host can leave inconsistent

// A corner beyond the end of the following line reverses that line: it then runs
// from the corner back to the x where it ended.
TEST_F(CutContourTest, CornerBeyondTheFollowingLinesEndReversesIt) {
  SetCutLines(1, TProfile{true});
  const double tan35 = std::tan(Radians(35)), tanInner0 = std::tan(Radians(kInner0));
  const double tanInner1 = std::tan(Radians(kInner1));
  const double top = -0.575;  // the top z = top + x tan 35 meets flank 1 at x = 0.45
  for (int32_t j = 0; j < kSamples; ++j) {
    const double x = X(j);
    const int32_t element = x < -0.1 ? 1 : x < 0.1 ? 2 : 3;
    Line(0).Set(j, element == 1 ? x * tanInner0 : element == 2 ? top + x * tan35 : -x * tanInner1);
    Mask(0).Set(j, element + 1);
  }
  SetFormType({2});

  CalcCutContour(0);

  const TdLine2D flank1 = EnvelopeLine(0, 3);
  const double corner = -top / (tan35 + tanInner1);
  EXPECT_LT(flank1.DirX, 0);
  EXPECT_NEAR(flank1.GetStartPoint().x, corner, kTolerance);
  EXPECT_NEAR(flank1.GetEndPoint().x, X(kSamples - 1), kTolerance);
  EXPECT_NEAR(EnvelopeLine(0, 2).GetEndPoint().x, corner, kTolerance);
  EXPECT_NEAR(WedgeAngle(), 180 - kInner0 - kInner1, kTolerance);
}

// A virtual flank 0 built from an inner flank 1 that rises at 50 degrees points at
// 190 degrees; its wedge angle with that flank is still the nominal 40, not 400.
TEST_F(CutContourTest, WedgeAngleOfAVirtualFlankPastHalfATurnIsWrapped) {
  SetCutLines(1, TProfile{});
  for (int32_t j = 0; j < kSamples; ++j) {
    Line(0).Set(j, X(j) * std::tan(Radians(50)));
    Mask(0).Set(j, X(j) > 0 ? 4 : 0);
  }
  SetFormType({0, false, false, 1, 0, 0, 0, 40});

  CalcCutContour(0);

  ASSERT_TRUE(EnvelopeLine(0, 1).Valid);
  EXPECT_NEAR(AngleOf(EnvelopeLine(0, 1)), 190 - 360, kTolerance);
  EXPECT_NEAR(WedgeAngle(), 40, kTolerance);
  EXPECT_EQ(WedgeCount(), 1);
}

// The zero index outside the line: the side of a virtual flank that lies outside
// has no sample, so that flank is not built; the other side is the whole line.
TEST_F(CutContourTest, ZeroIndexOutsideTheLineLimitsTheVirtualFlanksToTheLine) {
  const TProfile profile{};
  for (int32_t zeroId : {-5, kSamples + 10}) {
    SCOPED_TRACE(zeroId);
    SetCutLines(1, profile);
    GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = zeroId;
    SetFormType({0, false, false, 1, 0, 0, 0, 110});
    CalcCutContour(0);
    EXPECT_EQ(EnvelopeLine(0, 1).Valid, zeroId > 0);
    SetFormType({0, false, false, 0, 1, 0, 0, 110});
    CalcCutContour(0);
    EXPECT_EQ(EnvelopeLine(0, 3).Valid, zeroId < kSamples);
  }
}

// Manual regions beyond the int range saturate, and NaN counts as the lowest index:
// a region from NaN up to +inf selects every sample, one up to NaN none.
TEST_F(CutContourTest, SaturatedAndNaNManualRegionsSelectAllOrNothing) {
  const TProfile profile{};
  SetCutLines(1, profile);
  for (int32_t j = 0; j < kSamples; ++j) Line(0).Set(j, 0.001 * j);  // a straight line
  GetParamAs<bool>(VRK_PID_Lev_useManCont).Value = true;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_1).Value = nan;
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_1).Value = inf;
  GetParamAs<double>(VRK_PID_Cut_ManRegLo_3).Value = -1e300;
  GetParamAs<double>(VRK_PID_Cut_ManRegHi_3).Value = nan;

  CalcCutContour(0);

  EXPECT_TRUE(EnvelopeLine(0, 1).Valid);
  EXPECT_NEAR(FittedSegment(0, 1).Low, X(0), 1e-12);
  EXPECT_NEAR(FittedSegment(0, 1).High, X(kSamples - 1), 1e-12);
  EXPECT_FALSE(EnvelopeLine(0, 3).Valid);
}

TEST_F(CutContourTest, CountsTheCutLinesDoNotHoldFailBeforeAnythingIsMade) {
  const struct {
    const char* Name;
    std::function<void()> Arrange;
  } cases[] = {
      {"line count far above the cut lines",
       [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 8000000; }},
      {"line count below the cut lines", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 1; }},
      {"short class mask", [] { Mask(1).SetSize(10); }},
      {"another line length", [] { GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = kSamples - 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    SetUp();
    SetCutLines(2, TProfile{});
    c.Arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcCutContour(0); }), ErrorCode::IndexOutside);
    EXPECT_EQ(GetLineArrayOfArrays(VRK_LID_Cut_EnvLines).Count, 0);
    EXPECT_EQ(GeometryState(), 41);
  }
}

}  // namespace
