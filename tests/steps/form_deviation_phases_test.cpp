// The phases of the form deviation on plain cut-line records, without the engine:
// analytic wedges and rounded ridges whose flank lines, top point, tilt and nominal
// shape are known in closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/error.h"
#include "base/portable_math.h"
#include "base/rounding.h"
#include "steps/evaluation/form_deviation_contour.h"
#include "steps/evaluation/form_deviation_cut.h"
#include "steps/evaluation/form_deviation_flanks.h"
#include "steps/evaluation/form_deviation_shape.h"
#include "support/engine_state.h"
#include "tools/edge_image/edge_image.h"

namespace {

using pmath::kPi;
constexpr int32_t kSamples = 1201;
constexpr int32_t kZero = 600;
constexpr double kStep = 0.001 / 3;
// Height of the sharp corner. The leveling turns about x = 0, z = 0, so a higher
// corner would move the leveled apex (and the areas with it) farther along the line.
constexpr double kTop = 0.01;

double Radians(double degrees) { return degrees * kPi / 180; }

// A ridge of the edge generator on the grid, with its sharp corner at (0, kTop).
class TRidge {
 public:
  TRidge(double radius, double angleLo, double angleHi) : heights_(kSamples), refZ_(kSamples), deltaZ_(kSamples) {
    grid.Samples = kSamples;
    grid.Step = kStep;
    grid.ZeroId = kZero;
    BuildAbscissae(grid);
    TEdgeShape shape;
    shape.Radius = radius;
    shape.FlankAngleLo = angleLo;
    shape.FlankAngleHi = angleHi;
    for (int32_t i = 0; i < kSamples; ++i) heights_[i] = kTop + EdgeProfileHeight(shape, grid.X[i]);
    areas.LoFirst = RoundToInt(-0.15 / kStep);
    areas.LoLast = RoundToInt(-0.05 / kStep);
    areas.HiFirst = RoundToInt(0.05 / kStep);
    areas.HiLast = RoundToInt(0.15 / kStep);
    cut.Heights = heights_.data();
    cut.First = 0;
    cut.Last = kSamples - 1;
    cut.RefZ = refZ_.data();
    cut.DeltaZ = deltaZ_.data();
    PlaceFlankAreas(cut, areas, kZero, false, kSamples);
  }

  // Phases 1 to 3 as the step runs them on one cut line.
  void Level() {
    FitMeasuredFlanks(grid, cut);
    cut.ZeroId = kZero;
    LevelOnBisector(grid, areas, cut);
    Relevel(grid, areas, cut);
  }

  TFDvGrid grid;
  TFDvAreaOffsets areas;
  TFDvCut cut;

