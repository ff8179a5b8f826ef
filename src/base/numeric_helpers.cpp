/*
 * Raises to integer powers, wraps angles and clamps values, with no state kept between calls.
 */
#include "base/numeric_helpers.h"

#include <cmath>

double IntPower(double x, int32_t n) {
  // The magnitude of n as unsigned: -INT32_MIN does not fit an int32.
  uint32_t exponent = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  double result = 1;
  // For n = 5, binary 101, result takes in x and then x^4 while square runs through x, x^2 and
  // x^4.
  for (double square = x; exponent != 0; exponent >>= 1, square *= square) {
    if (exponent & 1u) result *= square;
  }
  return n < 0 ? 1 / result : result;
}

double NormAngle(double angle) {
  constexpr double kTwoPi = 6.283185307179586;
  const double remainder = std::fmod(angle, kTwoPi);
  return remainder < 0 ? remainder + kTwoPi : remainder;
}

int32_t LimitValue(double* value, double lo, double hi) {
  if (value == nullptr) return 0;
  // A NaN fails both comparisons, so it stays unchanged and gives 0.
  if (lo > *value) {
    *value = lo;
    return -1;
  }
  if (hi < *value) {
    *value = hi;
    return 1;
  }
  return 0;
}
