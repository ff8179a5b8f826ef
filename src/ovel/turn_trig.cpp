#include "ovel/turn_trig.h"

#include <array>
#include <cstddef>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

// Taylor coefficients (-1)^j / (2j + first)! for j = 0 .. N - 1, built at compile
// time: first = 1 gives the series of sin(x) / x, first = 0 that of cos(x), both in
// powers of x^2. Up to x^19 and x^20 the first term left out is below 1e-22 for
// |x| <= pi / 4.
template <size_t N>
constexpr std::array<double, N> SeriesCoefficients(int first) {
  std::array<double, N> terms{};
  double value = 1;
  for (int i = 2; i <= first; ++i) value /= i;
  for (size_t j = 0; j < N; ++j) {
    terms[j] = j % 2 == 0 ? value : -value;
    const int n = static_cast<int>(2 * j) + first;
    value /= (n + 1) * (n + 2);
  }
  return terms;
}
constexpr auto kSinTerms = SeriesCoefficients<10>(1);
constexpr auto kCosTerms = SeriesCoefficients<11>(0);

template <size_t N>
double Horner(const std::array<double, N>& terms, double u) {
  double sum = terms[N - 1];
  for (size_t j = N - 1; j-- > 0;) sum = terms[j] + u * sum;
  return sum;
}

// cos and sin of x in [0, pi / 4].
TTurnCosSin CosSinSmall(double x) {
  const double u = x * x;
  return {Horner(kCosTerms, u), x * Horner(kSinTerms, u)};
}

}  // namespace

TTurnCosSin CosSinOfTurn(uint64_t k, uint64_t m) {
  // 2 pi k / m = quadrant * pi / 2 + (r / m) * pi / 2. Within the quadrant the angle
  // is folded to at most pi / 4; r / m is exact because m is a power of two.
  const uint64_t quarterTurns = 4 * (k % m);
  const uint64_t quadrant = quarterTurns / m;
  const uint64_t r = quarterTurns % m;
  TTurnCosSin within;
  if (2 * r <= m) {
    within = CosSinSmall(kHalfPi * (static_cast<double>(r) / static_cast<double>(m)));
  } else {
    const TTurnCosSin rest = CosSinSmall(kHalfPi * (static_cast<double>(m - r) / static_cast<double>(m)));
    within = {rest.sin, rest.cos};
  }
  switch (quadrant) {
    case 0: return within;
    case 1: return {-within.sin, within.cos};
    case 2: return {-within.cos, -within.sin};
    default: return {within.sin, -within.cos};
  }
}
