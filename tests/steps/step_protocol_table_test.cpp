// The common step protocol of every step, one row per step written down from the
// step descriptions: its prerequisites in test order with their function-state
// codes, its running code, its form-type test and its result-valid parameter. The
// real step function runs where the step is built; a step not built yet runs its
// row through the shared protocol with a stand-in computation, so its row is
// checked all the same. A step that gets built puts its function in the row.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "steps/evaluation/chamfer.h"
#include "steps/evaluation/chipping.h"
#include "steps/evaluation/contour_elements.h"
#include "steps/evaluation/evaluation_frame.h"
#include "steps/evaluation/kfactor.h"
#include "steps/evaluation/radius.h"
#include "steps/geometry/center_line.h"
#include "steps/geometry/cut_contour.h"
#include "steps/geometry/cut_lines.h"
#include "steps/geometry/cut_positions.h"
#include "steps/geometry/flank_mask.h"
#include "steps/geometry/fine_center.h"
#include "steps/geometry/histogram_analysis.h"
#include "steps/geometry/leveling.h"
#include "steps/geometry/prefilter.h"
#include "steps/geometry/step_protocol.h"
#include "steps/geometry/x_slope_leveling.h"
#include "steps/geometry/y_slope_histogram.h"
#include "support/engine_state.h"

namespace {

// One prerequisite: a work image that must hold digits (-73), a bool parameter that
// must be true or an int parameter that must reach `least` (-27).
struct TNeedCase {
  enum TKind { Image, Flag, AtLeast } Kind;
  int32_t Id;
  int32_t State;
  int32_t Least = 0;

  int32_t Code() const { return Kind == Image ? -73 : -27; }
  void Meet() const { Set(true); }
  void Break() const { Set(false); }

 private:
  void Set(bool met) const {
    switch (Kind) {
      case Image:
        if (met) {
          GetImageBuffer(Id).Alloc(4, 3, 1);
        } else {
          GetImageBuffer(Id).Reset();
        }
        break;
      case Flag: GetParamAs<bool>(Id).Value = met; break;
      case AtLeast: GetParamAs<int32_t>(Id).Value = met ? Least : Least - 1; break;
    }
  }
};

struct TFormType {
  int32_t Edge, Inner0, Inner1;
};

enum class TFormTest { None, Consistency, Applicability };

struct TProtocolCase {
  const char* Name;
  int32_t Step;
  TStepFunction Function;  // null while the step is not built
  int32_t Group;
  std::vector<TNeedCase> Needs;
  int32_t Running;
  int32_t Statistics;  // evaluations: the state while their statistics run; 0 for none
  TFormTest FormTest;
  std::vector<TFormType> Excluding;  // form types that exclude an evaluation
  int32_t ResultValid;
  std::function<bool()> NothingComputed;  // an output only the computation writes; may be empty
  TFormType Allowing{0, 0, 0};            // a form type under which the step runs

