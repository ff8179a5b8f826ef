#pragma once
// Rounding of doubles. Halves go away from zero everywhere. The conversions to int
// saturate at the int32 range and give the smallest value for NaN: no double is
// ever converted to an integer type outside its range.

#include <cmath>
#include <cstdint>
#include <limits>

// The conversions are inline: they run per pixel in the image functions.
namespace rounding_detail {

// An integral double (or NaN) to int32, saturating.
inline int32_t SaturateToInt(double integral) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(integral) || integral <= kMin) return std::numeric_limits<int32_t>::min();
  if (integral >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(integral);
}

inline double RoundHalfAway(double value) {
  return value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

}  // namespace rounding_detail

// Nearest integer, halves away from zero: x >= 0: floor(x + 0.5), else ceil(x - 0.5).
inline int32_t RoundToInt(double value) {
  return rounding_detail::SaturateToInt(rounding_detail::RoundHalfAway(value));
}

// Rounds like RoundToInt into the int16 range. When saturated is given it tells
// whether the value was NaN or had to be limited to -32768 or 32767.
inline int16_t RoundToShort(double value, bool* saturated = nullptr) {
  constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int16_t>::min();
  // RoundToInt already saturates at the wider int32 bounds and maps NaN below kMin.
  const int32_t rounded = RoundToInt(value);
  const int32_t limited = rounded > kMax ? kMax : rounded < kMin ? kMin : rounded;
  if (saturated) *saturated = std::isnan(value) || limited != rounded;
  return static_cast<int16_t>(limited);
}

// The integer part (toward zero).
inline int32_t TruncToInt(double value) { return rounding_detail::SaturateToInt(std::trunc(value)); }
// The largest integer not above the value.
inline int32_t FloorToInt(double value) { return rounding_detail::SaturateToInt(std::floor(value)); }

// A 64-bit integer in the int32 range, saturating.
inline int32_t SaturateToInt32(int64_t value) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value > kMax ? kMax : value < kMin ? kMin : value);
}

// The nearest multiple of step, halves away from zero; value unchanged for step <= 0.
double RoundToStep(double value, double step);

// digits >= 0: rounded to that many decimals (at most 14); digits < 0: rounded to
// -digits significant digits. Halves away from zero; 0 stays 0.
double RoundDigits(double value, int32_t digits);
