#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ovel/power_of_two.h"

namespace {

// Against std::ldexp bit for bit: values of every size (subnormals, the largest
// finite, zeros of both signs) times every power from far below to far above the
// normal range, so that products round into the subnormals, overflow, or are exact.
TEST(ScaleByPowerOfTwo, GivesTheBitsOfLdexp) {
  std::mt19937_64 random(2026);
  std::uniform_int_distribution<uint64_t> bits(0, (uint64_t{0x7FF} << 52) - 1);  // finite, non-negative
  std::vector<double> values = {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1.5,
                                -1.9999999999999998};
  for (int i = 0; i < 200; ++i) values.push_back((i % 2 != 0 ? -1 : 1) * std::bit_cast<double>(bits(random)));
  std::vector<int> exponents = {-1076, -1075, -1074, -1073, -1023, -1022, -1021, -1, 0, 1, 1022, 1023, 1024};
  for (int exponent = -1100; exponent <= 1100; exponent += 7) exponents.push_back(exponent);
  for (const double value : values) {
    for (const int exponent : exponents) {
      ASSERT_EQ(std::bit_cast<uint64_t>(ScaleByPowerOfTwo(value, exponent)),
                std::bit_cast<uint64_t>(std::ldexp(value, exponent)))
          << value << " x 2^" << exponent;
    }
  }
}

}  // namespace
