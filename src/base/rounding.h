#pragma once
// Rounding of doubles. Halves go away from zero everywhere. The conversions to int
// saturate at the int32 range and give the smallest value for NaN: no double is
// ever converted to an integer type outside its range.

#include <cstdint>

// Nearest integer, halves away from zero: x >= 0: floor(x + 0.5), else ceil(x - 0.5).
int32_t RoundToInt(double value);

// Rounds like RoundToInt into the int16 range. When saturated is given it tells
// whether the value was NaN or had to be limited to -32768 or 32767.
int16_t RoundToShort(double value, bool* saturated = nullptr);

// The integer part (toward zero).
int32_t TruncToInt(double value);
// The largest integer not above the value.
int32_t FloorToInt(double value);

// The nearest multiple of step, halves away from zero; value unchanged for step <= 0.
double RoundToStep(double value, double step);

// digits >= 0: rounded to that many decimals (at most 14); digits < 0: rounded to
// -digits significant digits. Halves away from zero; 0 stays 0.
double RoundDigits(double value, int32_t digits);
