#pragma once
// The frame that the six evaluations share: the form-type applicability test, the
// step protocol with its prerequisites and function-state codes, the exclusion of
// outlying cut lines and the rated statistics that fill a result slot.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "base/arrays.h"

// How an evaluation enters the step protocol.
struct TEvaluationFrame {
  int32_t Step;
  int32_t SelectionBit;     // its bit in the calculation selection
  int32_t FunctionGroup;    // index into the function states
  int32_t RunningCode;      // function state while it measures
  int32_t StatisticsCode;   // function state while its statistics function runs
  int32_t ExcludeIndex;     // index into RatingExclude; -1 for none
  int32_t ResultValidParam;
};

namespace EvaluationFrame {
extern const TEvaluationFrame Radius;
extern const TEvaluationFrame FormDeviation;
extern const TEvaluationFrame KFactor;
extern const TEvaluationFrame Chamfer;
extern const TEvaluationFrame Chipping;
extern const TEvaluationFrame ContourElements;
}  // namespace EvaluationFrame

// A prerequisite: a test, the function-state code and the error it fails with.
struct TPrerequisite {
  bool (*Met)();
  int32_t StateCode;
  int32_t ErrorCode;
};

// The prerequisites that the evaluations use.
bool FineCenterValid();
bool CenterLineValid();
bool LeveledHeightHasData();
bool CutLinesLongEnough();

// Runs the protocol of one evaluation: applicability (-41, every mode), the
// prerequisites (modes 0, 1, 3), and in mode 0 the measurement followed by the
// statistics. `measure` measures every cut line and sets the rating criteria,
// `statistics` excludes outlying lines and fills the result slots; the frame sets
// the function states around them and the result-valid parameter afterwards.
void RunEvaluation(const TEvaluationFrame& frame, int32_t mode, std::initializer_list<TPrerequisite> prerequisites,
                   const std::function<void()>& measure, const std::function<void()>& statistics);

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
