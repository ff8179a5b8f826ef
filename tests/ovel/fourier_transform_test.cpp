/*
 * Checks the fast Fourier transform against a direct sum of its definition, and the cosine and
 * sine helper against long double values. A transform takes two calls: the table for one length
 * and direction is built first, then handed to the transform, which works in place on separate
 * real and imaginary arrays. The direction lives in the table alone. Neither direction divides by
 * the length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "ovel/ovel.h"
#include "ovel/turn_trig.h"

namespace {

using Complex = std::complex<long double>;
constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// Real and imaginary parts of one signal; both vectors have the same length, which Transform takes
// from re.
struct Signal {
  std::vector<double> re, im;
};

// The fixed seed repeats the same values in each run, so a failure can be reproduced.
Signal RandomSignal(int m, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-100, 100);
  Signal s{std::vector<double>(m), std::vector<double>(m)};
  for (int i = 0; i < m; ++i) s.re[i] = value(random), s.im[i] = value(random);
  return s;
}

// Overwrites s with its transform. The tables need m / 2 entries each, and a refused table stops
// the call before the transform could read it.
bool Transform(Signal& s, bool forward) {
  const int m = static_cast<int>(s.re.size());
  std::vector<double> cosines(m / 2), sines(m / 2);
  return Ovel_CreateSinusCosinusTable(cosines.data(), sines.data(), m, forward) &&
         Ovel_FastFourierTrafo(s.re.data(), s.im.data(), cosines.data(), sines.data(), m);
}

// The definition, summed in long double: X[k] = sum_j x[j] e^(-+ 2 pi i j k / m).
std::vector<Complex> NaiveTransform(const Signal& s, bool forward) {
  const size_t m = s.re.size();
  std::vector<Complex> out(m);
  for (size_t k = 0; k < m; ++k) {
    for (size_t j = 0; j < m; ++j) {
      // Whole turns are dropped before the angle is formed, which keeps it below one turn and
      // precise: for m = 8, j = 3, k = 5 the product 15 becomes 7.
      const long double angle = (forward ? -kTwoPi : kTwoPi) * static_cast<long double>(j * k % m) / m;
      out[k] += Complex(s.re[j], s.im[j]) * Complex(std::cos(angle), std::sin(angle));
    }
  }
  return out;
}

TEST(FastFourierTrafo, MatchesTheDefinitionInBothDirections) {
  for (const int m : {4, 8, 64, 1024}) {
    for (const bool forward : {true, false}) {
      // Adding forward gives the two directions different data, 1025 and 1024 as seeds for m =
      // 1024.
      Signal s = RandomSignal(m, static_cast<unsigned>(m) + forward);
      const std::vector<Complex> expected = NaiveTransform(s, forward);
      ASSERT_TRUE(Transform(s, forward));
      // The bound grows with the number of summed terms: 4e-12 for m = 4, about 1e-9 for m = 1024.
      const double tolerance = 1e-14 * 100 * m;  // values up to 100
      for (int k = 0; k < m; ++k) {
        EXPECT_NEAR(s.re[k], static_cast<double>(expected[k].real()), tolerance) << m << " " << k;
        EXPECT_NEAR(s.im[k], static_cast<double>(expected[k].imag()), tolerance) << m << " " << k;
      }
    }
  }
}

TEST(FastFourierTrafo, ForwardThenInverseGivesTheInputTimesM) {
  for (const int m : {4, 4096, 32768}) {
    const Signal input = RandomSignal(m, 7);
    Signal s = input;
    ASSERT_TRUE(Transform(s, true));
    ASSERT_TRUE(Transform(s, false));
    for (int i = 0; i < m; ++i) {
      // The round trip scales by m, so a caller that wants its input back must divide by m.
      EXPECT_NEAR(s.re[i], m * input.re[i], 1e-9 * m) << i;
      EXPECT_NEAR(s.im[i], m * input.im[i], 1e-9 * m) << i;
    }
  }
}

TEST(FastFourierTrafo, PutsFrequencyKAtIndexKAndMinusKAtMMinusK) {
  const int m = 16;
  for (const int sign : {1, -1}) {
    Signal s{std::vector<double>(m), std::vector<double>(m)};
    for (int j = 0; j < m; ++j) {  // e^(+- 2 pi i 3 j / m): frequency +-3
      // 3 * j reaches 45 for m = 16, so the helper must also accept counts beyond one full turn.
      const TTurnCosSin w = CosSinOfTurn(static_cast<uint64_t>(3 * j), m);
      s.re[j] = w.cos;
      s.im[j] = sign * w.sin;
    }
    ASSERT_TRUE(Transform(s, true));
    // With m = 16 the negative frequency -3 appears at index 13.
    const int peak = sign > 0 ? 3 : m - 3;
    for (int k = 0; k < m; ++k) {
      EXPECT_NEAR(s.re[k], k == peak ? m : 0, 1e-12) << k;
      EXPECT_NEAR(s.im[k], 0, 1e-12) << k;
    }
  }
}

TEST(FastFourierTrafo, RefusesLengthsOutsideThePowersOfTwoFrom4To32768) {
  // Sized for the largest length tried, 65536 values and 32768 table entries, so that even a
  // wrongly accepted length would stay inside the buffers.
  std::vector<double> a(65536), b(65536), c(32768), d(32768);
  for (const int m : {0, 2, 3, 6, 100, 65536, -4}) {
    EXPECT_FALSE(Ovel_CreateSinusCosinusTable(c.data(), d.data(), m, true)) << m;
    EXPECT_FALSE(Ovel_FastFourierTrafo(a.data(), b.data(), c.data(), d.data(), m)) << m;
  }
  EXPECT_FALSE(Ovel_CreateSinusCosinusTable(nullptr, d.data(), 8, true));
  EXPECT_FALSE(Ovel_FastFourierTrafo(a.data(), nullptr, c.data(), d.data(), 8));
}

TEST(CosSinOfTurn, IsAccurateAndExactAtTheQuarterTurns) {
  const uint64_t m = 32768;
  // Steps of 7 visit the circle without landing on 8192, a quarter turn; the quarter turns are
  // checked below.
  for (uint64_t k = 0; k < m; k += 7) {
    const long double angle = kTwoPi * k / m;
    const TTurnCosSin w = CosSinOfTurn(k, m);
    EXPECT_NEAR(w.cos, static_cast<double>(std::cos(angle)), 3e-16) << k;
    EXPECT_NEAR(w.sin, static_cast<double>(std::sin(angle)), 3e-16) << k;
  }
  const TTurnCosSin quarter = CosSinOfTurn(1, 4), half = CosSinOfTurn(2, 4);
  // Exact equality is intended: std::cos of a rounded pi / 2 gives about 6e-17, not 0.
  EXPECT_EQ(quarter.cos, 0.0);
  EXPECT_EQ(quarter.sin, 1.0);
  EXPECT_EQ(half.cos, -1.0);
  EXPECT_EQ(half.sin, 0.0);
}

}  // namespace
