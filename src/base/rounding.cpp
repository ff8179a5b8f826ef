#include "base/rounding.h"

#include <cmath>
#include <limits>

int32_t RoundToInt(double value) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
  const double rounded = value >= 0 ? std::floor(value + 0.5) : -std::floor(0.5 - value);
  if (rounded >= kMax) return std::numeric_limits<int32_t>::max();
  if (rounded <= kMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

int16_t RoundToShort(double value, bool* saturated) {
  constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int16_t>::min();
  // RoundToInt already saturates at the wider int32 bounds and maps NaN below kMin.
  const int32_t rounded = RoundToInt(value);
  const int32_t limited = rounded > kMax ? kMax : rounded < kMin ? kMin : rounded;
  if (saturated) *saturated = std::isnan(value) || limited != rounded;
  return static_cast<int16_t>(limited);
}
