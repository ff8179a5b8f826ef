/*
 * Decides from the bound form-type parameters which evaluations may run and whether the parameters
 * agree with each other. BindFormTypeParams must have filled the references in the engine state
 * first, because the rules and tests read through them. The exclusion questions go through one
 * rule table, which a compile-time test ties to the step rows. The consistency questions go
 * through one run of tests in a fixed order, either only reporting or also correcting.
 */
#include "engine/form_type.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"

namespace {

const TFormTypeParams& FormType() { return EngineState().FormTypeParams; }

bool InnerFlankIsType1() {
  return FormType().FlankTypeI0->Value == 1 || FormType().FlankTypeI1->Value == 1;
}

// Which evaluations the form type excludes, by selection bit.
struct TExclusionRule {
  int32_t Bit;
  bool (*Excluded)();
};

// Bits without a rule, such as Radius, are never excluded. With neither inner flank equal to 1,
// edge type 0 excludes only the chamfer, type 1 form deviation and chamfer, type 2 form deviation,
// K-factor and chipping.
constexpr TExclusionRule kExclusionRules[] = {
    {CalcBit::FormDeviation, [] { return FormType().CEdgeType->Value != 0 || InnerFlankIsType1(); }},
    {CalcBit::KFactor, [] { return FormType().CEdgeType->Value == 2 || InnerFlankIsType1(); }},
    {CalcBit::Chamfer, [] { return FormType().CEdgeType->Value != 2 || InnerFlankIsType1(); }},
    {CalcBit::Chipping, [] { return FormType().CEdgeType->Value == 2; }},
    {CalcBit::ContourElements, InnerFlankIsType1},
};

// The evaluations whose rows test their applicability are exactly those with a rule.
constexpr bool RulesMatchTheRows() {
  // A row that tests applicability needs exactly one rule for its bit, any other row none.
  for (const TStepRow& row : kStepRows) {
    int32_t rules = 0;
    for (const TExclusionRule& rule : kExclusionRules) rules += rule.Bit == row.SelectionBit ? 1 : 0;
    const bool tests = row.FormTypeTest == TFormTypeTest::Applicability;
    if (rules != (tests ? 1 : 0)) return false;
  }
  // The loop cannot see a rule whose bit belongs to no row; the totals are compared for that case.
  return std::size(kExclusionRules) ==
         static_cast<size_t>(std::count_if(std::begin(kStepRows), std::end(kStepRows), [](const TStepRow& row) {
           return row.FormTypeTest == TFormTypeTest::Applicability;
         }));
}
static_assert(RulesMatchTheRows());

template <class T>
void Bind(TParam<T>*& target, int32_t id) {
  target = &GetParamAs<T>(id);
}

// Consistency test of one value: reports whether it violates its rule and, with
// `correct`, replaces it at once so that later tests see the corrected value.
template <class T>
bool TestLimits(TParam<T>& param, bool correct) {
  if (param.Value < param.Min) {
    if (correct) SetParamValue(param, param.Min);
    return true;
  }
  if (param.Value > param.Max) {
    if (correct) SetParamValue(param, param.Max);
    return true;
  }
  return false;
}

// A value that must lie in 0..high: a negative one becomes 0, a larger one high.
bool TestRange(TParam<int32_t>& param, int32_t high, bool correct) {
  // The upper bound comes from the caller, not from the parameter's own Max, as it can depend on
  // the edge type.
  if (param.Value >= 0 && param.Value <= high) return false;
  if (correct) SetParamValue(param, param.Value < 0 ? 0 : high);
  return true;
}

bool TestUndetectable(bool correct) {
  TParam<int32_t>& undetectable = *FormType().Undetectable;
  const int32_t value = undetectable.Value;
  const bool outside = value < undetectable.Min || value > undetectable.Max;
  bool violated = false;
  if (outside) {
    // A negative value outside the limits is no violation, yet correcting still turns it into -1.
    violated = value >= 0;
  } else {
    violated = (value == 1 && FormType().FlankTypeI0->Value != 0) ||
               (value == 2 && FormType().CEdgeType->Value != 2) ||
               (value == 3 && FormType().FlankTypeI1->Value != 0);
  }
  if (correct && (outside || violated)) SetParamValue(undetectable, -1);
  return violated;
}

// The order matters: the edge type is settled before the tests that depend on it, and the
// undetectable test comes last since it reads the edge type and the inner flank types.
int32_t RunFormTypeTests(bool correct) {
  const TFormTypeParams& ft = FormType();
  int32_t mask = 0;
  if (TestLimits(*ft.CEdgeType, correct)) mask |= 0x001;
  // Read after its test, so a corrected edge type steers the rest.
  const int32_t edgeType = ft.CEdgeType->Value;
  if (edgeType == 1 || edgeType == 2) {
    // The edge type is itself the bound: under type 1 a subtype of 2 becomes 1, under type 2 it
    // stands.
    if (TestRange(*ft.CEdgeSubTypeR, edgeType, correct)) mask |= 0x002;
  }
  if (edgeType == 2 && TestRange(*ft.CEdgeSubTypeF, 1, correct)) mask |= 0x004;
  if (edgeType == 1 || edgeType == 2) {
    if (TestLimits(*ft.CEdgeNum, correct)) mask |= 0x008;
    if (TestLimits(*ft.CEdgeDenom, correct)) mask |= 0x010;
  }
  // Both flanks are tested before the results are combined; inside the || the second test would be
  // skipped, and its value left uncorrected, once the first flank failed.
  const bool inner0 = TestRange(*ft.FlankTypeI0, 1, correct);
  const bool inner1 = TestRange(*ft.FlankTypeI1, 1, correct);
  if (inner0 || inner1) mask |= 0x020;
  const bool outer0 = TestRange(*ft.FlankTypeO0, 1, correct);
  const bool outer1 = TestRange(*ft.FlankTypeO1, 1, correct);
  if (outer0 || outer1) mask |= 0x040;
  if (TestLimits(*ft.ChamferAngle, correct)) mask |= 0x080;
  if (TestLimits(*ft.WedgeAngleLo, correct)) mask |= 0x100;
  if (TestLimits(*ft.WedgeAngleHi, correct)) mask |= 0x200;
  if (TestUndetectable(correct)) mask |= 0x400;
  return mask;
}

}  // namespace

