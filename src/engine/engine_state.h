#pragma once
// Plain engine state shared by the dispatcher, the evaluations and the exports.

#include <array>
#include <cstdint>

#include "base/relaxed_atomic.h"
#include "engine/param.h"

// Typed references to the form-type parameters (IDs 2 to 18), bound at module
// initialisation.
struct TFormTypeParams {
  TParam<int32_t>* CEdgeType = nullptr;
  TParam<int32_t>* CEdgeSubTypeR = nullptr;
  TParam<int32_t>* CEdgeSubTypeF = nullptr;
  TParam<double>* CEdgeNum = nullptr;
  TParam<double>* CEdgeDenom = nullptr;
  TParam<int32_t>* NamingType = nullptr;
  TParam<bool>* SplitFlank0 = nullptr;
  TParam<bool>* SplitFlank1 = nullptr;
  TParam<int32_t>* FlankTypeI0 = nullptr;
  TParam<int32_t>* FlankTypeI1 = nullptr;
  TParam<int32_t>* FlankTypeO0 = nullptr;
  TParam<int32_t>* FlankTypeO1 = nullptr;
  TParam<double>* ChamferAngle = nullptr;
  TParam<double>* WedgeAngleLo = nullptr;
  TParam<double>* WedgeAngleHi = nullptr;
  TParam<bool>* ForceLevelOnFlanks = nullptr;
  TParam<int32_t>* Undetectable = nullptr;
};

inline constexpr int32_t kFunctionGroupCount = 7;
inline constexpr int32_t kRatingExcludeCount = 32;

// The numbers are read by exports that a host may call from another thread while a
// step writes them (the last executed step, the function states, the selection and
// the rating-exclude counts), so each is a relaxed atomic: never torn.
struct TEngineState {
  TRelaxedAtomic<int32_t> LastExecutedStep = 0;
  TRelaxedAtomic<int32_t> CalculationSelection = 0;  // bit mask of the evaluations step 70 runs
  std::array<TRelaxedAtomic<int32_t>, kRatingExcludeCount> RatingExclude{};
  // Index g-1 is function group g: 1 geometry steps, 2 radius, 3 form deviation,
  // 4 K-factor, 5 chamfer, 6 chipping, 7 contour elements. -1 not computed, 0 done.
  std::array<TRelaxedAtomic<int32_t>, kFunctionGroupCount> FunctionStates{};
  TFormTypeParams FormTypeParams;
};

TEngineState& EngineState();

// Function groups of the step families.
namespace FunctionGroup {
inline constexpr int32_t Geometry = 1;
inline constexpr int32_t Radius = 2;
inline constexpr int32_t FormDeviation = 3;
inline constexpr int32_t KFactor = 4;
inline constexpr int32_t Chamfer = 5;
inline constexpr int32_t Chipping = 6;
inline constexpr int32_t ContourElements = 7;
}  // namespace FunctionGroup

// Writes the state of group 1 to 7; any other group is ignored.
void SetFunctionState(int32_t group, int32_t value);
// The state of group 1 to 7; -2 for any other group.
int32_t GetFunctionState(int32_t group);
void ResetAllFunctionStates();
