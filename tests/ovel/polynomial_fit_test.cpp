/*
 * Checks the polynomial fit, which replaces the values by the fitted curve in place and can also
 * hand out its coefficients in a work block of eight doubles. Degrees 2 and 3 are accepted, given
 * at least degree + 1 values. A cubic must come back unchanged, while a quadratic fit to cubic
 * data is judged by its residual.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ovel/ovel.h"

namespace {

double Cubic(double i) { return 0.5 - 0.02 * i + 0.003 * i * i - 0.0001 * i * i * i; }

std::vector<float> Sampled(int n, double (*shape)(double)) {
  std::vector<float> values(n);
  for (int i = 0; i < n; ++i) values[i] = static_cast<float>(shape(i));
  return values;
}

TEST(Polynom2D, ReproducesAnExactCubic) {
  // Four points are the fewest that determine a cubic; 2000 points test the fit where i cubed
  // reaches about 8e9.
  for (const int n : {4, 50, 2000}) {
    std::vector<float> values = Sampled(n, Cubic);
    double work[8];
    ASSERT_TRUE(Ovel_Polynom2D(values.data(), work, static_cast<uint16_t>(n), 3, 0));
    // The tolerance follows the largest value, about 7.9e5 for n = 2000, because float samples
    // carry an error relative to their size.
    double largest = 0;
    for (int i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(Cubic(i)));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(values[i], Cubic(i), 1e-6 * largest) << n << " " << i;
    // The work block holds the polynomial in t = (i - centre) / half-width.
    const double t = (2 - work[4]) / work[5];
    const double atTwo = work[0] + t * (work[1] + t * (work[2] + t * work[3]));
    EXPECT_NEAR(atTwo, Cubic(2), 1e-6 * largest);
    // work was not initialised, so these zeros must have been written by the fit.
    EXPECT_EQ(work[6], 0);
    EXPECT_EQ(work[7], 0);
  }
}

TEST(Polynom2D, FitsAQuadraticByLeastSquares) {
  // The residual of a least-squares fit is orthogonal to 1, i and i^2.
  const int n = 41;
  const std::vector<float> data = Sampled(n, Cubic);
  // The fit overwrites its input, so the samples are kept in data for the residual.
  std::vector<float> fitted = data;
  double work[8];
  ASSERT_TRUE(Ovel_Polynom2D(fitted.data(), work, n, 2, 0));
  // A quadratic fit still fills the cubic coefficient, with 0, so the same formula evaluates both
  // degrees.
  EXPECT_EQ(work[3], 0);
  for (int power = 0; power <= 2; ++power) {
    double product = 0, scale = 0;
    for (int i = 0; i < n; ++i) {
      product += (double{data[i]} - fitted[i]) * std::pow(i, power);
      scale += std::fabs(double{data[i]}) * std::pow(i, power);
    }
    EXPECT_NEAR(product, 0, 1e-6 * scale) << power;
  }
  // The cubic term is not fitted: the result differs from the data.
  double difference = 0;
  for (int i = 0; i < n; ++i) difference = std::fmax(difference, std::fabs(double{data[i]} - fitted[i]));
  // Guards against a fit that simply returns its input, whose zero residual would pass the checks
  // above.
  EXPECT_GT(difference, 1e-3);
}

TEST(Polynom2D, LeavesValuesThatAreTooFewOrAnUnknownRequest) {
  const std::vector<float> original = {1, 5, -2, 8};
  struct Case {
    uint16_t n, degree;
    uint8_t mode;
  };
  // The first three have fewer than degree + 1 values, the next two a degree other than 2 or 3,
  // the last an unknown mode.
  for (const Case c : {Case{3, 3, 0}, Case{2, 2, 0}, Case{0, 2, 0}, Case{4, 4, 0}, Case{4, 1, 0}, Case{4, 3, 1}}) {
    std::vector<float> values = original;
    EXPECT_FALSE(Ovel_Polynom2D(values.data(), nullptr, c.n, c.degree, c.mode));
    EXPECT_EQ(values, original);
  }
  EXPECT_FALSE(Ovel_Polynom2D(nullptr, nullptr, 4, 2, 0));
  std::vector<float> three = {1, 5, -2};  // three points: the quadratic passes each
  // The work block is optional: null is accepted here, so it was not the cause of the refusals
  // above.
  ASSERT_TRUE(Ovel_Polynom2D(three.data(), nullptr, 3, 2, 0));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(three[i], (std::vector<float>{1, 5, -2})[i], 1e-5);
}

}  // namespace