void BindFormTypeParams() {
  // Collected in a local first, so a failed binding leaves the engine state's references as they
  // were.
  TFormTypeParams bound;
  try {
    Bind(bound.CEdgeType, VRK_PID_FTy_CEdgeType);
    Bind(bound.CEdgeSubTypeR, VRK_PID_FTy_CEdgeSubTypeR);
    Bind(bound.CEdgeSubTypeF, VRK_PID_FTy_CEdgeSubTypeF);
    Bind(bound.CEdgeNum, VRK_PID_FTy_CEdgeNum);
    Bind(bound.CEdgeDenom, VRK_PID_FTy_CEdgeDenom);
    Bind(bound.NamingType, VRK_PID_FTy_NamingType);
    Bind(bound.SplitFlank0, VRK_PID_FTy_SplitFlank_0);
    Bind(bound.SplitFlank1, VRK_PID_FTy_SplitFlank_1);
    Bind(bound.FlankTypeI0, VRK_PID_FTy_FlankTypeI_0);
    Bind(bound.FlankTypeI1, VRK_PID_FTy_FlankTypeI_1);
    Bind(bound.FlankTypeO0, VRK_PID_FTy_FlankTypeO_0);
    Bind(bound.FlankTypeO1, VRK_PID_FTy_FlankTypeO_1);
    Bind(bound.ChamferAngle, VRK_PID_FTy_ChamferAngle);
    Bind(bound.WedgeAngleLo, VRK_PID_FTy_WedgeAngleLo);
    Bind(bound.WedgeAngleHi, VRK_PID_FTy_WedgeAngleHi);
    Bind(bound.ForceLevelOnFlanks, VRK_PID_FTy_ForceLevelOnFlanks);
    Bind(bound.Undetectable, VRK_PID_FTy_Undetectable);
  } catch (const TErr&) {
    Fail(ErrorCode::WrongType);
  }
  EngineState().FormTypeParams = bound;
}

int32_t ExcludedCalculations(int32_t mask) {
  int32_t excluded = 0;
  for (const TExclusionRule& rule : kExclusionRules) {
    if ((mask & rule.Bit) != 0 && rule.Excluded()) excluded |= rule.Bit;
  }
  return excluded;
}

int32_t SelectCalculations(int32_t mask) {
  // Mask 63 with edge type 0 and inner flanks 0 excludes 8 and stores 55.
  const int32_t excluded = ExcludedCalculations(mask);
  EngineState().CalculationSelection = mask & ~excluded;
  return excluded;
}

bool SelectionHasExcludedCalc(int32_t mask) { return ExcludedCalculations(mask) != 0; }

void CheckFormTypeAllows(int32_t bit) {
  if (ExcludedCalculations(bit) != 0) Fail(ErrorCode::FormTypeExcludes);
}

int32_t CheckFormType(bool correct) { return RunFormTypeTests(correct); }

// Runs the tests without correcting, so asking changes no parameter.
bool IsFormTypeValid() { return RunFormTypeTests(false) == 0; }
