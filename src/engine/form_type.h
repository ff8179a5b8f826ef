#pragma once
// The form type of the edge: binding of the form-type parameters, which
// evaluations it allows, and its consistency check.

#include <cstdint>

// Evaluation bits of the calculation selection.
namespace CalcBit {
inline constexpr int32_t Radius = 1;
inline constexpr int32_t FormDeviation = 2;
inline constexpr int32_t KFactor = 4;
inline constexpr int32_t Chamfer = 8;
inline constexpr int32_t Chipping = 16;
inline constexpr int32_t ContourElements = 32;
}  // namespace CalcBit

// Binds the typed references to parameters 2 to 18; -124 when one cannot be bound.
void BindFormTypeParams();

// The bits of the 16 low bits of `mask` whose evaluation the form type excludes.
int32_t ExcludedCalculations(int32_t mask);
// Stores `mask` less the excluded bits as the calculation selection and returns
// the excluded bits.
int32_t SelectCalculations(int32_t mask);
bool SelectionHasExcludedCalc(int32_t mask);
// -41 unless the form type allows the evaluation of `bit`.
void CheckFormTypeAllows(int32_t bit);

// Tests the form-type parameters against their limits and the edge type; returns
// the violation bits. With `correct` each offending value is replaced at once.
int32_t CheckFormType(bool correct);
bool IsFormTypeValid();
