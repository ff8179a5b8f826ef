/*
 * Tests the conversions from double to int32_t, rounding to a step or to a number of digits, and
 * the small helpers for powers, angles and limits. The conversions are checked twice: against a
 * short table worked out by hand, then against their Plain forms over boundary values and random
 * doubles. The other functions are checked with single examples that include their edge cases.
 */
#include "base/rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/numeric_helpers.h"
#include "base/portable_math.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using pmath::kPi;

TEST(DoubleToInt, RoundsTruncatesAndFloorsWithSaturation) {
  struct Case {
    double value;
    int32_t round, trunc, floor;
  };
  // Halves round away from zero, so -0.5 gives -1 while trunc gives 0. Values outside the int32
  // range, infinities included, saturate, and NaN gives kIntMin in all three conversions.
  const Case cases[] = {
      {2.5, 3, 2, 2},          {-2.5, -3, -2, -3},        {2.4999, 2, 2, 2},
      {-0.5, -1, 0, -1},       {0.5, 1, 0, 0},            {-2.1, -2, -2, -3},
      {3e9, kIntMax, kIntMax, kIntMax},                   {-3e9, kIntMin, kIntMin, kIntMin},
      {2147483647.4, kIntMax, kIntMax, kIntMax},          {-2147483648.4, kIntMin, kIntMin, kIntMin},
      {kInf, kIntMax, kIntMax, kIntMax},                  {-kInf, kIntMin, kIntMin, kIntMin},
      {kNaN, kIntMin, kIntMin, kIntMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.value), c.round) << c.value;
    EXPECT_EQ(TruncToInt(c.value), c.trunc) << c.value;
    EXPECT_EQ(FloorToInt(c.value), c.floor) << c.value;
  }
}

// The written-out conversions against the floor, ceil and trunc they stand for: the
// neighbours of every half and of the int32 bounds, and random doubles of every
// magnitude (random bit patterns: NaNs, infinities and subnormals included).
TEST(DoubleToInt, ConversionsEqualTheirPlainForms) {
  std::vector<double> values = {0.0, -0.0, 0.49999999999999994, -0.49999999999999994, kNaN, kInf, -kInf,
                                std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()};
  for (const double base : {0.5, 1.5, 2.5, 1e6 + 0.5, 4503599627370495.5, 2147483646.5, 2147483647.0, 2147483647.5,
                            2147483648.0, 2147483648.5, 2147483649.0}) {
    for (const double sign : {1.0, -1.0}) {
      double v = sign * base;
      // Steps three doubles down, so that the seven values stored next are v itself and three
      // neighbours on each side.
      for (int k = 0; k < 3; ++k) v = std::nextafter(v, -kInf);
      for (int k = 0; k < 7; ++k, v = std::nextafter(v, kInf)) values.push_back(v);
    }
  }
  std::mt19937_64 random(3);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    values.push_back(std::bit_cast<double>(bits));
    // The shift leaves 34 bits; subtracting 2^33 and dividing by 4 gives quarters within about
    // ±2^31. Unlike random bit patterns, these often hit exact halves inside the int32 range.
    values.push_back(static_cast<double>(static_cast<int64_t>(bits >> 30) - (int64_t{1} << 33)) / 4);
  }
  for (const double v : values) {
    // ASSERT ends the test at the first mismatch, which avoids a flood of failures from some
    // 400000 values.
    ASSERT_EQ(RoundToInt(v), RoundToIntPlain(v)) << v;
    ASSERT_EQ(TruncToInt(v), TruncToIntPlain(v)) << v;
  }
}

TEST(RoundToStep, GivesTheNearestMultipleHalvesAwayFromZero) {
  EXPECT_EQ(RoundToStep(7.5, 3), 9);
  EXPECT_EQ(RoundToStep(-7.5, 3), -9);
  EXPECT_EQ(RoundToStep(7.4, 3), 6);
  // A step of zero or less returns the value unchanged.
  EXPECT_EQ(RoundToStep(7, 0), 7);
  EXPECT_EQ(RoundToStep(7, -2), 7);
  EXPECT_EQ(RoundToStep(0.25, 0.5), 0.5);
}

TEST(RoundDigits, RoundsToDecimalsOrSignificantDigits) {
  struct Case {
    double value;
    int32_t digits;
    double expected;
  };
  // Digits from 0 up count decimals; negative ones count significant digits, so 12345 with -3
  // gives 12300. Rounding may carry into a new digit: 999.5 becomes 1000. Asking for 20 decimals
  // is cut back to what a double can hold.
  const Case cases[] = {
      {1.2345, 2, 1.23},       {12.5, 0, 13},            {-2.5, 0, -3},         {12345, -3, 12300},
      {0.00123456, -2, 0.0012}, {1000, -1, 1000},        {999.5, -3, 1000},     {0.001, -1, 0.001},
      {-0.0456, -1, -0.05},    {0, 3, 0},                {0, -3, 0},            {1.2345678901234567, 20, 1.23456789012346},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RoundDigits(c.value, c.digits), c.expected) << c.value << " " << c.digits;
  }
  // kIntMin has no positive counterpart in int32_t, so the digit count cannot simply be negated.
  EXPECT_EQ(RoundDigits(123.456, kIntMin), 123.456);  // more digits than a double has
  EXPECT_TRUE(std::isnan(RoundDigits(kNaN, -2)));
}

TEST(NumericHelpers, PowerAngleAndLimit) {
  EXPECT_EQ(IntPower(2, -3), 0.125);
  EXPECT_EQ(IntPower(-3, 3), -27);
  EXPECT_EQ(IntPower(5, 0), 1);
  EXPECT_EQ(IntPower(10, 22), 1e22);
  // This exponent cannot be negated within int32_t either; the true result underflows to 0.
  EXPECT_EQ(IntPower(2, kIntMin), 0);

  // Angles are brought into one turn from 0: -13 needs three full turns added.
  EXPECT_DOUBLE_EQ(NormAngle(-kPi / 2), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(NormAngle(7), 7 - 6.283185307179586);
  EXPECT_EQ(NormAngle(0), 0);
  EXPECT_DOUBLE_EQ(NormAngle(-13), -13 + 3 * 6.283185307179586);

  double v = 5;
  // The return value tells which limit was applied, 1 for the upper, -1 for the lower and 0 for
  // neither; the value itself is changed in place.
  EXPECT_EQ(LimitValue(&v, 0, 3), 1);
  EXPECT_EQ(v, 3);
  v = -1;
  EXPECT_EQ(LimitValue(&v, 0, 3), -1);
  EXPECT_EQ(v, 0);
  v = 2;
  EXPECT_EQ(LimitValue(&v, 0, 3), 0);
  EXPECT_EQ(v, 2);
}

}  // namespace