  // The step in `mode`; a stand-in computation records the states it sees.
  void Run(int32_t mode, std::vector<int32_t>* seen = nullptr) const {
    if (Function != nullptr) return Function(mode);
    const auto record = [this, seen] {
      if (seen != nullptr) seen->push_back(GetFunctionState(Group));
    };
    if (Group == FunctionGroup::Geometry) return RunGeometryStep(Step, mode, record);
    RunEvaluation(Step, mode, record, record);
  }
};

std::ostream& operator<<(std::ostream& out, const TProtocolCase& c) { return out << c.Name; }

using enum TNeedCase::TKind;

bool LineEmpty(int32_t id) { return GetLineArray(id, 0).Count == 0; }
bool LineHasNoSubArrays(int32_t id) { return GetLineArrayOfArrays(id).Count == 0; }
bool ImageEmpty(int32_t slot) { return !GetImageBuffer(slot).HasData(); }

bool HistogramAnalysisStoredNothing() {
  const TIntAr& used = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  for (int32_t i = 0; i < used.Count; ++i) {
    if (used.Get(i) != -1) return false;
  }
  for (int32_t id : {VRK_PID_LevRes_FlatAreaAngle, VRK_PID_LevRes_LoFlankAngle, VRK_PID_LevRes_HiFlankAngle,
                     VRK_PID_LevRes_LoFlank2Angle, VRK_PID_LevRes_HiFlank2Angle}) {
    if (ParamValue<double>(id) != -9999.0) return false;
  }
  return LevTiltAngles().x == 0;
}

const TFormType kChamferedEdge{2, 0, 0};
const TFormType kRoundEdge{0, 0, 0};
const TFormType kInner0Virtual{0, 1, 0};
const TFormType kInner1Virtual{0, 0, 1};

const TProtocolCase kCases[] = {
    {"Prefilter", 1, CalcPrefilter, 1, {{Image, WorkImage::SourceHeight, 1}}, 32, 0, TFormTest::None, {},
     VRK_PID_PreRes_PrefilterValid, [] { return ImageEmpty(WorkImage::Prefiltered); }},
    {"DeterminXSlope", 11, CalcDeterminXSlope, 1,
     {{Image, WorkImage::Prefiltered, 2}, {Flag, VRK_PID_PreRes_PrefilterValid, 6}}, 33, 0, TFormTest::None, {},
     VRK_PID_LevRes_DeterminXSlopeValid,
     [] { return ImageEmpty(WorkImage::XSlope) && LevEvalArea().Pixels == TRoi{}; }},
    {"DeterminHist", 12, CalcDeterminHist, 1,
     {{Image, WorkImage::Prefiltered, 2}, {Flag, VRK_PID_LevRes_DeterminXSlopeValid, 7}}, 34, 0,
     TFormTest::Consistency, {}, VRK_PID_LevRes_DeterminHistValid,
     [] { return ImageEmpty(WorkImage::YSlope) && LineEmpty(VRK_LID_Lev_YSlopeHist); }},
    {"AnalyseHist", 13, CalcAnalyseHist, 1, {{Flag, VRK_PID_LevRes_DeterminHistValid, 8}}, 35, 0,
     TFormTest::Consistency, {}, VRK_PID_LevRes_AnalyseHistValid, HistogramAnalysisStoredNothing},
    {"CreateMask", 14, CalcCreateMask, 1,
     {{Image, WorkImage::YSlope, 4}, {Flag, VRK_PID_LevRes_AnalyseHistValid, 9}}, 36, 0, TFormTest::Consistency, {},
     VRK_PID_LevRes_CreateMaskValid, [] { return ImageEmpty(WorkImage::ClassImage); }},
    {"Leveling", 15, CalcLeveling, 1,
     {{Image, WorkImage::Prefiltered, 2}, {Flag, VRK_PID_LevRes_AnalyseHistValid, 9}}, 37, 0,
     TFormTest::Consistency, {}, VRK_PID_LevRes_LevelingValid, [] { return ImageEmpty(WorkImage::LeveledHeight); }},
    {"CenterLine", 21, CalcCenterLine, 1,
     {{Image, WorkImage::LeveledHeight, 3}, {Image, WorkImage::ClassImage, 5},
      {Flag, VRK_PID_LevRes_LevelingValid, 10}},
     38, 0, TFormTest::None, {}, VRK_PID_CLnRes_CenterLineValid,
     [] { return LineEmpty(VRK_LID_CLn_CenterY) && ImageEmpty(WorkImage::CenterLine1); }},
    {"CutPos", 22, CalcCutPos, 1, {{Flag, VRK_PID_CLnRes_CenterLineValid, 11}}, 39, 0, TFormTest::None, {},
     VRK_PID_CLnRes_CutPosValid, [] { return LineEmpty(VRK_LID_Cut_OrgPt) && LineEmpty(VRK_LID_Cut_OrgSlope); }},
    {"CutLines", 23, CalcCutLines, 1,
     {{Image, WorkImage::LeveledHeight, 3}, {Image, WorkImage::ClassImage, 5},
      {Flag, VRK_PID_CLnRes_CutPosValid, 12}},
     40, 0, TFormTest::None, {}, VRK_PID_CutRes_CutLinesValid, [] { return LineHasNoSubArrays(VRK_LID_Cut_Lines); }},
    {"CutContour", 24, CalcCutContour, 1, {{Flag, VRK_PID_CutRes_CutLinesValid, 13}}, 41, 0, TFormTest::None, {},
     VRK_PID_CutRes_CutContourValid, [] { return LineHasNoSubArrays(VRK_LID_Cut_EnvLines); }},
    {"FineCenter", 25, CalcFineCenter, 1, {{Flag, VRK_PID_CutRes_CutContourValid, 14}}, 42, 0, TFormTest::None, {},
     VRK_PID_CutRes_FineCenterValid, [] { return LineEmpty(VRK_LID_Cut_ZeroMove); }},
    {"Radius", 30, CalcRadius, 2,
     {{Image, WorkImage::LeveledHeight, 3}, {Flag, VRK_PID_CutRes_FineCenterValid, 15}}, 51, 52, TFormTest::None, {},
     VRK_PID_RadRes_ResValid, [] { return LineHasNoSubArrays(VRK_LID_RC_Radius); }},
    {"FormDeviation", 35, nullptr, 3, {{Flag, VRK_PID_CutRes_FineCenterValid, 15}}, 61, 62, TFormTest::Applicability,
     {{1, 0, 0}, kChamferedEdge, kInner0Virtual, kInner1Virtual}, VRK_PID_FDRes_ResValid, {}},
    {"KFactor", 40, CalcKFactor, 4,
     {{Flag, VRK_PID_CutRes_FineCenterValid, 15}, {AtLeast, VRK_PID_CutRes_CutLen, 16, 3}}, 71, 72,
     TFormTest::Applicability, {kChamferedEdge, kInner0Virtual, kInner1Virtual}, VRK_PID_KFRes_ResValid,
     [] { return LineEmpty(VRK_LID_KF_Factor); }},
    {"Chamfer", 45, CalcChamfer, 5, {{Flag, VRK_PID_CutRes_FineCenterValid, 15}}, 81, 82, TFormTest::Applicability,
     {kRoundEdge, {1, 0, 0}, {2, 1, 0}, {2, 0, 1}}, VRK_PID_FLRes_ResValid,
     [] { return LineEmpty(VRK_LID_FL_Len); }, kChamferedEdge},
    {"Chipping", 50, CalcChipping, 6, {{Flag, VRK_PID_CLnRes_CenterLineValid, 15}}, 91, 92, TFormTest::Applicability,
     {kChamferedEdge, {2, 1, 1}}, VRK_PID_CHRes_ResValid, [] { return LineEmpty(VRK_LID_CLn_CH_CenterZFlt); }},
    {"ContourElements", 55, CalcContourElements, 7, {{Flag, VRK_PID_CutRes_FineCenterValid, 15}}, 101, 102,
     TFormTest::Applicability, {kInner0Virtual, kInner1Virtual, {2, 1, 1}}, VRK_PID_CE1Res_ResValid,
     [] { return LineHasNoSubArrays(VRK_LID_CE_Len); }},
};

class StepProtocolTest : public EngineTest, public testing::WithParamInterface<TProtocolCase> {
 protected:
  static const TProtocolCase& Case() { return GetParam(); }
  static int32_t State() { return GetFunctionState(Case().Group); }
  static void MeetAll() {
    for (const TNeedCase& need : Case().Needs) need.Meet();
  }
  static void SetFormType(const TFormType& form) {
    GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = form.Edge;
    GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_0).Value = form.Inner0;
    GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_1).Value = form.Inner1;
  }
  void SetUp() override {
    EngineTest::SetUp();
    SetFormType(Case().Allowing);
  }
  static void ExpectNothingComputed() {
    EXPECT_FALSE(ParamValue<bool>(Case().ResultValid));
    if (Case().NothingComputed) {
      EXPECT_TRUE(Case().NothingComputed());
    }
  }
  static int32_t CodeOf(int32_t mode) {
    return ErrorCodeOf([mode] { Case().Run(mode); });
  }
};

