#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "steps/geometry/cut_positions.h"
#include "support/engine_state.h"

namespace {

constexpr double kTolerance = 1e-12;

template <class Array, class T>
void FillLine(int32_t id, const std::vector<T>& values) {
  Array& line = GetLineAs<Array>(id, 0);
  line.SetSize(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) line.Set(static_cast<int32_t>(i), values[i]);
}

std::vector<TdPoint2D> LinePoints(int32_t id) {
  const TdPoint2DAr& line = GetLineAs<TdPoint2DAr>(id, 0);
  std::vector<TdPoint2D> points;
  for (int32_t i = 0; i < line.Count; ++i) points.push_back(line.Get(i));
  return points;
}

// One centre-line point per image column, as step 21 leaves them: X at the column
// positions x0 + k * dx, Y = course(X).
struct ColumnLine {
  std::vector<double> x, y;
  ColumnLine(int32_t columns, double x0, double dx, const std::function<double(double)>& course) {
    for (int32_t k = 0; k < columns; ++k) {
      x.push_back(x0 + k * dx);
      y.push_back(course(x.back()));
    }
  }
};

// The centre line with its raw copies, heights and validity, and step 21's result
// set valid. Columns without a found ridge carry the gap-filled Y as step 21's do.
void SetCenterLine(const std::vector<double>& x, const std::vector<double>& y, std::vector<bool> valid = {}) {
  if (valid.empty()) valid.assign(x.size(), true);
  for (int32_t id : {VRK_LID_CLn_CenterX, VRK_LID_CLn_CenterXRaw}) FillLine<TDoubleAr>(id, x);
  for (int32_t id : {VRK_LID_CLn_CenterY, VRK_LID_CLn_CenterYRaw}) FillLine<TDoubleAr>(id, y);
  FillLine<TDoubleAr>(VRK_LID_CLn_CenterZ, std::vector<double>(x.size(), 0.0));
  for (int32_t id : {VRK_LID_CLn_CenterValid, VRK_LID_CLn_CenterZValid}) FillLine<TBoolAr>(id, valid);
  GetParamAs<bool>(VRK_PID_CLnRes_CenterLineValid).Value = true;
}
void SetCenterLine(const ColumnLine& line) { SetCenterLine(line.x, line.y); }

// n cuts between the leveled borders; cut directions follow the centre line
// unless told otherwise.
void SetCuts(int32_t count, double left, double right, bool followCourse = true) {
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = count;
  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = left;
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = right;
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = followCourse;
}
void SetWindow(int32_t points) { GetParamAs<int32_t>(VRK_PID_Fix_CLn_ContFollowRegLen).Value = points; }

class CutPositionsTest : public EngineTest {
 protected:
  static std::vector<TdPoint2D> Origins() { return LinePoints(VRK_LID_Cut_OrgPt); }
  static std::vector<TdPoint2D> Directions() { return LinePoints(VRK_LID_Cut_OrgSlope); }
  static bool ResultValid() { return ParamValue<bool>(VRK_PID_CLnRes_CutPosValid); }
  static int32_t State() { return GetFunctionState(FunctionGroup::Geometry); }

