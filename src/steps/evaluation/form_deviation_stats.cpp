/*
 * Boils the form deviation's cut lines down to rated result slots. ExcludeOutlyingDeviations works
 * on the cuts in memory and clears the rating criteria of the lines with the largest deviations;
 * the two statistics functions read the stored lines instead and take in only lines still rated
 * for a criterion. An exclusion therefore has to run before the deviation statistics to show in
 * them. The two statistics functions bracket their work with a function state and set it back to 0
 * at the end.
 */
#include "steps/evaluation/form_deviation_stats.h"

#include <cfloat>
#include <cmath>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "steps/evaluation/evaluation_frame.h"

namespace {

constexpr int32_t kDeviationStatsCode = 63;

// The search for a statistic's MeanIndex: the rated line whose absolute value lies
// nearest its mean (the first of equal distance).
class TNearestToMean {
 public:
  explicit TNearestToMean(TStats& stats) : stats_(stats) {}
  // Reads the mean through the reference on each call, so Calc must have run on the statistic
  // first. Signed values may be passed: with a mean of 2, a value of -3 counts as 3 and lies 1
  // away.
  void Offer(double value, int32_t c) {
    const double distance = std::fabs(std::fabs(value) - stats_.Mean);
    if (distance < nearest_) {
      nearest_ = distance;
      stats_.MeanIndex = c;
    }
  }

 private:
  TStats& stats_;
  double nearest_ = DBL_MAX;
};

void StoreRated(int32_t slot, const TStats& work) {
  TStats& result = GetResultSlot(slot);
  result.AssignResults(work);
  result.Rate();
}

}  // namespace

// The pointers lead into `cut` and hold only as long as it does.
std::array<const TCustomStats*, 4> DeviationStatsOf(const TFDvCut& cut) {
  return {&cut.DevLo, &cut.DevArc, &cut.DevHi, &cut.DevAll};
}

// `counts` is a copy, so the caller's numbers stay as they were. With maxima 5, 9 and 7, a count
// of 3 and `exclude` 2, the first pass drops 9 and the second 7; further passes would stop at the
// remaining line.
void ExcludeOutlyingDeviations(const std::vector<TFDvCut>& cuts, std::array<int32_t, 4> counts, int32_t exclude) {
  const int32_t lines = static_cast<int32_t>(cuts.size());
  for (int32_t pass = 0; pass < exclude; ++pass) {
    for (size_t q = 0; q < kFDvDeviationCriteria.size(); ++q) {
      if (counts[q] <= 1) continue;
      const int32_t criterion = kFDvDeviationCriteria[q];
      int32_t farthest = -1;
      double largest = 0;
      for (int32_t c = 0; c < lines; ++c) {
        // A line dropped in an earlier pass has lost its own rating and is passed over here, which
        // lets the next largest come up.
        if (!IsLineRated(c, criterion, RatedMode::Own)) continue;
        const double max = DeviationStatsOf(cuts[c])[q]->Max;
        if (max > largest) {
          largest = max;
          farthest = c;
        }
      }
      if (farthest < 0) continue;
      SetRatingCriterion(farthest, criterion, false);
      counts[q] -= 1;
    }
  }
}

void CalcFDvAngleStats() {
  SetFunctionState(FunctionGroup::FormDeviation, StepRow(StepId::FormDeviation).StatisticsCode);
  if (ParamValue<bool>(VRK_PID_FDRes_CutResValid)) {
    const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
    const int32_t mode = StatisticsRatingMode();
    const TDoubleAr& deltaLo = GetLineAs<TDoubleAr>(VRK_LID_FD_DeltaLo, 0);
    const TDoubleAr& deltaHi = GetLineAs<TDoubleAr>(VRK_LID_FD_DeltaHi, 0);
    const TDoubleAr& angle = GetLineAs<TDoubleAr>(VRK_LID_FD_Angle, 0);
    TStats lo, hi, both, opening;
    for (TStats* stats : {&lo, &hi, &both, &opening}) stats->Start(lines);
    const auto rated = [mode](int32_t c, int32_t criterion) { return IsLineRated(c, criterion, mode); };
    for (int32_t c = 0; c < lines; ++c) {
      if (rated(c, kFDvLoTangentCriterion)) {
        lo.Add(std::fabs(deltaLo.Get(c)), c);
        both.Add(std::fabs(deltaLo.Get(c)), c);
      }
      if (rated(c, kFDvHiTangentCriterion)) {
        hi.Add(std::fabs(deltaHi.Get(c)), c);
        both.Add(std::fabs(deltaHi.Get(c)), c);
      }
      if (rated(c, kFDvAngleCriterion)) opening.Add(angle.Get(c), c);
    }
    for (TStats* stats : {&lo, &hi, &both, &opening}) stats->Calc();
    // The means exist only after Calc, hence a second walk over the same rated lines.
    TNearestToMean nearLo(lo), nearHi(hi), nearBoth(both), nearOpening(opening);
    for (int32_t c = 0; c < lines; ++c) {
      if (rated(c, kFDvLoTangentCriterion)) {
        nearLo.Offer(deltaLo.Get(c), c);
        nearBoth.Offer(deltaLo.Get(c), c);
      }
      if (rated(c, kFDvHiTangentCriterion)) {
        nearHi.Offer(deltaHi.Get(c), c);
        nearBoth.Offer(deltaHi.Get(c), c);
      }
      if (rated(c, kFDvAngleCriterion)) nearOpening.Offer(angle.Get(c), c);
    }
    StoreRated(kFDvLoTangentCriterion, lo);
    StoreRated(kFDvHiTangentCriterion, hi);
    StoreRated(kFDvBothTangentsSlot, both);
    StoreRated(kFDvAngleCriterion, opening);
  }
  SetFunctionState(FunctionGroup::FormDeviation, 0);
}

void CalcFDvDeviationStats() {
  SetFunctionState(FunctionGroup::FormDeviation, kDeviationStatsCode);
  const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  // Same order as kFDvDeviationCriteria, because one index picks both the line and its criterion.
  const int32_t statsLines[] = {VRK_LID_FD_StDvLo, VRK_LID_FD_StDvCirc, VRK_LID_FD_StDvHi, VRK_LID_FD_StDv};
  TDoubleAr maxima;
  maxima.SetSize(lines);
  for (size_t q = 0; q < kFDvDeviationCriteria.size(); ++q) {
    const TCuStatsAr& stats = GetLineAs<TCuStatsAr>(statsLines[q], 0);
    for (int32_t c = 0; c < lines; ++c) maxima.Set(c, stats.Get(c).Max);
    FillRatedStatistics(maxima, kFDvDeviationCriteria[q], kFDvDeviationCriteria[q]);
  }
  // Set only after the four slots are filled.
  SetParamValue<bool>(VRK_PID_FDRes_ResValid, true);
  SetFunctionState(FunctionGroup::FormDeviation, 0);
}
