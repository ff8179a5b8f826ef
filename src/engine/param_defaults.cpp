/*
 * Writes table defaults into the registry's parameters and, for SetToDefaults, then clears the
 * steps that depend on them. SetParamDefaults picks the groups, ApplyGroup walks the table for one
 * group, and TDefaultWriter, visited with each row's variant, writes value and limits. The
 * registry must be built first, since each parameter is looked up there by ID.
 */
#include "engine/param_defaults.h"

#include <typeinfo>
#include <variant>

#include "engine/param_registry.h"
#include "engine/invalidation.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"

namespace {

constexpr int32_t kLastGroup = ParamGroup::FormDeviation;

template <class T>
TParam<T>& ParamOfType(TBasicParam& param) {
  if (typeid(param) != typeid(TParam<T>)) Fail(ErrorCode::UnexpectedType);
  return static_cast<TParam<T>&>(param);
}

struct TDefaultWriter {
  TBasicParam& param;

  void operator()(const TNoDefault&) const {}
  // Being no template, this overload wins over the one below for corners, which have to become a
  // TdRect2D first.
  void operator()(const TParamRange<TRect2DCorners>& range) const {
    TParam<TdRect2D>& rect = ParamOfType<TdRect2D>(param);
    // Held across all three writes, so a concurrent CopyParam cannot pair a new value with old
    // limits.
    const std::lock_guard<std::mutex> lock(ParamValueLock());
    rect.SetValue(range.Value.ToRect());
    rect.SetMin(range.Min.ToRect());
    rect.SetMax(range.Max.ToRect());
  }
  template <class T>
  void operator()(const TParamRange<T>& range) const {
    TParam<T>& typed = ParamOfType<T>(param);
    const std::lock_guard<std::mutex> lock(ParamValueLock());
    typed.Value = range.Value;
    typed.Min = range.Min;
    typed.Max = range.Max;
  }
};

void CheckRegistryBeforeGroupZero() {
  if (ParamRegistry().Count == 0) Fail(ErrorCode::IndexOutside);
  if (!ParamExists(0)) Fail(ErrorCode::IndexOutOfRange);
  if (GetParamGroupID(0) != ParamGroup::Fixed) Fail(ErrorCode::UnexpectedType);
}

void ApplyGroup(int32_t group) {
  for (int32_t row = 0; row < kParamCount; ++row) {
    if (ParamTable[row].GroupId != group) continue;
    const int32_t id = ParamTable[row].Id;
    // Cross-checks the registry against the table before writing; an ID the registry lacks already
    // fails inside GetParamGroupID.
    if (GetParamGroupID(id) != group) Fail(ErrorCode::UnexpectedType);
    std::visit(TDefaultWriter{GetParam(id)}, ParamDefaultTable[row].Default);
  }
}

}  // namespace

void SetParamDefaults(int32_t group) {
  if (group <= 0) {
    CheckRegistryBeforeGroupZero();
    ApplyGroup(ParamGroup::Fixed);
  }
  // With group -1 this runs 1 to 8 after group 0; with 3 only g == 3 matches; with 9 nothing does.
  for (int32_t g = 1; g <= kLastGroup; ++g) {
    if (group < 0 || group == g) ApplyGroup(g);
  }
}

namespace {

struct TGroupInvalidation {
  int32_t Group;
  int32_t Step;
};

constexpr TGroupInvalidation kGroupInvalidation[] = {
    {-1, StepId::Prefilter}, {ParamGroup::Fixed, StepId::Prefilter}, {ParamGroup::FormType, StepId::AnalyseHist},
    {ParamGroup::PreLeveling, StepId::Leveling}, {ParamGroup::CenterCut, StepId::CutLineChain},
};

}  // namespace

void SetToDefaults(int32_t group) {
  SetParamDefaults(group);
  for (const TGroupInvalidation& rule : kGroupInvalidation) {
    if (rule.Group == group) return ClearFrom(rule.Step);
  }
  Fail(ErrorCode::InvalidArgument);
}
