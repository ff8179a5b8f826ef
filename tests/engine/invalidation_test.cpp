/*
 * Checks which results the engine throws away when a step, an evaluation, an export or a set of
 * defaults invalidates them, and which it keeps. The fixture first fills parameters, lines,
 * images, result slots and leveling state with values that differ from their reset values. A test
 * then triggers an invalidation, through ClearFrom or through an export that leads to one, and
 * looks at both sides of the boundary. The parameterised suites do the same for tables of step IDs
 * and default groups. Reset values differ by output: false, 0, -1, 1.0 or -9999.
 */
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
  // The base fixture has to run first, since everything below writes into the engine state it
  // provides. The order inside matters too: the special cases at the end follow the loops that
  // fill everything alike.
  void SetUp() override {
    EngineTest::SetUp();
    for (int32_t slot = 0; slot < kWorkImageCount; ++slot) {
      TImBufValid& image = GetImageBuffer(slot);
      image.Alloc(4, 3, slot == WorkImage::SourceSecond ? 0 : 1);
    }
    for (int32_t id = 0; id < ParamRegistry().Count; ++id) {
      // IDs without a parameter are skipped before GetParam is asked for one. The values true, 5.5
      // and 5 are none of the reset values the tests expect, so a reset always shows.
      if (!ParamExists(id) || GetParamGroupID(id) != 1) continue;
      if (auto* flag = dynamic_cast<TParam<bool>*>(&GetParam(id))) flag->Value = true;
      if (auto* real = dynamic_cast<TParam<double>*>(&GetParam(id))) real->Value = 5.5;
      if (auto* integer = dynamic_cast<TParam<int32_t>*>(&GetParam(id))) integer->Value = 5;
    }
    for (int32_t id = 0; id < LineRegistry().Count; ++id) {
      // A per-cut-line line has no sub-array 0 until its count is set, so it gets two sub-arrays
      // here, while a plain line is sized directly.
      if (GetLineIsArray(id)) {
        SetLineSubArrayCount(id, 2);
      } else {
        GetLineArray(id, 0).SetSize(3);
      }
    }
    for (int32_t slot = 1; slot <= 96; ++slot) GetResultSlot(slot).Add(1.0, 0);
    // State 0 stands against the -1 that an invalidated group gets, and the last step 25 against
    // the 0 expected after a reset.
    EngineState().FunctionStates.fill(0);
    EngineState().LastExecutedStep = 25;
    // This must follow the loop over the lines, which sets sizes of its own.
    GetLineAs<TInt64Ar>(VRK_LID_Rate_UserRateIn, 0).SetSize(2);
    // Three different angles let a test tell which axis was reset.
    LevTiltAngles() = TdPoint3D(1, 2, 3);
    LevEvalArea().Area = TdRect2D(1, 1, 5, 5);
    LevEvalArea().Pixels = TRoi{1, 1, 5, 5};
    LevCoordSystem().SetOrigin(7, 7, 7);
  }

  static bool Valid(int32_t id) { return ParamValue<bool>(id); }
  static bool HasDigits(int32_t slot) { return GetImageBuffer(slot).HasData(); }
  // Meant for plain lines: on a per-cut-line line whose sub-arrays are gone, GetLineArray raises
  // -123. Those lines are counted with SubArrays, which in turn raises -124 on a plain line.
  static int LineCount(int32_t id) { return GetLineArray(id, 0).Count; }
  static int SubArrays(int32_t id) { return GetLineArrayOfArrays(id).Count; }
  static int Values(int32_t slot) { return GetResultSlot(slot).Count; }
};

// Starting at step 1 resets the outputs of the later steps as well, yet the tilts and the
// evaluation area survive. Numeric results do not all return to zero: the cut increment becomes
// 1.0, the zero IDs -1 and the flat area angle -9999.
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

TEST_F(InvalidationTest, UsedPeakIdsBecomeFiveMinusOnes) {
  ClearFrom(13);
  const TIntAr& ids = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  // The fixture gave this line three entries, so a count of 5 shows that it was rebuilt and not
  // just overwritten.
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
  // Here -1 marks a plain line, which has no cut lines to count; 0 above means a per-cut-line line
  // without any.
  EXPECT_EQ(vrk_LB_GetLineCount(VRK_LID_Cut_OrgPt), -1);
}

// Running from step 22 sets the chipping group's state to -1 but keeps its valid flag, result slot
// and filtered line, while the K-factor results go. State and results can therefore disagree for
// chipping. Only clearing from step 21 removes the chipping results too.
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