// Each prerequisite in turn is the first one missing: the testing modes stop at it
// with its state code, mode 2 tests none.
TEST_P(StepProtocolTest, MissingPrerequisiteStopsEveryTestingMode) {
  const std::vector<TNeedCase>& needs = Case().Needs;
  for (size_t missing = 0; missing < needs.size(); ++missing) {
    for (size_t k = 0; k < needs.size(); ++k) {
      if (k < missing) needs[k].Meet();
      if (k >= missing) needs[k].Break();
    }
    for (int32_t mode : {0, 1, 3}) {
      SCOPED_TRACE("prerequisite " + std::to_string(missing) + ", mode " + std::to_string(mode));
      SetFunctionState(Case().Group, -1);
      EXPECT_EQ(CodeOf(mode), needs[missing].Code());
      EXPECT_EQ(State(), needs[missing].State);
      ExpectNothingComputed();
    }
    SetFunctionState(Case().Group, -1);
    EXPECT_EQ(CodeOf(2), 0);
    EXPECT_EQ(State(), -1);
  }
}

TEST_P(StepProtocolTest, OnlyModeZeroComputes) {
  MeetAll();
  for (int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(CodeOf(mode), 0);
    EXPECT_EQ(State(), -1);
    ExpectNothingComputed();
  }
}

