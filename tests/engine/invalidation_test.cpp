#include <gtest/gtest.h>

#include <vector>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/invalidation.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_defaults.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "support/engine_state.h"

namespace {

// Puts every output of every step into a computed state, so that a test sees
// exactly what one invalidation resets.
class InvalidationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (int32_t slot = 0; slot < kWorkImageCount; ++slot) {
      TImBufValid& image = GetImageBuffer(slot);
      image.Alloc(4, 3, slot == WorkImage::SourceSecond ? 0 : 1);
    }
    for (int32_t id = 0; id < ParamRegistry().Count; ++id) {
      if (!ParamExists(id) || GetParamGroupID(id) != 1) continue;
      if (auto* flag = dynamic_cast<TParam<bool>*>(&GetParam(id))) flag->Value = true;
      if (auto* real = dynamic_cast<TParam<double>*>(&GetParam(id))) real->Value = 5.5;
      if (auto* integer = dynamic_cast<TParam<int32_t>*>(&GetParam(id))) integer->Value = 5;
    }
    for (int32_t id = 0; id < LineRegistry().Count; ++id) {
      if (GetLineIsArray(id)) {
        SetLineSubArrayCount(id, 2);
      } else {
        GetLineArray(id, 0).SetSize(3);
      }
    }
    for (int32_t slot = 1; slot <= 96; ++slot) GetResultSlot(slot).Add(1.0, 0);
    EngineState().FunctionStates.fill(0);
    EngineState().LastExecutedStep = 25;
    GetLineAs<TInt64Ar>(VRK_LID_Rate_UserRateIn, 0).SetSize(2);
    LevTiltAngles() = TdPoint3D(1, 2, 3);
    LevEvalArea().Area = TdRect2D(1, 1, 5, 5);
    LevEvalArea().Pixels = TRoi{1, 1, 5, 5};
    LevCoordSystem().SetOrigin(7, 7, 7);
  }

  static bool Valid(int32_t id) { return ParamValue<bool>(id); }
  static bool HasDigits(int32_t slot) { return GetImageBuffer(slot).HasData(); }
  static int LineCount(int32_t id) { return GetLineArray(id, 0).Count; }
  static int SubArrays(int32_t id) { return GetLineArrayOfArrays(id).Count; }
  static int Values(int32_t slot) { return GetResultSlot(slot).Count; }
};

TEST_F(InvalidationTest, ChainIdsResetTheirStepAndEveryLaterOne) {
  struct Case {
    int32_t step;
    int32_t firstInvalid;  // result-valid parameter of the first reset step
    int32_t lastValid;     // of the step before it, or -1
  };
  const Case cases[] = {
      {1, VRK_PID_PreRes_PrefilterValid, -1},
      {10, VRK_PID_LevRes_DeterminXSlopeValid, VRK_PID_PreRes_PrefilterValid},
      {12, VRK_PID_LevRes_DeterminHistValid, VRK_PID_LevRes_DeterminXSlopeValid},
      {14, VRK_PID_LevRes_CreateMaskValid, VRK_PID_LevRes_AnalyseHistValid},
      {20, VRK_PID_CLnRes_CenterLineValid, VRK_PID_LevRes_LevelingValid},
      {25, VRK_PID_CutRes_FineCenterValid, VRK_PID_CutRes_CutContourValid},
  };
  for (const Case& c : cases) {
    SetUp();
    ClearFrom(c.step);
    EXPECT_FALSE(Valid(c.firstInvalid)) << c.step;
    EXPECT_FALSE(Valid(VRK_PID_CutRes_FineCenterValid)) << c.step;
    if (c.lastValid >= 0) {
      EXPECT_TRUE(Valid(c.lastValid)) << c.step;
    }
    EXPECT_FALSE(Valid(VRK_PID_RadRes_ResValid)) << c.step;
    for (int32_t group = 1; group <= 7; ++group) EXPECT_EQ(GetFunctionState(group), -1) << c.step;
    EXPECT_EQ(EngineState().LastExecutedStep, 0);
    EXPECT_TRUE(HasDigits(WorkImage::SourceHeight)) << c.step;
  }
}

TEST_F(InvalidationTest, StepOneKeepsTheLevelingStateButNotTheCoordinateSystem) {
  ClearFrom(1);
  EXPECT_EQ(LevTiltAngles().x, 1);
  EXPECT_EQ(LevTiltAngles().y, 2);
  EXPECT_EQ(LevEvalArea().Pixels.Right, 5);
  EXPECT_EQ(LevCoordSystem().Origin.x, 0);
  EXPECT_FALSE(HasDigits(WorkImage::Prefiltered));
  EXPECT_FALSE(HasDigits(WorkImage::LeveledHeight));
  EXPECT_TRUE(HasDigits(WorkImage::FirstSpare));
  EXPECT_EQ(ParamValue<double>(VRK_PID_LevRes_FlatAreaAngle), -9999.0);
  EXPECT_EQ(ParamValue<double>(VRK_PID_CutRes_CutXInc), 1.0);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID), -1);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID), -1);
}

