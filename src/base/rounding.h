#pragma once
// Saturating rounding of doubles to integers. Halves go away from zero; values
// beyond the target range saturate; NaN gives the smallest value. No double is
// ever converted to an integer type outside its range.

#include <cstdint>

int32_t RoundToInt(double value);

// Rounds like RoundToInt into the int16 range. When saturated is given it tells
// whether the value was NaN or had to be limited to -32768 or 32767.
int16_t RoundToShort(double value, bool* saturated = nullptr);
