#include "engine/invalidation.h"

#include <initializer_list>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/param_registry.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "engine/work_images.h"

// What each step resets is listed in its row (engine/step_rows.inc); this file holds
// the rule of which rows an ID reaches and the resets themselves.

namespace {

// The images that only 99901 resets, ahead of the geometry rows.
constexpr int32_t kSourceImages[] = {WorkImage::SourceHeight, WorkImage::SourceSecond};

// ---- which outputs an ID invalidates ----

// The position among the geometry rows from which an ID invalidates: 10 stands for
// 11, 20 for 21, 60 and 80 for 1, 99901 for 1 (and the source images before it); -1
// for an ID outside the chain.
int32_t ChainStart(int32_t step) {
  if (step == StepId::SourceImages) return GeometryPosition(StepId::Prefilter);
  return GeometryPosition(FirstStepOf(step));
}

bool IsChainId(int32_t step) { return ChainStart(step) >= 0; }

bool IsEvaluation(const TStepRow& row) { return !IsGeometryRow(row); }

// Whether `step` invalidates the outputs of `evaluation`: 70 all of them, an
// evaluation itself, and a chain ID those that read a geometry step it resets.
bool InvalidatesEvaluation(int32_t step, const TStepRow& evaluation) {
  if (step == StepId::Evaluations) return true;
  const TStepRow* row = FindStepRow(step);
  if (row != nullptr && IsEvaluation(*row)) return row == &evaluation;
  const int32_t start = ChainStart(step);
  return start >= 0 && start <= GeometryPosition(evaluation.ReadsUpTo);
}

template <class Visit>
void ForEachChainRow(int32_t step, Visit visit) {
  const int32_t start = ChainStart(step);
  if (start < 0) return;
  for (const TStepRow& row : kStepRows) {
    if (IsGeometryRow(row) && GeometryPosition(row.Step) >= start) visit(row);
  }
}

template <class Visit>
void ForEachEvaluation(int32_t step, Visit visit) {
  for (const TStepRow& row : kStepRows) {
    if (IsEvaluation(row) && InvalidatesEvaluation(step, row)) visit(row);
  }
}

// ---- the five resets ----

void ResetParam(const TParamReset& reset) {
  TBasicParam& param = GetParam(reset.Id);
  if (auto* flag = dynamic_cast<TParam<bool>*>(&param)) {
    SetParamValue(*flag, reset.Value != 0);
  } else if (auto* integer = dynamic_cast<TParam<int32_t>*>(&param)) {
    SetParamValue(*integer, static_cast<int32_t>(reset.Value));
  } else if (auto* real = dynamic_cast<TParam<double>*>(&param)) {
    SetParamValue(*real, reset.Value);
  } else if (auto* rect = dynamic_cast<TParam<TdRect2D>*>(&param)) {
    SetParamValue(*rect, TdRect2D(0, 0, 0, 0));
  } else {
    Fail(ErrorCode::UnexpectedType);
  }
}

// The row's result parameters, its result-valid parameter last.
void ResetRowParams(const TStepRow& row) {
  for (const TParamReset& reset : row.Outputs.Params) ResetParam(reset);
  ResetParam({row.ResultValidParam, 0});
}

void ResetLines(std::initializer_list<TIdRange> ranges) {
  for (const TIdRange& range : ranges) {
    for (int32_t id = range.First; id <= range.Last; ++id) ClearLine(id);
  }
}

void ResetResultStats(int32_t step) {
  ForEachEvaluation(step, [](const TStepRow& evaluation) {
    for (const TIdRange& range : evaluation.Outputs.Slots) {
      for (int32_t slot = range.First; slot <= range.Last; ++slot) ClearResultValues(slot);
    }
  });
}

// The leveling state: the evaluation area and the tilts about Y and Z are reset only
// by an ID that starts at step 11 (10, 11), the tilt about X only by one that starts
// at step 11, 12 or 13, the coordinate system by every ID up to step 15.
void ResetLevelingState(int32_t step) {
  const int32_t first = FirstStepOf(step);
  const bool levelingFromStart = first == StepId::DeterminXSlope;
  if (levelingFromStart) {
    ResetLevEvalArea();
    LevTiltAngles().y = 0;
    LevTiltAngles().z = 0;
  }
  if (levelingFromStart || first == StepId::DeterminHist || first == StepId::AnalyseHist) LevTiltAngles().x = 0;
  if (IsChainId(step) && ChainStart(step) <= GeometryPosition(StepId::LevelImages)) ResetLevCoordSystem();
}

void ResetResultParams(int32_t step) {
  ForEachChainRow(step, ResetRowParams);
  ResetLevelingState(step);
  ForEachEvaluation(step, ResetRowParams);
}

// The evaluation's rating criteria on every cut line, then its function state.
void ResetRating(const TStepRow& evaluation) {
  for (int32_t criterion : evaluation.Outputs.Criteria) ClearRatingCriterion(criterion);
  SetFunctionState(evaluation.FunctionGroup, -1);
}

void ResetFunctionStates(int32_t step) {
  EngineState().LastExecutedStep = 0;
  ForEachEvaluation(step, ResetRating);
  if (IsChainId(step)) ResetAllFunctionStates();
}

void ResetLineBuffers(int32_t step) {
  ForEachChainRow(step, [](const TStepRow& row) { ResetLines(row.Outputs.Lines); });
  ForEachEvaluation(step, [](const TStepRow& evaluation) { ResetLines(evaluation.Outputs.Lines); });
}

void ResetWorkImages(int32_t step) {
  if (step == StepId::SpareImages) {
    for (int32_t slot = WorkImage::FirstSpare; slot <= WorkImage::LastSpare; ++slot) GetImageBuffer(slot).Reset();
    return;
  }
  if (step == StepId::SourceImages) {
    for (int32_t slot : kSourceImages) GetImageBuffer(slot).Reset();
  }
  ForEachChainRow(step, [](const TStepRow& row) {
    for (int32_t slot : row.Outputs.Images) GetImageBuffer(slot).Reset();
  });
  GetImageBuffer(WorkImage::Intermediate1).Reset();
  GetImageBuffer(WorkImage::Intermediate2).Reset();
}

}  // namespace

void ClearFrom(int32_t step) {
  ResetResultStats(step);
  ResetResultParams(step);
  ResetFunctionStates(step);
  ResetLineBuffers(step);
  ResetWorkImages(step);
}

void ResetFormDeviationRating() { ResetRating(StepRow(StepId::FormDeviation)); }

void ResetContourElementRating() { ResetRating(StepRow(StepId::ContourElements)); }