TEST_F(InvalidationTest, TiltAnglesOnlyForTheirLevelingSteps) {
  ClearFrom(12);
  EXPECT_EQ(LevTiltAngles().x, 0);
  EXPECT_EQ(LevTiltAngles().y, 2);
  EXPECT_EQ(LevEvalArea().Area.Max.x, 5);
  SetUp();
  ClearFrom(14);
  EXPECT_EQ(LevTiltAngles().x, 1);
  EXPECT_TRUE(Valid(VRK_PID_LevRes_AnalyseHistValid));
  EXPECT_TRUE(HasDigits(WorkImage::YSlope));
  SetUp();
  ClearFrom(11);
  EXPECT_EQ(LevTiltAngles().x, 0);
  EXPECT_EQ(LevTiltAngles().y, 0);
  EXPECT_EQ(LevTiltAngles().z, 0);
  EXPECT_EQ(LevEvalArea().Pixels.Right, 0);
}

TEST_F(InvalidationTest, UsedPeakIdsBecomeFiveMinusOnes) {
  ClearFrom(13);
  const TIntAr& ids = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  ASSERT_EQ(ids.Count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ids.Get(i), -1);
  EXPECT_EQ(LineCount(VRK_LID_Lev_YSlopeHist), 3);  // step 12's output stays
}

TEST_F(InvalidationTest, CutLinesLoseTheirSubArraysAndRatingWords) {
  ClearFrom(23);
  EXPECT_EQ(SubArrays(VRK_LID_Cut_Lines), 0);
  EXPECT_EQ(ErrorCodeOf([] { GetLineArray(VRK_LID_Cut_Lines, 0); }), -123);
  EXPECT_EQ(LineCount(VRK_LID_Rate_Rate), 0);
  EXPECT_EQ(LineCount(VRK_LID_Rate_UserRateOut), 0);
  EXPECT_EQ(LineCount(VRK_LID_Cut_OrgPt), 3);
  EXPECT_EQ(vrk_LB_GetLineCount(VRK_LID_Cut_Lines), 0);
  EXPECT_EQ(vrk_LB_GetLineCount(VRK_LID_Cut_OrgPt), -1);
}

TEST_F(InvalidationTest, CutStepsLeaveTheChipping) {
  vrk_CE_RunFunction(22, -1);
  EXPECT_TRUE(Valid(VRK_PID_CHRes_ResValid));
  EXPECT_EQ(Values(65), 1);
  EXPECT_EQ(LineCount(VRK_LID_CLn_CH_CenterZFlt), 3);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Chipping), -1);
  EXPECT_FALSE(Valid(VRK_PID_KFRes_ResValid));
  EXPECT_EQ(Values(11), 0);
  EXPECT_TRUE(Valid(VRK_PID_CLnRes_CenterLineValid));
  ClearFrom(21);
  EXPECT_FALSE(Valid(VRK_PID_CHRes_ResValid));
  EXPECT_EQ(Values(65), 0);
}

TEST_F(InvalidationTest, AnEvaluationAloneAndTheMinus100AfterIt) {
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(30, 4); }), -100);
  EXPECT_FALSE(Valid(VRK_PID_RadRes_ResValid));
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitLoID), -1);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets), 0);
  EXPECT_EQ(Values(1), 0);
  EXPECT_EQ(Values(33), 0);
  EXPECT_EQ(Values(2), 1);
  EXPECT_EQ(SubArrays(VRK_LID_RC_Radius), 0);
  EXPECT_EQ(SubArrays(VRK_LID_KF_CutFlt), 2);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Radius), -1);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  EXPECT_EQ(GetFunctionState(FunctionGroup::KFactor), 0);
  EXPECT_TRUE(Valid(VRK_PID_FDRes_ResValid));
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(InvalidationTest, EvaluationsIdLeavesTheGeometryState) {
  ClearFrom(70);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  for (int32_t group = 2; group <= 7; ++group) EXPECT_EQ(GetFunctionState(group), -1);
  EXPECT_TRUE(Valid(VRK_PID_CutRes_FineCenterValid));
  for (int32_t slot : {1, 2, 10, 11, 15, 16, 30, 31, 33, 65}) EXPECT_EQ(Values(slot), 0) << slot;
  EXPECT_EQ(Values(40), 1);  // never written by the engine
}

TEST_F(InvalidationTest, UnknownAndSpareIds) {
  vrk_CE_RunFunction(5, 0);
  EXPECT_FALSE(HasDigits(WorkImage::Intermediate1));
  EXPECT_FALSE(HasDigits(WorkImage::Intermediate2));
  EXPECT_TRUE(HasDigits(WorkImage::Prefiltered));
  EXPECT_TRUE(HasDigits(WorkImage::FirstSpare));
  EXPECT_EQ(EngineState().LastExecutedStep, 0);
  EXPECT_EQ(GetFunctionState(1), 0);
  SetUp();
  ClearFrom(99902);
  for (int32_t slot = 14; slot <= 18; ++slot) EXPECT_FALSE(HasDigits(slot));
  EXPECT_TRUE(HasDigits(WorkImage::Intermediate1));
  EXPECT_TRUE(Valid(VRK_PID_PreRes_PrefilterValid));
}

