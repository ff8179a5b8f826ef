/*
 * Checks how the form-type parameters decide which calculations may be selected, and how invalid
 * form parameters are reported and repaired. The tests write parameters directly, run a check and
 * read the shared engine state back. CheckFormType returns a mask of violation bits: with false it
 * leaves the values alone, with true it also corrects them. IsFormTypeValid answers yes or no
 * without correcting anything.
 */
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "support/engine_state.h"

namespace {

using FormTypeTest = EngineTest;

void SetInt(int32_t id, int32_t value) { GetParamAs<int32_t>(id).Value = value; }
int32_t Int(int32_t id) { return ParamValue<int32_t>(id); }

TEST_F(FormTypeTest, SelectionLessWhatTheFormTypeExcludes) {
  struct Case {
    int32_t edgeType, inner0, inner1, mask, excluded;
  };
  const Case cases[] = {
      {0, 0, 0, -1, 8},
      {1, 0, 0, -1, 2 | 8},
      {2, 0, 0, -1, 2 | 4 | 16},
      {0, 1, 0, -1, 2 | 4 | 8 | 32},
      {0, 0, 1, 63, 2 | 4 | 8 | 32},
      {2, 0, 0, 1 | 8, 0},
      {1, 0, 0, 1 << 17, 0},  // only the 16 low bits are tested
  };
  for (const Case& c : cases) {
    SetInt(VRK_PID_FTy_CEdgeType, c.edgeType);
    SetInt(VRK_PID_FTy_FlankTypeI_0, c.inner0);
    SetInt(VRK_PID_FTy_FlankTypeI_1, c.inner1);
    // The result holds only excluded calculations that were asked for: edge type 2 excludes 2 | 4
    // | 16, so the mask 1 | 8 gives 0.
    EXPECT_EQ(SelectCalculations(c.mask), c.excluded) << c.edgeType << c.inner0 << c.inner1;
    // With the mask 63 and 46 excluded, 17 stays selected.
    EXPECT_EQ(EngineState().CalculationSelection, c.mask & ~c.excluded);
    EXPECT_EQ(SelectionHasExcludedCalc(c.mask), c.excluded != 0);
  }
}

TEST_F(FormTypeTest, EvaluationsTestApplicability) {
  SetInt(VRK_PID_FTy_CEdgeType, 2);
  EXPECT_EQ(ErrorCodeOf([] { CheckFormTypeAllows(CalcBit::KFactor); }), -41);
  EXPECT_EQ(ErrorCodeOf([] { CheckFormTypeAllows(CalcBit::Chamfer); }), 0);
  EXPECT_EQ(ErrorCodeOf([] { CheckFormTypeAllows(CalcBit::Radius); }), 0);
}

TEST_F(FormTypeTest, DefaultsAreConsistent) {
  EXPECT_TRUE(IsFormTypeValid());
  EXPECT_EQ(CheckFormType(true), 0);
}

// One correcting call has to settle all three parameters: 5, 7 and -4 become 2, 2 and 0, and the
// check passes afterwards.
TEST_F(FormTypeTest, EdgeTypeAboveItsMaximumIsCorrectedBeforeTheSubTypes) {
  SetInt(VRK_PID_FTy_CEdgeType, 5);
  SetInt(VRK_PID_FTy_CEdgeSubTypeR, 7);
  SetInt(VRK_PID_FTy_CEdgeSubTypeF, -4);
  EXPECT_FALSE(IsFormTypeValid());
  EXPECT_EQ(Int(VRK_PID_FTy_CEdgeType), 5);
  EXPECT_EQ(CheckFormType(true), 0x001 | 0x002 | 0x004);
  EXPECT_EQ(Int(VRK_PID_FTy_CEdgeType), 2);
  EXPECT_EQ(Int(VRK_PID_FTy_CEdgeSubTypeR), 2);
  EXPECT_EQ(Int(VRK_PID_FTy_CEdgeSubTypeF), 0);
  EXPECT_TRUE(IsFormTypeValid());
}

TEST_F(FormTypeTest, ViolationBitsAndCorrections) {
  struct Case {
    int32_t id;
    double value;
    int32_t bit;
    double corrected;
  };
  const Case cases[] = {
      {VRK_PID_FTy_FlankTypeI_1, 3, 0x020, 1},   {VRK_PID_FTy_FlankTypeO_0, -2, 0x040, 0},
      {VRK_PID_FTy_ChamferAngle, 30, 0x080, 40}, {VRK_PID_FTy_WedgeAngleLo, 71, 0x100, 70},
      {VRK_PID_FTy_WedgeAngleHi, 1, 0x200, 3},   {VRK_PID_FTy_Undetectable, 4, 0x400, -1},
      {VRK_PID_FTy_Undetectable, 2, 0x400, -1},  // 2 needs edge type 2
      {VRK_PID_FTy_Undetectable, -3, 0, -1},     // below its minimum: corrected silently
  };
  for (const Case& c : cases) {
    RestoreEngineLoadState();
    TBasicParam& param = GetParam(c.id);
    // A row may name only a double or an int32_t parameter, because the fallback cast is
    // unchecked.
    auto set = [&](double v) {
      if (auto* d = dynamic_cast<TParam<double>*>(&param)) d->Value = v;
      else static_cast<TParam<int32_t>&>(param).Value = static_cast<int32_t>(v);
    };
    auto get = [&]() -> double {
      if (auto* d = dynamic_cast<TParam<double>*>(&param)) return d->Value;
      return static_cast<TParam<int32_t>&>(param).Value;
    };
    set(c.value);
    EXPECT_EQ(CheckFormType(false), c.bit) << param.Name << " " << c.value;
    EXPECT_EQ(get(), c.value);
    // The first pass must leave the value as it was, or this one would not find the violation
    // again. For -3 the mask is 0 although the value becomes -1, so 0 does not prove that nothing
    // was changed.
    EXPECT_EQ(CheckFormType(true), c.bit) << param.Name << " " << c.value;
    EXPECT_EQ(get(), c.corrected) << param.Name;
  }
}

// The steps build on each other: 1 is accepted until the first inner flank type is 1, then 3 is
// accepted until the second one is 1 too.
TEST_F(FormTypeTest, UndetectableInnerFlankRules) {
  SetInt(VRK_PID_FTy_Undetectable, 1);
  EXPECT_EQ(CheckFormType(false), 0);
  SetInt(VRK_PID_FTy_FlankTypeI_0, 1);
  EXPECT_EQ(CheckFormType(false), 0x400);
  SetInt(VRK_PID_FTy_Undetectable, 3);
  EXPECT_EQ(CheckFormType(false), 0);
  SetInt(VRK_PID_FTy_FlankTypeI_1, 1);
  EXPECT_EQ(CheckFormType(true), 0x400);
  EXPECT_EQ(Int(VRK_PID_FTy_Undetectable), -1);
}

// Under the default edge type, 0.5 and 100 pass; with edge type 1 they give 0x018 and become 1 and
// 99.9.
TEST_F(FormTypeTest, NumeratorAndDenominatorCountOnlyForEdgeTypesOneAndTwo) {
  GetParamAs<double>(VRK_PID_FTy_CEdgeNum).Value = 0.5;
  GetParamAs<double>(VRK_PID_FTy_CEdgeDenom).Value = 100;
  EXPECT_EQ(CheckFormType(false), 0);
  SetInt(VRK_PID_FTy_CEdgeType, 1);
  EXPECT_EQ(CheckFormType(true), 0x008 | 0x010);
  EXPECT_EQ(ParamValue<double>(VRK_PID_FTy_CEdgeNum), 1);
  EXPECT_EQ(ParamValue<double>(VRK_PID_FTy_CEdgeDenom), 99.9);
}

}  // namespace
