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