TEST_F(InvalidationTest, SourceImagesOnlyWith99901) {
  vrk_CE_ClearAllData(true);
  EXPECT_TRUE(HasDigits(WorkImage::SourceHeight));
  EXPECT_TRUE(HasDigits(WorkImage::SourceSecond));
  EXPECT_FALSE(Valid(VRK_PID_PreRes_PrefilterValid));
  vrk_CE_ClearAllData(false);
  EXPECT_FALSE(HasDigits(WorkImage::SourceHeight));
  EXPECT_FALSE(HasDigits(WorkImage::SourceSecond));
}

TEST_F(InvalidationTest, RatingCriteriaOfTheEvaluationAreCleared) {
  TInt64Ar& rate = GetLineAs<TInt64Ar>(VRK_LID_Rate_Rate, 0);
  rate.FillAll(-1);
  ClearFrom(45);
  EXPECT_EQ(static_cast<uint64_t>(rate.Get(0)), ~(uint64_t{1} << 14));
  ClearFrom(35);
  const uint64_t formBits = 0x3FE | (uint64_t{3} << 30);  // criteria 2-10, 31, 32
  EXPECT_EQ(static_cast<uint64_t>(rate.Get(1)), ~(uint64_t{1} << 14) & ~formBits);
}

TEST_F(InvalidationTest, CoordinateSystemExportsInvalidateFromLeveling) {
  TdCS3D cs;
  cs.SetOrigin(1, 2, 3);
  vrk_IB_SetCoordSystem(cs);
  EXPECT_EQ(vrk_IB_GetCoordSystem().Origin.y, 2);
  EXPECT_FALSE(Valid(VRK_PID_LevRes_LevelingValid));
  EXPECT_FALSE(Valid(VRK_PID_CLnRes_CenterLineValid));
  EXPECT_TRUE(Valid(VRK_PID_LevRes_CreateMaskValid));
  EXPECT_EQ(LevTiltAngles().y, 2);
  EXPECT_EQ(LevEvalArea().Pixels.Right, 5);
  vrk_IB_ResetCoordSystem();
  EXPECT_EQ(vrk_IB_GetCoordSystem().Origin.y, 0);
}

TEST_F(InvalidationTest, DefaultsThenInvalidation) {
  vrk_SetToDefaults(-1);
  EXPECT_EQ(ParamValue<double>(VRK_PID_CutRes_CutXInc), 1.0);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID), -1);
  EXPECT_TRUE(HasDigits(WorkImage::SourceHeight));

  SetUp();
  GetParamAs<double>(VRK_PID_Rad_FitLength).Value = 0.5;
  EXPECT_EQ(ErrorCodeOf([] { vrk_SetToDefaults(5); }), -100);
  EXPECT_EQ(ParamValue<double>(VRK_PID_Rad_FitLength), 0.01);
  EXPECT_TRUE(Valid(VRK_PID_RadRes_ResValid));

  GetParamAs<double>(VRK_PID_Rad_FitLength).Value = 0.5;
  EXPECT_EQ(ErrorCodeOf([] { vrk_SetToDefaults(9); }), -100);
  EXPECT_EQ(ParamValue<double>(VRK_PID_Rad_FitLength), 0.5);

  SetUp();
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 2;
  vrk_SetToDefaults(2);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_FTy_CEdgeType), 0);
  EXPECT_EQ(LevTiltAngles().x, 0);
  EXPECT_TRUE(Valid(VRK_PID_LevRes_DeterminXSlopeValid));
  EXPECT_TRUE(Valid(VRK_PID_LevRes_DeterminHistValid));
  EXPECT_FALSE(Valid(VRK_PID_LevRes_AnalyseHistValid));

  SetUp();
  vrk_SetToDefaults(3);
  EXPECT_EQ(LevTiltAngles().y, 0);
  EXPECT_EQ(LevTiltAngles().x, 0);
  EXPECT_TRUE(Valid(VRK_PID_PreRes_PrefilterValid));
}

TEST_F(InvalidationTest, SourceImagesEntryInvalidatesFirst) {
  TImBufValid height, second;
  height.Alloc(8, 6, 1);
  second.Alloc(8, 5, 0);
  EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_SetSrcImages(&height, &second); }), -121);
  EXPECT_FALSE(Valid(VRK_PID_PreRes_PrefilterValid));
  EXPECT_EQ(GetImageBuffer(WorkImage::SourceHeight).SizeX, 8);
  ModuleFlags().Busy = true;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_SetSrcImages(&height, nullptr); }), -9);
}

}  // namespace
