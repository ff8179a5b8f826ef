#include "steps/evaluation/evaluation_frame.h"

#include <cfloat>
#include <cmath>

#include "base/statistics.h"
#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/work_images.h"

namespace EvaluationFrame {
const TEvaluationFrame Radius{30, CalcBit::Radius, FunctionGroup::Radius, 51, 52, 0, VRK_PID_RadRes_ResValid};
const TEvaluationFrame FormDeviation{35, CalcBit::FormDeviation, FunctionGroup::FormDeviation, 61, 62, 1,
                                     VRK_PID_FDRes_ResValid};
const TEvaluationFrame KFactor{40, CalcBit::KFactor, FunctionGroup::KFactor, 71, 72, 2, VRK_PID_KFRes_ResValid};
const TEvaluationFrame Chamfer{45, CalcBit::Chamfer, FunctionGroup::Chamfer, 81, 82, 3, VRK_PID_FLRes_ResValid};
const TEvaluationFrame Chipping{50, CalcBit::Chipping, FunctionGroup::Chipping, 91, 92, -1, VRK_PID_CHRes_ResValid};
const TEvaluationFrame ContourElements{55, CalcBit::ContourElements, FunctionGroup::ContourElements, 101, 102, 5,
                                       VRK_PID_CE1Res_ResValid};
}  // namespace EvaluationFrame

bool FineCenterValid() { return ParamValue<bool>(VRK_PID_CutRes_FineCenterValid); }
bool CenterLineValid() { return ParamValue<bool>(VRK_PID_CLnRes_CenterLineValid); }
bool LeveledHeightHasData() { return GetImageBuffer(WorkImage::LeveledHeight).HasData(); }
bool CutLinesLongEnough() { return ParamValue<int32_t>(VRK_PID_CutRes_CutLen) >= 3; }

void RunEvaluation(const TEvaluationFrame& frame, int32_t mode, std::initializer_list<TPrerequisite> prerequisites,
                   const std::function<void()>& measure, const std::function<void()>& statistics) {
  CheckFormTypeAllows(frame.SelectionBit);
  if (mode == 2) return;
  for (const TPrerequisite& prerequisite : prerequisites) {
    if (prerequisite.Met()) continue;
    SetFunctionState(frame.FunctionGroup, prerequisite.StateCode);
    Fail(prerequisite.ErrorCode);
  }
  if (mode != 0) return;
  SetFunctionState(frame.FunctionGroup, frame.RunningCode);
  CheckUserBreak();
  measure();
  SetFunctionState(frame.FunctionGroup, frame.StatisticsCode);
  statistics();
  GetParamAs<bool>(frame.ResultValidParam).Value = true;
  SetFunctionState(frame.FunctionGroup, frame.RunningCode);
  CheckUserBreak();
  SetFunctionState(frame.FunctionGroup, 0);
}

namespace {
// The evaluation's own decision, without the host's overrides.
constexpr int32_t kOwnRating = 1;
constexpr int32_t kWithUserRating = 3;

int32_t RatedLineCount() { return GetLineAs<TInt64Ar>(VRK_LID_Rate_Rate, 0).Count; }
}  // namespace

int32_t StatisticsRatingMode() { return ParamValue<bool>(VRK_PID_Fix_HasUserRating) ? kWithUserRating : kOwnRating; }

void ExcludeOutlyingLines(const TDoubleAr& values, int32_t n, TRatedSum sum, int32_t exclude) {
  double mean = sum.Count != 0 ? sum.Sum / sum.Count : sum.Sum;
  const int32_t lines = RatedLineCount();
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
  double nearest = DBL_MAX;
  for (int32_t i = 0; i < lines && work.Count > 0; ++i) {
    if (!IsLineRated(i, n, mode)) continue;
    const double distance = std::fabs(values.Get(i) - work.Mean);
    if (distance < nearest) {
      nearest = distance;
      work.MeanIndex = i;
    }
  }
  TStats& result = GetResultSlot(slot);
  result.AssignResults(work);
  result.Rate();
}