// The call fails with -100, but only after the radius results were reset, so a caller must not
// expect the old ones to survive the error. Neighbouring groups keep their state and results, and
// the busy flag has to be down again or later exports would be refused.
TEST_F(InvalidationTest, AnEvaluationAloneAndTheMinus100AfterIt) {
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(30, 4); }), -100);
  EXPECT_FALSE(Valid(VRK_PID_RadRes_ResValid));
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_RadRes_FitLoID), -1);
  // The counter is reset to 0 and the ID above to -1, because 0 could be a real index.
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
  // Groups 2 to 7 are reset while group 1, the geometry, keeps its state, and so does the last
  // cutting result.
  for (int32_t group = 2; group <= 7; ++group) EXPECT_EQ(GetFunctionState(group), -1);
  EXPECT_TRUE(Valid(VRK_PID_CutRes_FineCenterValid));
  for (int32_t slot : {1, 2, 10, 11, 15, 16, 30, 31, 33, 65}) EXPECT_EQ(Values(slot), 0) << slot;
  EXPECT_EQ(Values(40), 1);  // never written by the engine
}

// The argument true keeps both source images and false drops them. The call with true must come
// first, since after the other one there would be no images left to keep.
TEST_F(InvalidationTest, SourceImagesOnlyWith99901) {
  vrk_CE_ClearAllData(true);
  EXPECT_TRUE(HasDigits(WorkImage::SourceHeight));
  EXPECT_TRUE(HasDigits(WorkImage::SourceSecond));
  EXPECT_FALSE(Valid(VRK_PID_PreRes_PrefilterValid));
  vrk_CE_ClearAllData(false);
  EXPECT_FALSE(HasDigits(WorkImage::SourceHeight));
  EXPECT_FALSE(HasDigits(WorkImage::SourceSecond));
}

// Clearing an evaluation removes its criteria from the rating words and leaves the other bits.
// Criterion n sits at bit n - 1, so 0x3FE, bits 1 to 9, covers criteria 2 to 10, and 3 << 30
// covers 31 and 32.
TEST_F(InvalidationTest, RatingCriteriaOfTheEvaluationAreCleared) {
  TInt64Ar& rate = GetLineAs<TInt64Ar>(VRK_LID_Rate_Rate, 0);
  // Setting every bit makes a cleared criterion show as a zero.
  rate.FillAll(-1);
  ClearFrom(45);
  EXPECT_EQ(static_cast<uint64_t>(rate.Get(0)), ~(uint64_t{1} << 14));
  ClearFrom(35);
  const uint64_t formBits = 0x3FE | (uint64_t{3} << 30);  // criteria 2-10, 31, 32
  // Bit 14 is still missing from the first call, so both masks apply. Reading entry 1 here and
  // entry 0 above shows that more than one word is treated.
  EXPECT_EQ(static_cast<uint64_t>(rate.Get(1)), ~(uint64_t{1} << 14) & ~formBits);
}

// Setting the system invalidates leveling and what follows it, but the new origin must remain: the
// reset that ClearFrom(15) applies to the coordinate system would lose it. The mask, the tilts and
// the evaluation area stay as they were.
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

// The images differ in their second size, 6 against 5, and the call ends in -121. By then the old
// results are invalid and the new height image is stored, its width 8 instead of 4, so a failed
// call does not restore the former state.
TEST_F(InvalidationTest, SourceImagesEntryInvalidatesFirst) {
  TImBufValid height, second;
  height.Alloc(8, 6, 1);
  second.Alloc(8, 5, 0);
  EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_SetSrcImages(&height, &second); }), -121);
  EXPECT_FALSE(Valid(VRK_PID_PreRes_PrefilterValid));
  EXPECT_EQ(GetImageBuffer(WorkImage::SourceHeight).SizeX, 8);
  // A busy module refuses the call with -9.
  ModuleFlags().Busy = true;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_CE_SetSrcImages(&height, nullptr); }), -9);
}

// ---- tables of IDs, each case on the computed state of the fixture ----

struct TChainCase {
  int32_t Step;
  int32_t FirstInvalid;  // result-valid parameter of the first reset step
  int32_t LastValid;     // of the step before it, or -1
  int32_t ClearedImage;  // a work image of the first reset step, or -1
  int32_t KeptImage;     // a work image of the step before it
};

class InvalidationChainTest : public InvalidationTest, public testing::WithParamInterface<TChainCase> {};

