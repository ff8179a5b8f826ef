/*
 * Reads single numbers from the engine for the result classes: a statistic of a result slot under
 * a bit of the evaluation mask, or a parameter as a number or a flag. RefreshMask copies the mask
 * out of the parameter set and GetStatValue tests that copy, so the refresh has to come first.
 * Exceptions from these engine reads stop here and become a code, false or an untouched output.
 */
#include "api/results_base.h"

#include <type_traits>
#include <typeinfo>

#include "api/error_mapping.h"
#include "api/evaluation_par.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"

void TSarvelsResultsBase::RefreshMask() noexcept {
  EvaluationMask = EvaluationPar != nullptr ? EvaluationPar->EvalOpt.Value : 0;
}

int32_t TSarvelsResultsBase::GetStatValue(int32_t slot, double factor, int32_t bit, int32_t selector,
                                          double* out) {
  *out = 0;
  // A bit of 0 never passes here, unlike in the line table of TSarvelsResults, where 0 means no
  // gate.
  if ((bit & EvaluationMask) == 0) return ApiCode::NotComputed;
  try {
    Work = vrk_RB_GetResult(slot);
  } catch (...) {
    return ApiCode::NotComputed;
  }
  switch (selector) {
    case StatSelector::Mean: *out = Work.Mean * factor; break;
    case StatSelector::Min: *out = Work.Min * factor; break;
    case StatSelector::Max: *out = Work.Max * factor; break;
    case StatSelector::StdDev: *out = Work.StdDev * factor; break;
    default: break;
  }
  return 0;
}

namespace {

// The value of parameter pid read as its registry type T; false for a parameter of
// another type.
template <class T>
bool NumberAs(int32_t pid, double* value) {
  TBasicParam& param = GetParam(pid);
  // The exact dynamic type has to match, because the static_cast below checks nothing itself.
  if (typeid(param) != typeid(TParam<T>)) return false;
  const T v = static_cast<const TParam<T>&>(param).Value;
  if constexpr (std::is_same_v<T, TdPoint2D>) {
    *value = (v.x != 0 || v.y != 0) ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    *value = static_cast<double>(static_cast<std::underlying_type_t<T>>(v));
  } else {
    *value = static_cast<double>(v);
  }
  return true;
}

// The parameter's value as a double, by type; false for the types that have no
// number (lines, rectangles).
bool ParamNumber(int32_t pid, double* value) {
  // An attempt with the wrong type leaves *value alone, and the chain stops at the first type that
  // matches.
  return NumberAs<bool>(pid, value) || NumberAs<signed char>(pid, value) || NumberAs<int16_t>(pid, value) ||
         NumberAs<int32_t>(pid, value) || NumberAs<Long32>(pid, value) || NumberAs<double>(pid, value) ||
         NumberAs<uint16_t>(pid, value) || NumberAs<ULong32>(pid, value) || NumberAs<int64_t>(pid, value) ||
         NumberAs<TdPoint2D>(pid, value);
}

}  // namespace

void GetParamAsDouble(int32_t pid, double* out) noexcept {
  try {
    if (!vrk_PB_ValueExists(pid)) return;
    double value = 0;
    if (ParamNumber(pid, &value)) *out = value;
  } catch (...) {
  }
}

bool GetParamAsBool(int32_t pid) noexcept {
  try {
    if (!vrk_PB_ValueExists(pid)) return false;
    double value = 0;
    // A NaN compares unequal to 0 and so counts as true.
    return ParamNumber(pid, &value) && value != 0;
  } catch (...) {
    return false;
  }
}

bool IsChamferedEdgeType() noexcept {
  try {
    // The existence test comes first, so a missing parameter gives false without an attempt to
    // read it.
    return vrk_PB_ValueExists(VRK_PID_FTy_CEdgeType) && ParamValue<int32_t>(VRK_PID_FTy_CEdgeType) == 2;
  } catch (...) {
    return false;
  }
}

bool IsISO13715() noexcept { return GetParamAsBool(VRK_PID_KF_ISO13715); }
