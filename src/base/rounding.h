#pragma once
// Saturating rounding of doubles to integers. Halves go away from zero; values
// beyond the target range saturate; NaN gives the smallest value. No double is
// ever converted to an integer type outside its range.

#include <cstdint>

int32_t RoundToInt(double value);