TEST_P(InvalidationChainTest, ResetsTheStepAndEveryLaterOne) {
  // Inside a TEST_P body this name finds GoogleTest's accessor for the current case, which hides
  // the engine's GetParam(id). Engine parameters are therefore read through Valid and ParamValue.
  const TChainCase& c = GetParam();
  ClearFrom(c.Step);
  EXPECT_FALSE(Valid(c.FirstInvalid));
  EXPECT_FALSE(Valid(VRK_PID_CutRes_FineCenterValid));
  if (c.LastValid >= 0) {
    EXPECT_TRUE(Valid(c.LastValid));
  }
  if (c.ClearedImage >= 0) {
    EXPECT_FALSE(HasDigits(c.ClearedImage));
  }
  // There is no test for -1 here as there is above, so each row has to name a real image to keep.
  EXPECT_TRUE(HasDigits(c.KeptImage));
  EXPECT_FALSE(Valid(VRK_PID_RadRes_ResValid));
  for (int32_t group = 1; group <= 7; ++group) EXPECT_EQ(GetFunctionState(group), -1) << group;
  // The last executed step falls to 0 whichever step was cleared, not to the step before it.
  EXPECT_EQ(EngineState().LastExecutedStep, 0);
  EXPECT_TRUE(HasDigits(WorkImage::SourceHeight));
}

INSTANTIATE_TEST_SUITE_P(
    ChainIds, InvalidationChainTest,
    testing::Values(
        TChainCase{1, VRK_PID_PreRes_PrefilterValid, -1, WorkImage::Prefiltered, WorkImage::SourceHeight},
        TChainCase{10, VRK_PID_LevRes_DeterminXSlopeValid, VRK_PID_PreRes_PrefilterValid, WorkImage::XSlope,
                   WorkImage::Prefiltered},
        TChainCase{12, VRK_PID_LevRes_DeterminHistValid, VRK_PID_LevRes_DeterminXSlopeValid, WorkImage::YSlope,
                   WorkImage::XSlope},
        TChainCase{14, VRK_PID_LevRes_CreateMaskValid, VRK_PID_LevRes_AnalyseHistValid, WorkImage::ClassImage,
                   WorkImage::YSlope},
        TChainCase{20, VRK_PID_CLnRes_CenterLineValid, VRK_PID_LevRes_LevelingValid, WorkImage::CenterLine1,
                   WorkImage::LeveledHeight},
        TChainCase{25, VRK_PID_CutRes_FineCenterValid, VRK_PID_CutRes_CutContourValid, -1,
                   WorkImage::CenterLine1}));

// The leveling state (tilts 1, 2, 3 and an evaluation area before): the area and the
// tilts about Y and Z only from step 11 on (10, 11), the tilt about X only from
// steps 11 to 13, the coordinate system from every ID up to step 15.
struct TLevelingCase {
  int32_t Step;
  double TiltX, TiltY, TiltZ;
  bool AreaReset;
  bool CoordSystemReset;
};

class InvalidationLevelingTest : public InvalidationTest, public testing::WithParamInterface<TLevelingCase> {};

TEST_P(InvalidationLevelingTest, ResetsTheLevelingStateOfItsSteps) {
  const TLevelingCase& c = GetParam();
  ClearFrom(c.Step);
  EXPECT_EQ(LevTiltAngles().x, c.TiltX);
  EXPECT_EQ(LevTiltAngles().y, c.TiltY);
  EXPECT_EQ(LevTiltAngles().z, c.TiltZ);
  EXPECT_EQ(LevEvalArea().Area.Max.x, c.AreaReset ? 0 : 5);
  EXPECT_EQ(LevEvalArea().Pixels.Right, c.AreaReset ? 0 : 5);
  EXPECT_EQ(LevCoordSystem().Origin.x, c.CoordSystemReset ? 0 : 7);
}

// Resets do not simply grow with the range: step 10 clears all three tilts, but step 1, which
// starts earlier, keeps them. Step 12 turns 1, 2, 3 into 0, 2, 3, and from step 14 on the tilts
// stay. The coordinate system survives 20, 21 and 30, but not 60 or 99901.
INSTANTIATE_TEST_SUITE_P(LevelingState, InvalidationLevelingTest,
                         testing::Values(TLevelingCase{1, 1, 2, 3, false, true},
                                         TLevelingCase{10, 0, 0, 0, true, true},
                                         TLevelingCase{11, 0, 0, 0, true, true},
                                         TLevelingCase{12, 0, 2, 3, false, true},
                                         TLevelingCase{13, 0, 2, 3, false, true},
                                         TLevelingCase{14, 1, 2, 3, false, true},
                                         TLevelingCase{15, 1, 2, 3, false, true},
                                         TLevelingCase{20, 1, 2, 3, false, false},
                                         TLevelingCase{21, 1, 2, 3, false, false},
                                         TLevelingCase{60, 1, 2, 3, false, true},
                                         TLevelingCase{99901, 1, 2, 3, false, true},
                                         TLevelingCase{30, 1, 2, 3, false, false}));