 private:
  std::vector<double> heights_, refZ_, deltaZ_;
};

double AngleOf(const TdLine2D& line) { return std::atan2(line.DirY, line.DirX); }

TEST(FormDeviationPhases, FlankLinesOfAWedgeMeetAtItsCorner) {
  struct TCase {
    double lo, hi;
  };
  for (const TCase c : {TCase{40, 40}, TCase{50, 30}, TCase{20, 65}}) {
    SCOPED_TRACE(c.lo);
    TRidge wedge(0, c.lo, c.hi);
    ASSERT_TRUE(FitMeasuredFlanks(wedge.grid, wedge.cut));
    EXPECT_NEAR(wedge.cut.Top.x, 0, 1e-12);
    EXPECT_NEAR(wedge.cut.Top.y, kTop, 1e-12);
    EXPECT_NEAR(AngleOf(wedge.cut.Lo), Radians(c.lo), 1e-12);
    // The upper line is fitted backwards: it runs from the outer end to the top.
    EXPECT_NEAR(AngleOf(wedge.cut.Hi), kPi - Radians(c.hi), 1e-12);
    EXPECT_NEAR(wedge.cut.Lo.GetEndPoint().x, wedge.cut.Top.x, 1e-12);
    EXPECT_NEAR(wedge.cut.Hi.GetEndPoint().x, wedge.cut.Top.x, 1e-12);
    EXPECT_NEAR(wedge.cut.Angle, 180 - c.lo - c.hi, 1e-9);
  }
}

// The turned samples land on the nearest sample of the grid, up to half a sample
// off their own abscissa; lines fitted on the leveled profile carry that error.
constexpr double kLeveledAngle = 1e-4;    // radians
constexpr double kLeveledPosition = 1e-5;  // mm

TEST(FormDeviationPhases, LevelingTurnsTheBisectorUpright) {
  TRidge ridge(0.02, 50, 30);
  ridge.Level();
  // Half the difference of the flank slopes, measured on the measured profile.
  EXPECT_NEAR(ridge.cut.Slope, Radians(10), kLeveledAngle);
  // On the leveled profile both flanks fall at the mean slope.
  EXPECT_NEAR(AngleOf(ridge.cut.Lo), Radians(40), kLeveledAngle);
  EXPECT_NEAR(AngleOf(ridge.cut.Hi), kPi - Radians(40), kLeveledAngle);
  EXPECT_NEAR(ridge.cut.Angle, 100, kLeveledAngle * 180 / kPi);
  // The apex: the point of the rounding on the bisector, at its turned abscissa.
  const double centerX = (-0.02 / std::cos(Radians(30)) + 0.02 / std::cos(Radians(50))) /
                         (std::tan(Radians(50)) + std::tan(Radians(30)));
  const double centerZ = kTop + centerX * std::tan(Radians(50)) - 0.02 / std::cos(Radians(50));
  const TdPoint2D apex = TFDvTurn(ridge.cut.Slope)
                             .Turn(centerX - 0.02 * std::sin(Radians(10)), centerZ + 0.02 * std::cos(Radians(10)));
  EXPECT_NEAR(ridge.cut.ZeroId, ridge.grid.IndexOf(apex.x), 2);
  EXPECT_EQ(ridge.cut.LoArea.First, ridge.cut.ZeroId + ridge.areas.LoFirst);
  EXPECT_EQ(ridge.cut.HiArea.Last, ridge.cut.ZeroId + ridge.areas.HiLast);
}

TEST(FormDeviationPhases, UntiltedProfileIsCopied) {
  TRidge ridge(0.02, 40, 40);
  FitMeasuredFlanks(ridge.grid, ridge.cut);
  ridge.cut.ZeroId = kZero;
  // Flank directions whose angles add up to exactly pi: s = 0.
  for (TdLine2D* line : {&ridge.cut.Lo, &ridge.cut.Hi}) {
    line->DirX = 0;
    line->DirY = 1;
  }
  LevelOnBisector(ridge.grid, ridge.areas, ridge.cut);
  EXPECT_EQ(ridge.cut.Slope, 0);
  EXPECT_EQ(ridge.cut.ZeroId, kZero);
  EXPECT_EQ(ridge.cut.LoArea.First, kZero + ridge.areas.LoFirst);
  EXPECT_TRUE(std::equal(ridge.cut.Heights, ridge.cut.Heights + kSamples, ridge.cut.RefZ));
  EXPECT_FALSE(Relevel(ridge.grid, ridge.areas, ridge.cut));
}

TEST(FormDeviationPhases, RelevelingNeedsBothLines) {
  TRidge ridge(0.02, 50, 30);
  FitMeasuredFlanks(ridge.grid, ridge.cut);
  ridge.cut.ZeroId = kZero;
  LevelOnBisector(ridge.grid, ridge.areas, ridge.cut);
  const double slope = ridge.cut.Slope;
  const std::vector<double> leveled(ridge.cut.RefZ, ridge.cut.RefZ + kSamples);
  ridge.cut.Hi.Valid = false;
  // The default line's angle 0 would turn the profile by almost -45 degrees.
  EXPECT_FALSE(Relevel(ridge.grid, ridge.areas, ridge.cut));
  EXPECT_EQ(ridge.cut.Slope, slope);
  EXPECT_TRUE(std::equal(leveled.begin(), leveled.end(), ridge.cut.RefZ));
}

// A valid range of one sample leaves the apex search nothing to look at: the apex
// stays where phase 1 put it, and the fits on the (empty) leveled profile fail.
TEST(FormDeviationPhases, NoApexKeepsTheApexOfPhaseOne) {
  TRidge ridge(0.02, 50, 30);
  ridge.cut.First = ridge.cut.Last = 700;
  // Areas that phase 1 can still fit around that sample: upper left of lower.
  ridge.cut.HiArea = TFDvArea{100, 400, -1};
  ridge.cut.LoArea = TFDvArea{700, 1000, -1};
  ASSERT_TRUE(FitMeasuredFlanks(ridge.grid, ridge.cut));
  ridge.cut.ZeroId = kZero;
  EXPECT_EQ(ErrorCodeOf([&] { LevelOnBisector(ridge.grid, ridge.areas, ridge.cut); }), -104);
  EXPECT_NE(ridge.cut.Slope, 0);
  EXPECT_EQ(ridge.cut.ZeroId, kZero);
}

TEST(FormDeviationPhases, FlankFitsNeedThreeSamples) {
  TRidge ridge(0.02, 40, 40);
  ridge.cut.LoArea.Last = ridge.cut.LoArea.First + 1;
  EXPECT_EQ(ErrorCodeOf([&] { FitMeasuredFlanks(ridge.grid, ridge.cut); }), -104);
  TRidge late(0.02, 40, 40);
  late.cut.Last = late.cut.HiArea.First + 2;  // the upper area ends at the valid range
  EXPECT_EQ(ErrorCodeOf([&] { FitMeasuredFlanks(late.grid, late.cut); }), -104);
}

// A leveled wedge of opening angle w with its top point at t.
TFDvCut Wedge(double w, TdPoint2D t) {
  const double slope = Radians(90 - w / 2);
  TFDvCut cut;
  cut.Top = t;
  cut.Lo = TdLine2D(TdPoint2D(t.x - pmath::Cos(slope), t.y - pmath::Sin(slope)), t);
  cut.Hi = TdLine2D(TdPoint2D(t.x + pmath::Cos(slope), t.y - pmath::Sin(slope)), t);
  cut.Angle = w;
  cut.ZeroId = kZero;
  return cut;
}

TFDvGrid Grid() {
  TFDvGrid grid;
  grid.Samples = kSamples;
  grid.Step = kStep;
  grid.ZeroId = kZero;
  BuildAbscissae(grid);
  return grid;
}

TFDvAreaOffsets Areas() { return TFDvAreaOffsets{-400, -100, 100, 400}; }

TFDvShape Circle(double radius) {
  TFDvShape circle;
  circle.Kind = TFDvShapeKind::Circle;
  circle.Radius = radius;
  return circle;
}

TEST(FormDeviationPhases, CircleCenterLiesOnTheBisector) {
  const TFDvGrid grid = Grid();
  const double r = 0.02;
  const TFDvShape circle = Circle(r);
  for (double w : {60.0, 100.0, 140.0}) {
    SCOPED_TRACE(w);
    TFDvCut cut = Wedge(w, TdPoint2D(0.001, kTop));
    ASSERT_TRUE(PlaceNominalShape(grid, Areas(), circle, cut));
    EXPECT_NEAR(cut.Center.x, 0.001, 1e-15);
    EXPECT_NEAR(cut.Center.y, kTop - r / std::sin(Radians(w / 2)), 1e-15);
    EXPECT_EQ(cut.Radius, r);
    EXPECT_EQ(cut.DeltaLo, 1e-10);
    EXPECT_EQ(cut.LoTangent.Len, 1e-10);
    // The tangent points lie r / tan(w / 2) down each flank from the top.
    const double down = r / std::tan(Radians(w / 2));
    const double half = Radians(90 - w / 2);
    EXPECT_NEAR(cut.LoTangent.x, 0.001 - down * std::cos(half), 1e-15);
    EXPECT_NEAR(cut.HiTangent.x, 0.001 + down * std::cos(half), 1e-15);
    EXPECT_EQ(cut.ArcFirst, grid.IndexOf(cut.LoTangent.GetEndPoint().x));
    EXPECT_EQ(cut.ArcLast, grid.IndexOf(cut.HiTangent.GetEndPoint().x));
    // The areas stand around the apex with their ends toward it as limits.
    EXPECT_EQ(cut.LoArea.Dev, kZero - 100);
    EXPECT_EQ(cut.HiArea.Dev, kZero + 100);
  }
}

TEST(FormDeviationPhases, EllipseOfEqualAxesIsTheCircle) {
  const TFDvGrid grid = Grid();
  const TFDvShape circle = Circle(0.02);
  TFDvShape ellipse;
  ellipse.Kind = TFDvShapeKind::Ellipse;
  ellipse.A = ellipse.B = 0.02;
  // An unsymmetric leveled pair of flanks as well: the touching points still agree.
  for (const double fall : {0.84, 1.2, 3.0}) {
    TFDvCut round = Wedge(100, TdPoint2D(0, kTop));
    round.Hi = TdLine2D(TdPoint2D(1, kTop - fall), TdPoint2D(0, kTop));
    round.Angle = (AngleOf(round.Hi) - AngleOf(round.Lo)) * 180 / kPi;
    TFDvCut oval = round;
    ASSERT_TRUE(PlaceNominalShape(grid, Areas(), circle, round));
    ASSERT_TRUE(PlaceNominalShape(grid, Areas(), ellipse, oval));
    EXPECT_NEAR(oval.Center.x, round.Center.x, 1e-14);
    EXPECT_NEAR(oval.Center.y, round.Center.y, 1e-14);
    EXPECT_NEAR(oval.LoTangent.x, round.LoTangent.x, 1e-14);
    EXPECT_NEAR(oval.HiTangent.y, round.HiTangent.y, 1e-14);
    EXPECT_EQ(oval.EllipseA, 0.02);
    EXPECT_EQ(oval.Radius, 0);
    EXPECT_EQ(oval.DeltaHi, 1e-8);
  }
}

TEST(FormDeviationPhases, EllipseTangentPoints) {
  TdPoint2D p;
  // A horizontal tangent touches the top, without dividing by its slope.
  ASSERT_TRUE(EllipseTangentPoint(0.05, 0.03, 0, &p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0.03);
  // On a circle the point of slope tan(a) lies at angle a left of the top.
  ASSERT_TRUE(EllipseTangentPoint(0.02, 0.02, std::tan(Radians(40)), &p));
  EXPECT_NEAR(p.x, -0.02 * std::sin(Radians(40)), 1e-16);
  EXPECT_NEAR(p.y, 0.02 * std::cos(Radians(40)), 1e-16);
  // On the ellipse: the point lies on it and the tangent there has the slope.
  ASSERT_TRUE(EllipseTangentPoint(0.05, 0.03, -0.7, &p));
  EXPECT_NEAR(p.x * p.x / 0.0025 + p.y * p.y / 0.0009, 1, 1e-14);
  EXPECT_NEAR(-(0.0009 * p.x) / (0.0025 * p.y), -0.7, 1e-13);
}

TEST(FormDeviationPhases, NoShapeBelowHalfADegreeOrWithoutBothLines) {
  const TFDvGrid grid = Grid();
  const TFDvShape circle = Circle(0.02);
  TFDvCut narrow = Wedge(0.4, TdPoint2D(0, kTop));
  EXPECT_FALSE(PlaceNominalShape(grid, Areas(), circle, narrow));
  EXPECT_EQ(narrow.Radius, 0);
  EXPECT_FALSE(narrow.LoTangent.Valid);
  TFDvCut oneLine = Wedge(100, TdPoint2D(0, kTop));
  oneLine.Lo.Valid = false;
  EXPECT_FALSE(PlaceNominalShape(grid, Areas(), circle, oneLine));
  TFDvCut none = Wedge(100, TdPoint2D(0, kTop));
  EXPECT_FALSE(PlaceNominalShape(grid, Areas(), TFDvShape(), none));
}

TEST(FormDeviationPhases, TurningBackUndoesTheLeveling) {
  TRidge ridge(0.02, 50, 30);
  ridge.Level();
  const TFDvShape circle = Circle(0.02);
  ASSERT_TRUE(PlaceNominalShape(ridge.grid, ridge.areas, circle, ridge.cut));
  ASSERT_TRUE(TurnBackToMeasuredFrame(ridge.grid, ridge.cut));
  // The profile's own rounding: the nominal circle is the measured one.
  const double centerX = (-0.02 / std::cos(Radians(30)) + 0.02 / std::cos(Radians(50))) /
                         (std::tan(Radians(50)) + std::tan(Radians(30)));
  const double centerZ = kTop + centerX * std::tan(Radians(50)) - 0.02 / std::cos(Radians(50));
  EXPECT_NEAR(ridge.cut.Center.x, centerX, kLeveledPosition);
  EXPECT_NEAR(ridge.cut.Center.y, centerZ, kLeveledPosition);
  EXPECT_NEAR(ridge.cut.Top.x, 0, kLeveledPosition);
  EXPECT_NEAR(ridge.cut.Top.y, kTop, kLeveledPosition);
  EXPECT_NEAR(AngleOf(ridge.cut.Lo), Radians(50), kLeveledAngle);
  EXPECT_NEAR(AngleOf(ridge.cut.Hi), kPi - Radians(30), kLeveledAngle);
  // The tangent points on the measured flanks, and the apex on the measured line.
  EXPECT_NEAR(ridge.cut.LoTangent.x, centerX - 0.02 * std::sin(Radians(50)), kLeveledPosition);
  EXPECT_NEAR(ridge.cut.HiTangent.x, centerX + 0.02 * std::sin(Radians(30)), kLeveledPosition);
  EXPECT_NEAR(ridge.cut.ZeroId, ridge.grid.IndexOf(centerX - 0.02 * std::sin(Radians(10))), 2);
}

TEST(FormDeviationPhases, DefaultLinesCannotBeTurnedBack) {
  TRidge ridge(0.02, 50, 30);
  ridge.Level();
  // No shape: the tangent lines have no length.
  EXPECT_EQ(ErrorCodeOf([&] { TurnBackToMeasuredFrame(ridge.grid, ridge.cut); }), -104);
}

TEST(FormDeviationPhases, ContourOnlyBetweenOrderedTangentPoints) {
  TRidge ridge(0.02, 40, 40);
  ridge.Level();
  const TFDvShape circle = Circle(0.02);
  ASSERT_TRUE(PlaceNominalShape(ridge.grid, ridge.areas, circle, ridge.cut));
  struct TCase {
    const char* name;
    void (*spoil)(TFDvCut&);
  };
  const TCase cases[] = {
      {"tangent points swapped", [](TFDvCut& c) { std::swap(c.LoTangent, c.HiTangent); }},
      {"no arc", [](TFDvCut& c) { c.ArcFirst = c.ArcLast = -1; }},
      {"a tangent line missing", [](TFDvCut& c) { c.HiTangent.Valid = false; }},
      {"no radius", [](TFDvCut& c) { c.Radius = 0; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFDvCut cut = ridge.cut;
    c.spoil(cut);
    std::vector<double> deltaZ(kSamples, 0.0);
    cut.DeltaZ = deltaZ.data();
    MeasureDeviations(ridge.grid, TFDvShapeKind::Circle, cut);
    EXPECT_TRUE(std::all_of(cut.RefZ, cut.RefZ + kSamples, [](double z) { return z == kNoneMarker; }));
    EXPECT_TRUE(std::all_of(deltaZ.begin(), deltaZ.end(), [](double d) { return d == 0; }));
    EXPECT_EQ(cut.DevAll.Count, 0);
  }
}

}  // namespace
