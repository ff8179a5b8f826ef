#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/portable_math.h"
#include "ovel/ovel.h"

namespace {

using pmath::kPi;

// The centre line as step 21 hands it over: N values in world units, the ends
// continued linearly.
std::vector<float> Line(int n, double (*shape)(int, int)) {
  std::vector<float> values(n);
  for (int i = 0; i < n; ++i) values[i] = static_cast<float>(shape(i, n));
  return values;
}

TEST(FourierLorenzFilter2D, FindsNoShortWavePartInAStraightRamp) {
  // The caller subtracts the result from its line, so a ramp must come back as
  // nothing beyond the rounding of its float values (1e-7 of their size).
  for (const int n : {100, 1117, 2170}) {
    for (const uint16_t width : {5, 20}) {
      std::vector<float> values = Line(n, [](int i, int) { return 12.5 + 0.0037 * i; });
      const double largest = 12.5 + 0.0037 * n;
      ASSERT_TRUE(Ovel_FourierLorenzFilter2D(values.data(), static_cast<uint16_t>(n), width));
      for (int i = 0; i < n; ++i) EXPECT_NEAR(values[i], 0, 2e-7 * largest) << n << " " << i;
    }
  }
}

TEST(FourierLorenzFilter2D, ReturnsShortWavesAndLeavesLongWaves) {
  const int n = 1024;
  const uint16_t width = 10;  // half power at 10 cycles over the line
  // 200 cycles: 1 / (1 + (10/200)^2) = 99.75 % is short-wave.
  std::vector<float> fast = Line(n, [](int i, int m) { return 3 + 0.01 * i + std::sin(2 * kPi * 200 * i / m); });
  ASSERT_TRUE(Ovel_FourierLorenzFilter2D(fast.data(), n, width));
  for (int i = 100; i < n - 100; ++i) EXPECT_NEAR(fast[i], std::sin(2 * kPi * 200 * i / n), 0.01) << i;
  // 1 cycle: (1/10)^2 / (1 + (1/10)^2) = 1 % is short-wave.
  std::vector<float> slow = Line(n, [](int i, int m) { return std::sin(2 * kPi * i / m); });
  ASSERT_TRUE(Ovel_FourierLorenzFilter2D(slow.data(), n, width));
  for (int i = 0; i < n; ++i) EXPECT_LT(std::fabs(slow[i]), 0.02) << i;
}

TEST(FourierLorenzFilter2D, AWiderFilterLeavesMoreInTheSmoothPart) {
  const int n = 512;
  const auto wave = [](int i, int m) { return std::sin(2 * kPi * 20 * i / m); };
  std::vector<float> narrow = Line(n, wave), wide = Line(n, wave);
  ASSERT_TRUE(Ovel_FourierLorenzFilter2D(narrow.data(), n, 5));
  ASSERT_TRUE(Ovel_FourierLorenzFilter2D(wide.data(), n, 20));
  const int i = n / 2 + 6;  // near a crest of the wave
  EXPECT_NEAR(narrow[i] / wave(i, n), 400.0 / 425.0, 0.02);  // (20/5)^2 / (1 + (20/5)^2)
  EXPECT_NEAR(wide[i] / wave(i, n), 0.5, 0.02);              // (20/20)^2 / (1 + 1)
}

TEST(FourierLorenzFilter2D, GivesZerosWhenItCannotFilter) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> values = {1, 2, 3, 4};
  EXPECT_FALSE(Ovel_FourierLorenzFilter2D(values.data(), 4, 0));
  EXPECT_EQ(values, std::vector<float>(4, 0));
  values = {1, nan, 3, 4};
  EXPECT_FALSE(Ovel_FourierLorenzFilter2D(values.data(), 4, 10));
  EXPECT_EQ(values, std::vector<float>(4, 0));
  values = {1, 7};
  EXPECT_TRUE(Ovel_FourierLorenzFilter2D(values.data(), 2, 10));  // two points: a straight line
  EXPECT_EQ(values, std::vector<float>(2, 0));
  EXPECT_FALSE(Ovel_FourierLorenzFilter2D(nullptr, 4, 10));
}

TEST(FourierLorenzFilter2D, HandlesTheLongestLine) {
  std::vector<float> values = Line(65535, [](int i, int) { return 1 + 1e-4 * i + (i % 2 ? 0.5 : -0.5); });
  ASSERT_TRUE(Ovel_FourierLorenzFilter2D(values.data(), 65535, 20));
  EXPECT_NEAR(values[30000], -0.5, 0.01);  // the alternation is all short-wave
  EXPECT_NEAR(values[30001], 0.5, 0.01);
}

}  // namespace
