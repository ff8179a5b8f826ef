#pragma once
// The common part of the high-level result objects: reading a result slot's
// statistics or one element of an engine line under an evaluation bit of the
// parameter set's evaluation mask, and reading engine parameters of any type as a
// number or a flag. Every read goes to the engine's current state.

#include <cstdint>

#include "base/statistics.h"

class TSarvelsEvaluationPar;

// Selectors of a slot's statistics: identifiers x1 to x4 of a group take them in
// this order.
namespace StatSelector {
inline constexpr int32_t Mean = 0;
inline constexpr int32_t Min = 1;
inline constexpr int32_t Max = 2;
inline constexpr int32_t StdDev = 3;
}  // namespace StatSelector

class TSarvelsResultsBase {
 public:
  TSarvelsResultsBase() = default;
  TSarvelsResultsBase(const TSarvelsResultsBase&) = delete;
  TSarvelsResultsBase& operator=(const TSarvelsResultsBase&) = delete;
  virtual ~TSarvelsResultsBase() = default;

  // The evaluation mask := the parameter set's (0 without a set).
  void RefreshMask() noexcept;

  // *out := statistic `selector` of result slot `slot` times factor (0 for a
  // selector outside 0 to 3). 0; -2506 when `bit` is not in the mask or the slot
  // cannot be read. *out is 0 on every failure.
  int32_t GetStatValue(int32_t slot, double factor, int32_t bit, int32_t selector, double* out);
  TStats Work;  // a slot is copied here before a statistic is read
  TSarvelsEvaluationPar* EvaluationPar = nullptr;
  int32_t EvaluationMask = 0;
};

// Engine parameters read as a number or a flag, whatever their type. Nothing is
// thrown: a parameter that does not exist (or an engine that is not ready) leaves
// *out as it was and reads as false.
//
// bool 0 or 1; the integer types converted; double unchanged; a point 1 when a
// coordinate is not 0, else 0; lines and rectangles leave *out.
void GetParamAsDouble(int32_t pid, double* out) noexcept;
// The integer types and double true when not 0 (NaN counts as true); a point true
// when a coordinate is not 0; lines and rectangles false.
bool GetParamAsBool(int32_t pid) noexcept;
inline bool IsParamTrue(int32_t pid) noexcept { return GetParamAsBool(pid); }
// FTy_CEdgeType is 2.
bool IsChamferedEdgeType() noexcept;
bool IsISO13715() noexcept;
