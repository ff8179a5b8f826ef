#pragma once
// double to float without leaving float's range (beyond it the conversion is not
// defined): larger magnitudes become infinite, as the hardware would make them.

#include <cmath>
#include <limits>

inline float NarrowToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (std::fabs(value) > kMax) return value > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(value);
}
