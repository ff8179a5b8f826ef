#include "steps/evaluation/radius.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/radius_correction.h"
#include "engine/rating_words.h"
#include "engine/step_rows.h"
#include "imaging/profile_filters.h"
#include "steps/evaluation/evaluation_frame.h"
#include "steps/evaluation/radius_fit_length.h"
#include "steps/evaluation/radius_run.h"
#include "steps/evaluation/radius_sets.h"

namespace {

// Rating criterion (and result slot) of each radius set.
constexpr std::array<int32_t, kMaxRadiusSets> kCriterion = {1, 33};
// Mean corrections at or below this size leave the profile as it is.
constexpr double kSmallestBallRadius = 1e-6;
// ProfileDiskFilter rolls the ball over at least this many samples.
constexpr int32_t kShortestBallRange = 4;

// A line of one element per set, each holding `initial`.
template <class Array>
void ResetPerSetLine(int32_t id, typename Array::Element initial) {
  Array& line = GetLineAs<Array>(id, 0);
  line.SetSize(kMaxRadiusSets);
  line.FillAll(initial);
}

void ResetPerSetLines() {
  ResetPerSetLine<TIntAr>(VRK_LID_RC_TRusedLoFlank, -1);
  ResetPerSetLine<TIntAr>(VRK_LID_RC_TRusedHiFlank, -1);
  ResetPerSetLine<TIntAr>(VRK_LID_RC_TRFitLenLo, 0);
  ResetPerSetLine<TIntAr>(VRK_LID_RC_TRFitLenHi, 0);
  ResetPerSetLine<TBoolAr>(VRK_LID_RC_TRFitLenValid, false);
  ResetPerSetLine<TDoubleAr>(VRK_LID_RC_TRXScaleLo, 1.0);
  ResetPerSetLine<TDoubleAr>(VRK_LID_RC_TRXScaleHi, 1.0);
  ResetPerSetLine<TBoolAr>(VRK_LID_RC_TRXScaleValid, false);
}

// The sub-array of set s in a per-set, per-cut-line line: one default element per
// cut line.
template <class Array>
Array* SetLine(int32_t id, int32_t s, int32_t lines) {
  Array& array = GetLineAs<Array>(id, s);
  array.SetSize(lines);
  return &array;
}

// Every line of the evaluation with its initial values: the ball-filtered lines start
// as copies of the cut lines. The sets are bound to their sub-arrays.
void ResetRadiusLines(TRadiusRun& run) {
  const int32_t lines = run.Settings.LineCount;
  const int32_t samples = run.Settings.SampleCount;
  SetLineSubArrayCount(VRK_LID_RC_BallFlt, lines);
  for (int32_t k = 0; k < lines; ++k) {
    TDoubleAr& ball = GetLineAs<TDoubleAr>(VRK_LID_RC_BallFlt, k);
    ball.SetSize(samples);
    std::copy_n(run.CutLines[k].Heights, samples, ball.GetData());
  }
  for (int32_t id : {VRK_LID_RC_Radius, VRK_LID_RC_Center, VRK_LID_RC_TRCenterID, VRK_LID_RC_TRCenterPt,
                     VRK_LID_RC_TRHalfAng, VRK_LID_RC_TRCenterIDValid}) {
    SetLineSubArrayCount(id, kMaxRadiusSets);
  }
  for (int32_t s = 0; s < kMaxRadiusSets; ++s) {
    TRadiusSet& set = run.Sets[s];
    set.Radius = SetLine<TDoubleAr>(VRK_LID_RC_Radius, s, lines);
    set.Center = SetLine<TdPoint2DAr>(VRK_LID_RC_Center, s, lines);
    set.CenterId = SetLine<TIntAr>(VRK_LID_RC_TRCenterID, s, lines);
    if (lines > 0) set.CenterId->FillAll(-1);
    set.CenterPoint = SetLine<TdPoint2DAr>(VRK_LID_RC_TRCenterPt, s, lines);
    set.HalfAngle = SetLine<TdLine2DAr>(VRK_LID_RC_TRHalfAng, s, lines);
    set.CenterValid = SetLine<TBoolAr>(VRK_LID_RC_TRCenterIDValid, s, lines);
  }
  ResetPerSetLines();
}

// The final window of cut line k in set s. With bend correction it keeps its length
// when its start is raised to 0, and ends at the last sample of the line.
TFitWindow FinalWindow(const TRadiusRun& run, int32_t s, int32_t k) {
  const int32_t samples = run.Settings.SampleCount;
  if (!run.Bend) {
    const int32_t lo = ParamValue<int32_t>(VRK_PID_RadRes_FitLoID);
    const int32_t hi = ParamValue<int32_t>(VRK_PID_RadRes_FitHiID);
    return ClipWindow(lo, int64_t{hi} - lo + 1, samples);
  }
  const TRadiusSet& set = run.Sets[s];
  const int64_t start = std::max<int64_t>(int64_t{set.CenterId->Get(k)} - set.FitLenLo, 0);
  return ClipWindow(start, int64_t{set.FitLenLo} + set.FitLenHi + 1, samples);
}

// The sum and count of the radius corrections made on each cut line.
struct TLineCorrections {
  std::vector<double> Sum;
  std::vector<int32_t> Count;
};

// The final robust fits: the corrected radius and centre of every cut line in every set.
std::array<TRatedSum, kMaxRadiusSets> FitFinalRadii(const TRadiusRun& run, TLineCorrections& corrections) {
  const TRadiusSettings& st = run.Settings;
  const TFinalFitShape shape = FinalFitShape(st.FormFactor, st.DropRate);
  const TResultRadiusCorrection& table = RadiusCorrTable();
  std::array<TRatedSum, kMaxRadiusSets> sums;
  for (int32_t s = 0; s < run.SetCount; ++s) {
    const TRadiusSet& set = run.Sets[s];
    if (run.Bend && !set.FitLenValid) Fail(ErrorCode::InvalidArgument);
    for (int32_t k = 0; k < st.LineCount; ++k) {
      if (!run.LineTakesPart(s, k)) continue;
      const TFittedCircle circle =
          run.FitCircleRobust(k, FinalWindow(run, s, k), shape.Fraction, shape.LowFactor, shape.HighFactor);
      if (circle.Radius <= 0) continue;
      const double corrected = circle.Radius * table.GetCorrectionFactor(circle.Radius, st.Resolution);
      const double correction = corrected - circle.Radius;
      set.Radius->Set(k, corrected);
      // The centre moves down by the correction, so the circle keeps its top.
      set.Center->Set(k, TdPoint2D(circle.Center.x, circle.Center.y - correction));
      SetRatingCriterion(k, kCriterion[s], true);
      sums[s].Sum += corrected;
      sums[s].Count += 1;
      corrections.Sum[k] += correction;
      corrections.Count[k] += 1;
    }
  }
  return sums;
}

// The valid range of each corrected cut line rolled with a ball of its mean
// correction. A line whose valid range does not lie in the line or is too short for
// the filter has nothing to roll the ball on and stays a copy.
void RollBall(const TRadiusRun& run, const TLineCorrections& corrections) {
  const TRadiusSettings& st = run.Settings;
  const TIntAr& firstValid = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0);
  const TIntAr& lastValid = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0);
  for (int32_t k = 0; k < st.LineCount; ++k) {
    if (corrections.Count[k] <= 0) continue;
    const double mean = corrections.Sum[k] / corrections.Count[k];
    if (std::fabs(mean) <= kSmallestBallRadius) continue;
    const int32_t first = firstValid.Get(k);
    const int32_t last = lastValid.Get(k);
    if (first < 0 || last >= st.SampleCount || int64_t{last} - first + 1 < kShortestBallRange) continue;
    double* heights = GetLineAs<TDoubleAr>(VRK_LID_RC_BallFlt, k).GetData();
    ProfileDiskFilter(st.Step, heights + first, run.CutLines[k].Valid + first, last - first + 1, mean, 0);
  }
}

