/*
 * Carries an evaluation from its admission tests through measuring to its statistics, and supplies
 * the outlier exclusion and slot filling that those statistics build on. The per-line criteria are
 * the shared state: measuring sets them, exclusion clears some, and the statistics read what
 * remains. Exclusion therefore has to run before a slot is filled.
 */
#include "steps/evaluation/evaluation_frame.h"

#include <cfloat>
#include <cmath>

#include "base/statistics.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "engine/work_images.h"
#include "steps/geometry/cut_line_model.h"

void RunEvaluation(int32_t step, int32_t mode, const std::function<void()>& measure,
                   const std::function<void()>& statistics) {
  const TStepRow& row = StepRow(step);
  if (!RunStepTests(row, mode)) return;
  StartComputing(row);
  // An evaluation that reads the centred cut lines indexes them by CLn_LineCount and
  // CutRes_CutLen, which a host may have changed since the fine centre: the arrays
  // must still match them (-123).
  if (row.ReadsUpTo == StepId::FineCenter) CheckCenteredCutLineModel();
  measure();
  // Set only once measuring has returned, so a failure while measuring leaves the running code in
  // place and one in the statistics leaves this code.
  SetFunctionState(row.FunctionGroup, row.StatisticsCode);
  statistics();
  SetParamValue<bool>(row.ResultValidParam, true);
  StartComputing(row);
  SetFunctionState(row.FunctionGroup, 0);
}

int32_t OutlierExclusionCount(int32_t step) {
  const int32_t index = RatingExcludeIndex(StepRow(step));
  return index < 0 ? 0 : EngineState().RatingExclude[index].Load();
}

namespace {
// The evaluation's own decision, without the host's overrides.
constexpr int32_t kOwnRating = 1;
constexpr int32_t kWithUserRating = 3;

int32_t RatedLineCount() { return GetLineAs<TInt64Ar>(VRK_LID_Rate_Rate, 0).Count; }
}  // namespace

int32_t StatisticsRatingMode() { return ParamValue<bool>(VRK_PID_Fix_HasUserRating) ? kWithUserRating : kOwnRating; }

void ExcludeOutlyingLines(const TDoubleAr& values, int32_t n, TRatedSum sum, int32_t exclude) {
  // With a count of 0 this only avoids dividing by zero, since the loop below needs more than one
  // rated line.
  double mean = sum.Count != 0 ? sum.Sum / sum.Count : sum.Sum;
  const int32_t lines = RatedLineCount();
  // For values 1, 2 and 9 the mean is 4, so 9 goes first and the mean becomes 1.5. A second pass
  // drops the 1, the first of two equally distant values, and a third finds a single line left and
  // stops.
  for (int32_t pass = 0; pass < exclude && sum.Count > 1; ++pass) {
    int32_t farthest = -1;
    double farthestDistance = 0;
    for (int32_t i = 0; i < lines; ++i) {
      if (!IsLineRated(i, n, kOwnRating)) continue;
      const double distance = std::fabs(values.Get(i) - mean);
      if (distance > farthestDistance) {
        farthestDistance = distance;
        farthest = i;
      }
    }
    // No distance was above 0, so the rated values all equal the mean and no line is excluded.
    if (farthest < 0) continue;
    SetRatingCriterion(farthest, n, false);
    sum.Count -= 1;
    sum.Sum -= values.Get(farthest);
    if (sum.Count != 0) mean = sum.Sum / sum.Count;
  }
}

void FillRatedStatistics(const TDoubleAr& values, int32_t n, int32_t slot) {
  const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  const int32_t mode = StatisticsRatingMode();
  TStats work;
  work.Start(lines);
  for (int32_t i = 0; i < lines; ++i) {
    if (IsLineRated(i, n, mode)) work.Add(values.Get(i), i);
  }
  work.Calc();
  // The mean is known only after Calc, hence a second walk over the same rated lines. It records
  // the line whose value lies closest to the mean, the first one on a tie.
  double nearest = DBL_MAX;
  for (int32_t i = 0; i < lines && work.Count > 0; ++i) {
    if (!IsLineRated(i, n, mode)) continue;
    const double distance = std::fabs(values.Get(i) - work.Mean);
    if (distance < nearest) {
      nearest = distance;
      work.MeanIndex = i;
    }
  }
  StoreRatedResult(slot, work);
}
