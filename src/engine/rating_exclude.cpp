/*
 * Keeps the rating-exclude counts and the evaluations that depend on them in step. Setting a count
 * invalidates the matching step but doesn't run it, while the recalculation narrows the mask to
 * the calculation selection, then invalidates and runs each step left. Both turn a bit into its
 * step through StepOfBit.
 */
#include "engine/rating_exclude.h"

#include <bit>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/engine_state.h"
#include "engine/step_dispatcher.h"

namespace {

// Mask 0 stands for all 32 bits.
uint32_t BitsOf(int32_t mask) { return mask == 0 ? ~uint32_t{0} : static_cast<uint32_t>(mask); }

// The evaluation step of selection bit k; -1 for a bit without evaluation.
int32_t StepOfBit(int32_t k) { return SelectionBitToStep(static_cast<int32_t>(uint32_t{1} << k)); }

}  // namespace

int32_t SetRatingExclude(int32_t mask, int32_t count, TClearFromHook clearFrom) {
  if (count < 0) Fail(ErrorCode::InvalidArgument);
  const uint32_t bits = BitsOf(mask);
  uint32_t changed = 0;
  auto& counts = EngineState().RatingExclude;
  for (int32_t k = 0; k < kRatingExcludeCount; ++k) {
    const uint32_t bit = uint32_t{1} << k;
    // An equal count is skipped, so that evaluation's results stay valid.
    if ((bits & bit) == 0 || counts[k] == count) continue;
    counts[k] = count;
    changed |= bit;
    // A bit without a step still stores its count and is reported as changed.
    const int32_t step = StepOfBit(k);
    if (step > 0) clearFrom(step);
  }
  return static_cast<int32_t>(changed);
}

void RecalcRatingExclude(int32_t mask, TClearFromHook clearFrom) {
  const uint32_t bits = BitsOf(mask) & static_cast<uint32_t>(EngineState().CalculationSelection);
  for (int32_t k = 0; k < kRatingExcludeCount; ++k) {
    const int32_t step = StepOfBit(k);
    if ((bits & (uint32_t{1} << k)) == 0 || step <= 0) continue;
    clearFrom(step);
    RunStep(step, StepMode::Compute);
  }
}

int32_t GetRatingExclude(int32_t bit) {
  const uint32_t value = static_cast<uint32_t>(bit);
  // Zero fails here too, which keeps the index below within 0 to 31; bit 8 reads entry 3.
  if (!std::has_single_bit(value)) Fail(ErrorCode::InvalidArgument);
  return EngineState().RatingExclude[std::countr_zero(value)];
}
