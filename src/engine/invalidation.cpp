#include "engine/invalidation.h"

#include <algorithm>
#include <initializer_list>

#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_dispatcher.h"
#include "engine/work_images.h"

namespace {

// A result parameter and the value it returns to (false for a bool).
struct TParamReset {
  int32_t Id;
  double Value;
};

struct TIdRange {
  int32_t First;
  int32_t Last;
};

// What one step of the geometry chain produces.
struct TChainOutputs {
  int32_t Step;  // 99901 stands for the source images
  std::initializer_list<TParamReset> Params;
  std::initializer_list<TIdRange> Lines;
  std::initializer_list<int32_t> Images;
};

// The chain in its order: source images, 1, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25.
const TChainOutputs kChain[] = {
    {StepId::SourceImages, {}, {}, {WorkImage::SourceHeight, WorkImage::SourceSecond}},
    {StepId::Prefilter,
     {{VRK_PID_PreRes_LeftBorder, 0}, {VRK_PID_PreRes_RightBorder, 0}, {VRK_PID_PreRes_PrefilterValid, 0}},
     {},
     {WorkImage::Prefiltered, WorkImage::PrefilterWork1, WorkImage::PrefilterWork2}},
    {StepId::DeterminXSlope, {{VRK_PID_LevRes_DeterminXSlopeValid, 0}}, {}, {WorkImage::XSlope}},
    {StepId::DeterminHist,
     {{VRK_PID_LevRes_SlopeYHistZeroID, -1},
      {VRK_PID_LevRes_SlopeYHistDBLoID, -1},
      {VRK_PID_LevRes_SlopeYHistDBHiID, -1},
      {VRK_PID_LevRes_DeterminHistValid, 0}},
     {{VRK_LID_Lev_YSlopeHist, VRK_LID_Lev_YSlopeHistValleys}},
     {WorkImage::YSlope}},
    {StepId::AnalyseHist,
     {{VRK_PID_LevRes_FlatAreaAngle, -9999.0},
      {VRK_PID_LevRes_LoFlankAngle, -9999.0},
      {VRK_PID_LevRes_HiFlankAngle, -9999.0},
      {VRK_PID_LevRes_LoFlank2Angle, -9999.0},
      {VRK_PID_LevRes_HiFlank2Angle, -9999.0},
      {VRK_PID_LevRes_AnalyseHistValid, 0}},
     {{VRK_LID_Lev_YSlopeHistUsedPeakIDs, VRK_LID_Lev_YSlopeHistUsedPeakIDs}},
     {}},
    {StepId::CreateMask, {{VRK_PID_LevRes_CreateMaskValid, 0}}, {}, {WorkImage::ClassImage}},
    {StepId::LevelImages,
     {{VRK_PID_LevRes_LeftBorderLev, 0}, {VRK_PID_LevRes_RightBorderLev, 0}, {VRK_PID_LevRes_LevelingValid, 0}},
     {},
     {WorkImage::LeveledHeight, WorkImage::LeveledSecond}},
    {StepId::CenterLine,
     {{VRK_PID_CLnRes_SearchArea, 0}, {VRK_PID_CLnRes_InvalRatio, 0}, {VRK_PID_CLnRes_CenterLineValid, 0}},
     {{VRK_LID_CLn_CenterZHist, VRK_LID_CLn_CenterZValid}},
     {WorkImage::CenterLine1, WorkImage::CenterLine2}},
    {StepId::CutPos, {{VRK_PID_CLnRes_CutPosValid, 0}}, {{VRK_LID_Cut_OrgPt, VRK_LID_Cut_OrgSlope}}, {}},
    {StepId::CutLines,
     {{VRK_PID_CutRes_CutLen, 0},
      {VRK_PID_CutRes_CutXInc, 1.0},
      {VRK_PID_CutRes_CutXZeroID, -1},
      {VRK_PID_CutRes_MinFirstValid, -1},
      {VRK_PID_CutRes_MaxLastValid, -1},
      {VRK_PID_CutRes_CutLinesValid, 0}},
     {{VRK_LID_Cut_Lines, VRK_LID_Cut_VRangeValid}, {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateOut}},
     {}},
    {StepId::CutContour,
     {{VRK_PID_CutRes_ManRegUsed_0, 0},
      {VRK_PID_CutRes_ManRegUsed_1, 0},
      {VRK_PID_CutRes_ManRegUsed_2, 0},
      {VRK_PID_CutRes_ManRegUsed_3, 0},
      {VRK_PID_CutRes_ManRegUsed_4, 0},
      {VRK_PID_CutRes_WedgeAngle, 0},
      {VRK_PID_CutRes_WedgeAngleCount, 0},
      {VRK_PID_CutRes_CutContourValid, 0}},
     {{VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegHigh}, {VRK_LID_Cut_SegLoMinX, VRK_LID_Cut_SegMinMaxValid}},
     {}},
    {StepId::FineCenter, {{VRK_PID_CutRes_FineCenterValid, 0}}, {{VRK_LID_Cut_ZeroMove, VRK_LID_Cut_ZeroMove}}, {}},
};

// What one evaluation produces.
struct TEvaluationOutputs {
  int32_t Step;
  int32_t FunctionGroup;
  std::initializer_list<TIdRange> Slots;
  std::initializer_list<TParamReset> Params;
  std::initializer_list<TIdRange> Lines;
  std::initializer_list<int32_t> Criteria;  // cleared before the state; none for chipping
  void (*RatingReset)();                    // instead of Criteria where the evaluation has one
};

const TEvaluationOutputs kEvaluations[] = {
    {StepId::Radius,
     FunctionGroup::Radius,
     {{1, 1}, {33, 33}},
     {{VRK_PID_RadRes_TRUsedSets, 0}, {VRK_PID_RadRes_FitLoID, -1}, {VRK_PID_RadRes_FitHiID, -1},
      {VRK_PID_RadRes_ResValid, 0}},
     {{VRK_LID_RC_TRCenterID, VRK_LID_RC_BallFlt}},
     {1, 33},
     nullptr},
    {StepId::FormDeviation,
     FunctionGroup::FormDeviation,
     {{2, 10}, {31, 32}},
     {{VRK_PID_FDRes_LineLen, 0}, {VRK_PID_FDRes_LoFlankRadCut, 0}, {VRK_PID_FDRes_HiFlankRadCut, 0},
      {VRK_PID_FDRes_LoFlankRadCutValid, 0}, {VRK_PID_FDRes_HiFlankRadCutValid, 0},
      {VRK_PID_FDRes_RadResValid, 0}, {VRK_PID_FDRes_EllipseResValid, 0}, {VRK_PID_FDRes_CutResValid, 0},
      {VRK_PID_FDRes_DevResValid, 0}, {VRK_PID_FDRes_ResValid, 0}},
     {{VRK_LID_FD_CutFlt, VRK_LID_FD_HiAreaLoDevID}},
     {},
     ResetFormDeviationRating},
    {StepId::KFactor,
     FunctionGroup::KFactor,
     {{11, 14}},
     {{VRK_PID_KFRes_ResValid, 0}},
     {{VRK_LID_KF_CutFlt, VRK_LID_KF_LenB}, {VRK_LID_KF_ArSign, VRK_LID_KF_IsoB}},
     {11, 12, 13, 14},
     nullptr},
    {StepId::Chamfer,
     FunctionGroup::Chamfer,
     {{15, 15}},
     {{VRK_PID_FLRes_ResValid, 0}},
     {{VRK_LID_FL_LoLine, VRK_LID_FL_Len}},
     {15},
     nullptr},
    {StepId::Chipping,
     FunctionGroup::Chipping,
     {{65, 65}},
     {{VRK_PID_CHRes_Mean, 0}, {VRK_PID_CHRes_Max, 0}, {VRK_PID_CHRes_ResValid, 0}},
     {{VRK_LID_CLn_CH_CenterZFlt, VRK_LID_CLn_CH_CenterZFlt}},
     {},
     nullptr},
    {StepId::ContourElements,
     FunctionGroup::ContourElements,
     {{16, 30}},
     {{VRK_PID_CE1Res_usedAbsAng, 0}, {VRK_PID_CE1Res_usedContAng, 0}, {VRK_PID_CE1Res_usedLen, 0},
      {VRK_PID_CE1Res_ResValid, 0}},
     {{VRK_LID_CE_RefAng, VRK_LID_CE_AngValid}},
     {},
     ResetContourElementRating},
};

// ---- which outputs an ID invalidates ----

// The position in kChain from which an ID invalidates; -1 for an ID outside the chain.
int32_t ChainStart(int32_t step) {
  switch (step) {
    case StepId::SourceImages: return 0;
    case StepId::Prefilter:
    case StepId::Geometry:
    case StepId::Everything: return 1;
    case StepId::Leveling: return 2;
    case StepId::CutLineChain: return 7;
    default: break;
  }
  for (int32_t i = 2; i < static_cast<int32_t>(std::size(kChain)); ++i) {
    if (kChain[i].Step == step) return i;
  }
  return -1;
}

bool IsChainId(int32_t step) { return ChainStart(step) >= 0; }

bool IsEvaluationStep(int32_t step) {
  return std::any_of(std::begin(kEvaluations), std::end(kEvaluations),
                     [step](const TEvaluationOutputs& e) { return e.Step == step; });
}

// Whether `step` invalidates the outputs of `evaluation`.
bool InvalidatesEvaluation(int32_t step, const TEvaluationOutputs& evaluation) {
  if (step == StepId::Evaluations) return true;
  if (IsEvaluationStep(step)) return step == evaluation.Step;
  if (!IsChainId(step)) return false;
  // The cut-line steps after the centre line leave the chipping, which reads only
  // the centre line.
  const bool afterCenterLine = step >= StepId::CutPos && step <= StepId::FineCenter;
  return !(afterCenterLine && evaluation.Step == StepId::Chipping);
}

template <class Visit>
void ForEachChainRow(int32_t step, Visit visit) {
  const int32_t start = ChainStart(step);
  if (start < 0) return;
  for (int32_t i = start; i < static_cast<int32_t>(std::size(kChain)); ++i) visit(kChain[i]);
}

template <class Visit>
void ForEachEvaluation(int32_t step, Visit visit) {
  for (const TEvaluationOutputs& evaluation : kEvaluations) {
    if (InvalidatesEvaluation(step, evaluation)) visit(evaluation);
  }
}

// ---- the five resets ----

void ResetParam(const TParamReset& reset) {
  TBasicParam& param = GetParam(reset.Id);
  if (auto* flag = dynamic_cast<TParam<bool>*>(&param)) {
    flag->Value = reset.Value != 0;
  } else if (auto* integer = dynamic_cast<TParam<int32_t>*>(&param)) {
    integer->Value = static_cast<int32_t>(reset.Value);
  } else if (auto* real = dynamic_cast<TParam<double>*>(&param)) {
    real->Value = reset.Value;
  } else if (auto* rect = dynamic_cast<TParam<TdRect2D>*>(&param)) {
    rect->SetValue(TdRect2D(0, 0, 0, 0));
  } else {
    Fail(ErrorCode::UnexpectedType);
  }
}

void ResetLines(std::initializer_list<TIdRange> ranges) {
  for (const TIdRange& range : ranges) {
    for (int32_t id = range.First; id <= range.Last; ++id) ClearLine(id);
  }
}

void ResetResultStats(int32_t step) {
  ForEachEvaluation(step, [](const TEvaluationOutputs& evaluation) {
    for (const TIdRange& range : evaluation.Slots) {
      for (int32_t slot = range.First; slot <= range.Last; ++slot) GetResultSlot(slot).ClearValues();
    }
  });
}

void ResetLevelingState(int32_t step) {
  const bool levelingFromStart = step == StepId::Leveling || step == StepId::DeterminXSlope;
  if (levelingFromStart) {
    ResetLevEvalArea();
    LevTiltAngles().y = 0;
    LevTiltAngles().z = 0;
  }
  if (levelingFromStart || step == StepId::DeterminHist || step == StepId::AnalyseHist) LevTiltAngles().x = 0;
  // The coordinate system is built by step 15: every ID up to it resets it.
  if (ChainStart(step) >= 0 && ChainStart(step) <= ChainStart(StepId::LevelImages)) ResetLevCoordSystem();
}

void ResetResultParams(int32_t step) {
  ForEachChainRow(step, [](const TChainOutputs& row) {
    for (const TParamReset& reset : row.Params) ResetParam(reset);
  });
  ResetLevelingState(step);
  ForEachEvaluation(step, [](const TEvaluationOutputs& evaluation) {
    for (const TParamReset& reset : evaluation.Params) ResetParam(reset);
  });
}

void ResetFunctionStates(int32_t step) {
  EngineState().LastExecutedStep = 0;
  ForEachEvaluation(step, [](const TEvaluationOutputs& evaluation) {
    for (int32_t criterion : evaluation.Criteria) ClearRatingCriterion(criterion);
    if (evaluation.RatingReset != nullptr) evaluation.RatingReset();
    SetFunctionState(evaluation.FunctionGroup, -1);
  });
  if (IsChainId(step)) ResetAllFunctionStates();
}

void ResetLineBuffers(int32_t step) {
  ForEachChainRow(step, [](const TChainOutputs& row) { ResetLines(row.Lines); });
  ForEachEvaluation(step, [](const TEvaluationOutputs& evaluation) { ResetLines(evaluation.Lines); });
}

void ResetWorkImages(int32_t step) {
  if (step == StepId::SpareImages) {
    for (int32_t slot = WorkImage::FirstSpare; slot <= WorkImage::LastSpare; ++slot) GetImageBuffer(slot).Reset();
    return;
  }
  ForEachChainRow(step, [](const TChainOutputs& row) {
    for (int32_t slot : row.Images) GetImageBuffer(slot).Reset();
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

void ResetFormDeviationRating() {
  for (int32_t criterion : {2, 3, 4, 5, 6, 31, 32, 7, 8, 9, 10}) ClearRatingCriterion(criterion);
  SetFunctionState(FunctionGroup::FormDeviation, -1);
}

void ResetContourElementRating() {
  for (int32_t criterion = 16; criterion <= 30; ++criterion) ClearRatingCriterion(criterion);
  SetFunctionState(FunctionGroup::ContourElements, -1);
}
