#pragma once
// Scaling by a power of two as a multiplication where the power is a normal double:
// the product is then the exact value rounded once, as std::ldexp gives it, without
// a call into the maths library. Other powers go through std::ldexp.

#include <bit>
#include <cmath>
#include <cstdint>

// value x 2^exponent, the bits of std::ldexp(value, exponent).
inline double ScaleByPowerOfTwo(double value, int exponent) {
  constexpr int kBias = 1023;
  if (exponent < 1 - kBias || exponent > kBias) return std::ldexp(value, exponent);
  const double power = std::bit_cast<double>(static_cast<uint64_t>(exponent + kBias) << 52);
  return value * power;
}
