#include "steps/geometry/cut_positions.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/arrays.h"
#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "steps/geometry/step_protocol.h"

namespace {

// The centre line's X and Y, every access checked against the blocks (-123): the
// counts may have been written by a host.
class TCenterLine {
 public:
  TCenterLine() : x_(Values(VRK_LID_CLn_CenterX)), y_(Values(VRK_LID_CLn_CenterY)) {}

  int32_t Count() const { return static_cast<int32_t>(x_.size()); }
  double X(int64_t k) const { return At(x_, k); }
  double Y(int64_t k) const { return At(y_, k); }

  // The search below relies on X growing with k: equal X would make it divide by
  // zero, falling X interpolate between the wrong points. -104 otherwise.
  void CheckAscending() const {
    for (size_t k = 1; k < x_.size(); ++k) {
      if (!(x_[k - 1] < x_[k])) Fail(ErrorCode::UnusableValue);
    }
  }

  // The least-squares line through the points lo .. hi, from its point at the
  // smallest X to the one at the largest; fewer than 3 points -104.
  TdLine2D Regression(int64_t lo, int64_t hi) const {
    const int64_t count = hi - lo + 1;
    if (count < 3) Fail(ErrorCode::UnusableValue);
    for (std::span<const double> values : {x_, y_}) {
      CheckIndex(values, lo);
      CheckIndex(values, hi);
    }
    return TdLine2D(x_.data() + lo, y_.data() + lo, static_cast<int32_t>(count), false);
  }

 private:
  static std::span<const double> Values(int32_t id) {
    const TDoubleAr& line = GetLineAs<TDoubleAr>(id, 0);
    return {element_block::Checked(line.GetData(), line.Count), static_cast<size_t>(line.Count)};
  }
  static void CheckIndex(std::span<const double> values, int64_t k) {
    if (k < 0 || k >= static_cast<int64_t>(values.size())) Fail(ErrorCode::IndexOutside);
  }
  static double At(std::span<const double> values, int64_t k) {
    CheckIndex(values, k);
    return values[static_cast<size_t>(k)];
  }

  std::span<const double> x_, y_;
};

// Cut i lies at First + i * Step.
struct TCutSpacing {
  double First;
  double Step;
};

// The middles of n equal intervals of [left, right]; one cut sits in the middle.
TCutSpacing SpaceCuts(double left, double right, int32_t n) {
  if (n < 2) return {(left + right) / 2, 0};
  const double step = (right - left) / n;
  return {left + step / 2, step};
}

// The centre line at one cut's x.
struct TCenterLineHit {
  double Y;
  int32_t Upper;  // the point the direction window is centred on
  int32_t Lower;  // where the next cut's search resumes
};

// Walks the centre line from `start` to the first point at or right of x. Between
// two points Y is interpolated linearly, left of the first point extrapolated from
// the first two; right of the last point it stays at the last point's Y.
TCenterLineHit HeightAt(const TCenterLine& line, double x, int32_t start) {
  const int32_t m = line.Count();
  int32_t lower = start;
  int32_t k = start;
  for (; k < m && line.X(k) < x; ++k) lower = k;
  // Past the last point (a one-point line resumes at its point, not before it).
  if (k == m) return {line.Y(m - 1), m - 1, std::max(m - 2, 0)};
  if (line.X(k) == x) return {line.Y(k), k < m - 1 ? k + 1 : k, lower};
  const int32_t upper = std::max(k, 1);
  const double y =
      line.Y(lower) + (line.Y(upper) - line.Y(lower)) * (x - line.X(lower)) / (line.X(upper) - line.X(lower));
  return {y, upper, lower};
}

// The angle of the centre line's course around point v: the regression over the
// `window` + 1 points from v - window / 2 on, cut at both ends of the line.
double CourseAngle(const TCenterLine& line, int32_t v, int32_t window) {
  const int64_t lo = std::max<int64_t>(0, v - window / 2);
  const int64_t hi = std::min<int64_t>(lo + window, line.Count() - 1);
  return line.Regression(lo, hi).Angle();
}

// The borders must bound a stretch: the search walks the cuts from left to right.
void CheckBorders(double left, double right) {
  if (!std::isfinite(left) || !std::isfinite(right) || right < left) Fail(ErrorCode::UnusableValue);
}

void ComputeCutPositions() {
  const int32_t n = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  const bool followCourse = ParamValue<bool>(VRK_PID_CLn_ContourCorr);
  const int32_t window = ParamValue<int32_t>(VRK_PID_Fix_CLn_ContFollowRegLen);
  const double left = ParamValue<double>(VRK_PID_LevRes_LeftBorderLev);
  const double right = ParamValue<double>(VRK_PID_LevRes_RightBorderLev);
  const TCenterLine line;

  TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
  TdPoint2DAr& directions = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
  for (TdPoint2DAr* cutLine : {&origins, &directions}) {
    cutLine->SetSize(n);  // a negative count -104
    cutLine->FillAll(TdPoint2D(0, 0));  // no cut line -123
  }
  CheckBorders(left, right);
  line.CheckAscending();

  const TCutSpacing spacing = SpaceCuts(left, right, n);
  int32_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double x = spacing.First + i * spacing.Step;
    const TCenterLineHit hit = HeightAt(line, x, start);
    const double angle = followCourse ? CourseAngle(line, hit.Upper, window) : 0;
    origins.Set(i, TdPoint2D(x, hit.Y));
    // The course turned by +90 degrees: for angle 0 the cut runs along +Y.
    directions.Set(i, TdPoint2D(-pmath::Sin(angle), pmath::Cos(angle)));
    start = hit.Lower;
  }
}

}  // namespace

void CalcCutPos(int32_t mode) { RunGeometryStep(StepId::CutPos, mode, ComputeCutPositions); }