TEST_P(StepProtocolTest, UserBreakStopsAtTheRunningCode) {
  MeetAll();
  ModuleFlags().UserBreak = true;
  EXPECT_EQ(CodeOf(0), -3);
  ModuleFlags().UserBreak = false;
  EXPECT_EQ(State(), Case().Running);
  ExpectNothingComputed();
}

// A step not built yet completes on the shared protocol with a stand-in computation
// (built steps compute in their own tests): the running code while it computes, the
// statistics code while an evaluation's statistics run, then state 0 and the result.
TEST_P(StepProtocolTest, StandInComputationCompletes) {
  if (Case().Function != nullptr) return;
  MeetAll();
  std::vector<int32_t> seen;
  Case().Run(0, &seen);
  std::vector<int32_t> expected{Case().Running};
  if (Case().Statistics != 0) expected.push_back(Case().Statistics);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(State(), 0);
  EXPECT_TRUE(ParamValue<bool>(Case().ResultValid));
}

// Steps 12 to 15 test the consistency of the form type in every mode but 1; the
// evaluations but the radius test whether it allows them, in every mode; the other
// steps do not look at the form type.
TEST_P(StepProtocolTest, FormTypeTest) {
  MeetAll();
  if (Case().FormTest == TFormTest::Applicability) {
    for (const TFormType& form : Case().Excluding) {
      SetFormType(form);
      for (int32_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "edge " << form.Edge << " inner " << form.Inner0 << form.Inner1
                                        << " mode " << mode);
        EXPECT_EQ(CodeOf(mode), -41);
      }
    }
    EXPECT_EQ(State(), -1);
    return;
  }
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 5;  // above its maximum
  if (Case().FormTest == TFormTest::Consistency) {
    for (int32_t mode : {0, 2, 3}) EXPECT_EQ(CodeOf(mode), -29) << mode;
  } else {
    for (int32_t mode : {2, 3}) EXPECT_EQ(CodeOf(mode), 0) << mode;
  }
  EXPECT_EQ(CodeOf(1), 0);
  EXPECT_EQ(State(), -1);
}

// The dispatcher invalidates the step's own result, stores the step and runs it. A
// step not built yet fails in every mode: once it is bound, its row above names it.
TEST_P(StepProtocolTest, DispatcherInvalidatesThenRunsTheStep) {
  MeetAll();
  if (Case().Function == nullptr) {
    EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(Case().Step, 3); }), -1);
    return;
  }
  GetParamAs<bool>(Case().ResultValid).Value = true;
  EXPECT_EQ(DefaultStepTable().Functions[Case().Step], Case().Function);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(Case().Step, 3); }), 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), Case().Step);
  EXPECT_FALSE(ParamValue<bool>(Case().ResultValid));
  EXPECT_EQ(State(), -1);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, StepProtocolTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TProtocolCase>& info) { return info.param.Name; });

}  // namespace