  void ExpectComputed(int32_t count) {
    EXPECT_EQ(Origins().size(), static_cast<size_t>(count));
    EXPECT_EQ(Directions().size(), static_cast<size_t>(count));
    EXPECT_TRUE(ResultValid());
    EXPECT_EQ(State(), 0);
  }
};

// The direction of a line of this slope turned by +90 degrees.
TdPoint2D NormalOfSlope(double slope) {
  const double length = std::sqrt(1 + slope * slope);
  return TdPoint2D(-slope / length, 1 / length);
}

void ExpectNear(const TdPoint2D& actual, const TdPoint2D& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

TEST_F(CutPositionsTest, StraightLineAlongXGivesEquallySpacedCutsAcrossIt) {
  SetCenterLine(ColumnLine(200, 0.5, 0.01, [](double) { return 0.3; }));
  SetCuts(10, 0.5, 2.5);
  CalcCutPos(0);

  ExpectComputed(10);
  const std::vector<TdPoint2D> origins = Origins(), directions = Directions();
  for (size_t i = 0; i < origins.size(); ++i) {
    EXPECT_NEAR(origins[i].x, 0.6 + 0.2 * static_cast<double>(i), kTolerance);  // middles of ten intervals
    EXPECT_EQ(origins[i].y, 0.3);
    ExpectNear(directions[i], TdPoint2D(0, 1));
  }
}

TEST_F(CutPositionsTest, SlantedLineGivesOriginsOnItAndCutsPerpendicularToIt) {
  const auto course = [](double x) { return 0.1 + 0.25 * x; };
  SetCenterLine(ColumnLine(300, -1.0, 0.01, course));
  SetCuts(7, -1.0, 2.0);
  CalcCutPos(0);

  ExpectComputed(7);
  const std::vector<TdPoint2D> origins = Origins(), directions = Directions();
  for (size_t i = 0; i < origins.size(); ++i) {
    EXPECT_NEAR(origins[i].y, course(origins[i].x), kTolerance);
    ExpectNear(directions[i], NormalOfSlope(0.25));
    EXPECT_NEAR(directions[i].x * 1 + directions[i].y * 0.25, 0, kTolerance);  // perpendicular to (1, 0.25)
  }
  EXPECT_NEAR(origins[1].x - origins[0].x, 3.0 / 7, kTolerance);
}

// On a parabola the least-squares line through equally spaced points that lie
// symmetric about a centre has the parabola's slope at that centre, so the cut
// direction shows where the regression window sat.
struct WindowCase {
  double left;
  int32_t window;
  int32_t cut;
  int32_t center;  // column in the middle of the window
};

TEST_F(CutPositionsTest, DirectionFollowsTheLocalCourseOverTheWindow) {
  constexpr double kCurvature = 0.1, kApex = 1.0;
  const auto slopeAt = [&](double x) { return 2 * kCurvature * (x - kApex); };
  const ColumnLine line(128, 0, 1.0 / 64, [&](double x) { return kCurvature * (x - kApex) * (x - kApex); });
  const WindowCase cases[] = {
      {1.0 / 128, 8, 0, 9},     // cut between columns 8 and 9: the window is 5 .. 13
      {1.0 / 128, 40, 0, 20},   // cut at the start: 0 .. 40, still 41 points
      {1.0 / 128, 40, 3, 57},   // 37 .. 77
      {1.0 / 128, 40, 7, 114},  // cut at the end: 101 .. 127 only
      {0.0, 8, 0, 9},           // cut exactly on column 8: the window moves on to 5 .. 13
      {0.0, 8, 7, 121},         // exactly on column 120
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << ", window " << c.window << ", cut " << c.cut);
    RestoreEngineLoadState();
    SetCenterLine(line);
    SetCuts(8, c.left, c.left + 2);  // cuts every 16 columns
    SetWindow(c.window);
    CalcCutPos(0);
    ExpectNear(Directions()[c.cut], NormalOfSlope(slopeAt(line.x[c.center])));
  }
}

TEST_F(CutPositionsTest, HeightsAreInterpolatedExtrapolatedAtTheStartAndHeldAtTheEnd) {
  SetCenterLine({1, 2, 3, 4}, {10, 12, 11, 20});
  SetCuts(5, 0, 5, false);  // cuts at 0.5, 1.5, 2.5, 3.5, 4.5
  CalcCutPos(0);

  ExpectComputed(5);
  const std::vector<TdPoint2D> expected = {{0.5, 9}, {1.5, 11}, {2.5, 11.5}, {3.5, 15.5}, {4.5, 20}};
  EXPECT_EQ(Origins(), expected);
  for (const TdPoint2D& direction : Directions()) EXPECT_EQ(direction, TdPoint2D(0, 1));

  SetCuts(2, 0, 4, false);  // cuts exactly on the first and third points
  CalcCutPos(0);
  EXPECT_EQ(Origins(), (std::vector<TdPoint2D>{{1, 10}, {3, 11}}));
}

// A centre line of one point: cuts right of it take its Y (the next search resumes
// at the point); a cut left of it has no second point to extrapolate from (-123).
TEST_F(CutPositionsTest, OnePointLineServesCutsRightOfItsPoint) {
  SetCenterLine({1.0}, {7.0});
  SetCuts(3, 1.5, 3.0, false);
  CalcCutPos(0);
  ExpectComputed(3);
  EXPECT_EQ(Origins(), (std::vector<TdPoint2D>{{1.75, 7}, {2.25, 7}, {2.75, 7}}));

  SetCuts(2, 0.0, 3.0, false);
  EXPECT_EQ(ErrorCodeOf([] { CalcCutPos(0); }), ErrorCode::IndexOutside);
}

TEST_F(CutPositionsTest, WithoutContourCorrectionEveryCutRunsAlongY) {
  SetCenterLine(ColumnLine(100, 0, 0.02, [](double x) { return std::sin(3 * x); }));
  SetCuts(9, 0.1, 1.9, false);
  CalcCutPos(0);

  ExpectComputed(9);
  for (const TdPoint2D& direction : Directions()) EXPECT_EQ(direction, TdPoint2D(0, 1));
}

TEST_F(CutPositionsTest, ColumnsWithoutARidgeAreUsedLikeTheOthers) {
  const ColumnLine line(120, 0, 0.01, [](double x) { return 0.2 - 0.5 * x; });
  SetCenterLine(line);
  SetCuts(6, 0.05, 1.15);
  CalcCutPos(0);
  const std::vector<TdPoint2D> origins = Origins(), directions = Directions();

  std::vector<bool> valid(line.x.size(), true);
  for (size_t k = 0; k < 30; ++k) valid[k] = false;  // a gap at the start
  for (size_t k = 50; k < 75; ++k) valid[k] = false;  // and one in the middle
  RestoreEngineLoadState();
  SetCenterLine(line.x, line.y, valid);
  SetCuts(6, 0.05, 1.15);
  CalcCutPos(0);

  ExpectComputed(6);
  EXPECT_EQ(Origins(), origins);
  EXPECT_EQ(Directions(), directions);
}

struct CountCase {
  int32_t count;
  int32_t code;
  std::vector<double> xs;
};

TEST_F(CutPositionsTest, CutCountRules) {
  const CountCase cases[] = {
      {1, 0, {1.5}},       // a single cut sits in the middle
      {2, 0, {1.0, 2.0}},  // the middles of two halves
      {4, 0, {0.75, 1.25, 1.75, 2.25}},
      {0, ErrorCode::IndexOutside, {}},
      {-1, ErrorCode::UnusableValue, {}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    RestoreEngineLoadState();
    SetCenterLine(ColumnLine(60, 0.5, 0.04, [](double) { return 0; }));
    SetCuts(c.count, 0.5, 2.5);
    EXPECT_EQ(ErrorCodeOf([] { CalcCutPos(0); }), c.code);
    if (c.code != 0) {
      EXPECT_FALSE(ResultValid());
      EXPECT_EQ(State(), 39);
      continue;
    }
    ExpectComputed(c.count);
    std::vector<double> xs;
    for (const TdPoint2D& origin : Origins()) xs.push_back(origin.x);
    EXPECT_EQ(xs, c.xs);
  }
}

struct FailureCase {
  const char* what;
  std::function<void()> change;
  int32_t code;
};

TEST_F(CutPositionsTest, FailuresLeaveTheRunningState) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FailureCase cases[] = {
      {"a window of two points", [] { SetWindow(1); }, ErrorCode::UnusableValue},
      {"a negative window", [] { SetWindow(-4); }, ErrorCode::UnusableValue},
      {"an empty centre line", [] { SetCenterLine({}, {}); }, ErrorCode::IndexOutside},
      {"a one-point line right of the cuts", [] { SetCenterLine({9}, {1}); },
       ErrorCode::IndexOutside},
      {"a Y line shorter than X",
       [] { GetLineAs<TDoubleAr>(VRK_LID_CLn_CenterY, 0).SetSize(20); },
       ErrorCode::IndexOutside},
      {"X not ascending", [] { SetCenterLine({0, 1, 1, 2}, {0, 0, 0, 0}); },
       ErrorCode::UnusableValue},
      {"the right border left of the left", [] { SetCuts(5, 4, 1); },
       ErrorCode::UnusableValue},
      {"a border that is no number", [=] { SetCuts(5, nan, 4); }, ErrorCode::UnusableValue},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    SetCenterLine(ColumnLine(50, 0, 0.1, [](double x) { return 0.1 * x; }));
    SetCuts(5, 0, 5);
    c.change();
    EXPECT_EQ(ErrorCodeOf([] { CalcCutPos(0); }), c.code);
    EXPECT_EQ(State(), 39);
    EXPECT_FALSE(ResultValid());
  }
}

TEST_F(CutPositionsTest, TheDispatcherRunsTheStepAfterClearingItsOldCuts) {
  SetCenterLine(ColumnLine(50, 0, 0.1, [](double) { return 2; }));
  SetCuts(3, 0, 3);
  CalcCutPos(0);
  SetCuts(2, 0, 4);
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = false;

  vrk_CE_RunFunction(22, 3);  // invalidates, then only tests
  EXPECT_TRUE(Origins().empty());
  EXPECT_FALSE(ResultValid());

  vrk_CE_RunFunction(22, 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 22);
  EXPECT_EQ(Origins(), (std::vector<TdPoint2D>{{1, 2}, {3, 2}}));
  ExpectComputed(2);
}

}  // namespace