void MeasureRadii() {
  TRadiusRun run;
  run.Settings = ReadRadiusSettings();
  run.LoadCutLines();
  ResetRadiusLines(run);
  ChooseRadiusSets(run);
  run.AllocateAbscissae();
  FindTopRegionCenters(run);
  SetStartLengths(run);
  for (int32_t s = 0; s < run.SetCount; ++s) FindFitLength(run, s);
  const int32_t lines = run.Settings.LineCount;
  TLineCorrections corrections{std::vector<double>(lines, 0.0), std::vector<int32_t>(lines, 0)};
  const std::array<TRatedSum, kMaxRadiusSets> sums = FitFinalRadii(run, corrections);
  RollBall(run, corrections);
  const int32_t exclude = OutlierExclusionCount(StepId::Radius);
  for (int32_t s = 0; s < run.SetCount; ++s) ExcludeOutlyingLines(*run.Sets[s].Radius, kCriterion[s], sums[s], exclude);
}

}  // namespace

void CalcRadiusStats() {
  FillRatedStatistics(GetLineAs<TDoubleAr>(VRK_LID_RC_Radius, 0), kCriterion[0], kCriterion[0]);
  if (ParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets) == kMaxRadiusSets) {
    FillRatedStatistics(GetLineAs<TDoubleAr>(VRK_LID_RC_Radius, 1), kCriterion[1], kCriterion[1]);
  }
}

void CalcRadius(int32_t mode) {
  const auto measure = [] {
    try {
      MeasureRadii();
    } catch (const std::bad_alloc&) {
      Fail(ErrorCode::OutOfMemory);
    }
  };
  RunEvaluation(StepId::Radius, mode, measure, CalcRadiusStats);
}
