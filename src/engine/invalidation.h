#pragma once
// The invalidation rule: what a step and the steps after it produce is reset
// before the step runs and after every change of an input that results depend on.

#include <cstdint>

// Resets the outputs that depend on `step`: result statistics, result parameters,
// function states and rating bits, lines and work images, in this order.
void ClearFrom(int32_t step);

// The rating resets of the two evaluations with many criteria.
void ResetFormDeviationRating();
void ResetContourElementRating();
