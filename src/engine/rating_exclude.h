#pragma once
// The rating-exclude counts: per bit of the calculation selection, how many
// outlying cut lines the evaluation of that bit leaves out of its statistics. The
// counts themselves live in TEngineState::RatingExclude (index k for bit 1 << k).

#include <cstdint>

// The invalidation of a step and of everything that depends on it. Changing a
// count invalidates the evaluation that uses it, so the engine passes its
// invalidation in; the callers never pass null.
using TClearFromHook = void (*)(int32_t step);

// Sets the count of every bit of `mask` (every bit for mask 0) to `count` and
// invalidates the evaluation of each bit whose count changed, in bit order.
// Returns the changed bits. -100 for a negative count, with nothing changed.
int32_t SetRatingExclude(int32_t mask, int32_t count, TClearFromHook clearFrom);
// Invalidates and runs again, in bit order, the evaluations that are both in
// `mask` (every bit for mask 0) and in the calculation selection. The first failing
// evaluation ends the walk; those before it keep their new results.
void RecalcRatingExclude(int32_t mask, TClearFromHook clearFrom);
// The count of a single selection bit (1 << k, k 0 to 31); -100 for any other value.
int32_t GetRatingExclude(int32_t bit);