// IDs that run nothing: only the work images they reset, and the last executed step.
struct TImageCase {
  int32_t Step;
  std::vector<int32_t> Cleared;
  std::vector<int32_t> Kept;
};

class InvalidationImagesTest : public InvalidationTest, public testing::WithParamInterface<TImageCase> {};

// These IDs drop images without invalidating any step: the valid flag and the geometry state stay
// as the fixture set them. Only the last executed step still falls to 0.
TEST_P(InvalidationImagesTest, ResetsOnlyItsWorkImages) {
  const TImageCase& c = GetParam();
  vrk_CE_RunFunction(c.Step, 0);
  for (int32_t slot : c.Cleared) EXPECT_FALSE(HasDigits(slot)) << slot;
  for (int32_t slot : c.Kept) EXPECT_TRUE(HasDigits(slot)) << slot;
  EXPECT_EQ(EngineState().LastExecutedStep, 0);
  EXPECT_EQ(GetFunctionState(1), 0);
  EXPECT_TRUE(Valid(VRK_PID_PreRes_PrefilterValid));
}

INSTANTIATE_TEST_SUITE_P(
    IdsThatRunNothing, InvalidationImagesTest,
    testing::Values(TImageCase{5, {WorkImage::Intermediate1, WorkImage::Intermediate2},
                               {WorkImage::Prefiltered, WorkImage::FirstSpare}},
                    TImageCase{99902, {14, 15, 16, 17, 18}, {WorkImage::Intermediate1, WorkImage::Prefiltered}}));

// vrk_SetToDefaults applies a group's defaults, then invalidates what depends on it;
// before each case the radius fit length is 0.5 and the edge type 2.
struct TDefaultsCase {
  int32_t Group;
  // An error does not mean that nothing happened: group 5 returns -100 after its fit length was
  // set to 0.01, while group 9 returns the same code and leaves 0.5.
  int32_t Code;
  double FitLength;
  int32_t EdgeType;
  int32_t FirstInvalid;  // or -1
  int32_t LastValid;     // or -1
  double TiltX, TiltY;
  bool CutLinesReset;
};

class InvalidationDefaultsTest : public InvalidationTest, public testing::WithParamInterface<TDefaultsCase> {};

TEST_P(InvalidationDefaultsTest, AppliesTheGroupThenInvalidates) {
  const TDefaultsCase& c = GetParam();
  // Both start away from their defaults, 0.01 and 0, so that an applied default can be seen.
  GetParamAs<double>(VRK_PID_Rad_FitLength).Value = 0.5;
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 2;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_SetToDefaults(c.Group); }), c.Code);
  EXPECT_EQ(ParamValue<double>(VRK_PID_Rad_FitLength), c.FitLength);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_FTy_CEdgeType), c.EdgeType);
  if (c.FirstInvalid >= 0) {
    EXPECT_FALSE(Valid(c.FirstInvalid));
  }
  if (c.LastValid >= 0) {
    EXPECT_TRUE(Valid(c.LastValid));
  }
  EXPECT_EQ(LevTiltAngles().x, c.TiltX);
  EXPECT_EQ(LevTiltAngles().y, c.TiltY);
  // The values 5.5 and 5 are the fixture's, so finding them proves the cut results were untouched.
  EXPECT_EQ(ParamValue<double>(VRK_PID_CutRes_CutXInc), c.CutLinesReset ? 1.0 : 5.5);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID), c.CutLinesReset ? -1 : 5);
  EXPECT_TRUE(HasDigits(WorkImage::SourceHeight));
}

// The tilts show where the invalidation starts. Group 2 leaves 0 and 2, as ClearFrom(13) does, and
// keeps the histogram before it; group 3 leaves 0 and 0, as ClearFrom(10) does; group -1 keeps 1
// and 2, as ClearFrom(1) does.
INSTANTIATE_TEST_SUITE_P(
    Groups, InvalidationDefaultsTest,
    testing::Values(
        TDefaultsCase{-1, 0, 0.01, 0, VRK_PID_PreRes_PrefilterValid, -1, 1, 2, true},
        TDefaultsCase{5, -100, 0.01, 2, -1, VRK_PID_RadRes_ResValid, 1, 2, false},  // no rule: nothing invalidated
        TDefaultsCase{9, -100, 0.5, 2, -1, VRK_PID_RadRes_ResValid, 1, 2, false},   // no such group
        TDefaultsCase{2, 0, 0.5, 0, VRK_PID_LevRes_AnalyseHistValid, VRK_PID_LevRes_DeterminHistValid, 0, 2, true},
        TDefaultsCase{3, 0, 0.5, 2, VRK_PID_LevRes_DeterminXSlopeValid, VRK_PID_PreRes_PrefilterValid, 0, 0,
                      true}));

}  // namespace
