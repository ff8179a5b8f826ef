#pragma once
// The frame that the six evaluations share: the step protocol run from each
// evaluation's row (engine/step_rows.inc: applicability, prerequisites with their
// function-state codes, running and statistics codes, result-valid parameter), the
// exclusion of outlying cut lines and the rated statistics that fill a result slot.

#include <cstdint>
#include <functional>

#include "base/arrays.h"
#include "engine/step_rows.h"

// Runs the protocol of evaluation `step` by its row (engine/step_rows.h): the
// applicability test (-41, every mode), the prerequisites (modes 0, 1, 3), and in
// mode 0 the measurement followed by the statistics. An evaluation that reads the
// centred cut lines (its row reads up to the fine centre) first checks that their
// arrays still hold CLn_LineCount lines of CutRes_CutLen samples (-123). `measure` measures every cut
// line and sets the rating criteria, `statistics` excludes outlying lines and fills
// the result slots; the frame sets the function states around them and the
// result-valid parameter afterwards.
//
//   void CalcChamfer(int32_t mode) { RunEvaluation(StepId::Chamfer, mode, MeasureChamfer, CalcChamferStats); }
void RunEvaluation(int32_t step, int32_t mode, const std::function<void()>& measure,
                   const std::function<void()>& statistics);

// The rating-exclude count of evaluation `step`: how many outlying cut lines it
// leaves out of each quantity's statistics; 0 for an evaluation without exclusion.
int32_t OutlierExclusionCount(int32_t step);

// The running sum and count of one quantity's values stored in this run.
struct TRatedSum {
  double Sum = 0;
  int32_t Count = 0;
};

// Leaves up to `exclude` outlying cut lines out of criterion n: each pass clears
// the criterion of the rated line farthest from the mean (the first of equal
// distance), while more than one line stays rated.
void ExcludeOutlyingLines(const TDoubleAr& values, int32_t n, TRatedSum sum, int32_t exclude);

// How the statistics ask IsLineRated: with the host's overrides (mode 3) when
// Fix_HasUserRating is set, else the evaluation's own decision (mode 1).
int32_t StatisticsRatingMode();

// The statistics of the lines rated for criterion n (with the host's overrides when
// Fix_HasUserRating is set) into result slot `slot`, then rated.
void FillRatedStatistics(const TDoubleAr& values, int32_t n, int32_t slot);
