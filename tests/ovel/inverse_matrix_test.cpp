#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "ovel/ovel.h"

namespace {

TEST(InverseMatrix, InvertsAWellConditionedMatrix) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int trial = 0; trial < 20; ++trial) {
    double a[9];
    for (int i = 0; i < 9; ++i) a[i] = value(random) + (i % 4 == 0 ? 4 : 0);  // dominant diagonal
    double inverse[9];
    ASSERT_TRUE(Ovel_InverseMatrix(a, inverse, 3));
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        double product = 0;
        for (int k = 0; k < 3; ++k) product += a[3 * r + k] * inverse[3 * k + c];
        EXPECT_NEAR(product, r == c ? 1 : 0, 1e-14);
      }
    }
  }
}

TEST(InverseMatrix, MayWriteIntoItsInput) {
  double a[9] = {2, 0, 0, 0, 4, 0, 0, 0, -8};
  ASSERT_TRUE(Ovel_InverseMatrix(a, a, 3));
  const double expected[9] = {0.5, 0, 0, 0, 0.25, 0, 0, 0, -0.125};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], expected[i]);
}

// The largest entry of A x inverse - I.
double IdentityError(const double a[9], const double inverse[9]) {
  double worst = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double product = 0;
      for (int k = 0; k < 3; ++k) product += a[3 * r + k] * inverse[3 * k + c];
      worst = std::max(worst, std::fabs(product - (r == c ? 1 : 0)));
    }
  }
  return worst;
}

struct SingularCase {
  const char* what;
  double a[9];
};

// Singular in exact arithmetic however the rounding of the determinant turns out,
// or unusable: refused, and the output left as it was.
TEST(InverseMatrix, RefusesSingularAndUnusableMatricesWithoutWriting) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const SingularCase cases[] = {
      {"row 2 = 2 x row 1", {1, 2, 3, 2, 4, 6, 1, 0, 1}},
      // Rows in arithmetic progression: their determinant rounds to noise, not to 0.
      {"rows 0.1 .. 0.9", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
      {"rows 0.1 .. 0.9 times 1e-80", {1e-81, 2e-81, 3e-81, 4e-81, 5e-81, 6e-81, 7e-81, 8e-81, 9e-81}},
      {"two rows 1e-14 apart", {1, 1, 0, 1, 1 + 1e-14, 0, 0, 0, 1}},
      {"a zero row", {1, 2, 3, 0, 0, 0, 4, 5, 7}},
      {"a NaN", {1, 0, 0, 0, nan, 0, 0, 0, 1}},
      {"an infinity", {1, 0, 0, 0, inf, 0, 0, 0, 1}},
      {"an inverse that overflows", {1e-310, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const SingularCase& c : cases) {
    double inverse[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(Ovel_InverseMatrix(c.a, inverse, 3)) << c.what;
    for (const double v : inverse) EXPECT_EQ(v, 7) << c.what;
  }
  double inverse[9];
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_FALSE(Ovel_InverseMatrix(identity, inverse, 2));
  EXPECT_FALSE(Ovel_InverseMatrix(nullptr, inverse, 3));
  EXPECT_FALSE(Ovel_InverseMatrix(identity, nullptr, 3));
}

// Whether a matrix counts as singular does not depend on the size of its entries or
// of its rows: regular matrices of any scale are inverted, to the last bit where the
// inverse is exact.
TEST(InverseMatrix, InvertsRegularMatricesOfAnyScale) {
  const double tiny[9] = {1e-67, 0, 0, 0, 1e-67, 0, 0, 0, 1e-67};  // determinant 1e-201
  double inverse[9];
  ASSERT_TRUE(Ovel_InverseMatrix(tiny, inverse, 3));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(inverse[i], i % 4 == 0 ? 1 / 1e-67 : 0) << i;

  const double powers[9] = {0x1p-900, 0, 0, 0, 0x1p900, 0, 0, 0, 0x1p-3};  // rows of every scale
  ASSERT_TRUE(Ovel_InverseMatrix(powers, inverse, 3));
  EXPECT_EQ(inverse[0], 0x1p900);
  EXPECT_EQ(inverse[4], 0x1p-900);
  EXPECT_EQ(inverse[8], 8);

  const double wide[9] = {1e200, 0, 0, 0, 1e200, 0, 0, 0, 1};  // determinant beyond double
  ASSERT_TRUE(Ovel_InverseMatrix(wide, inverse, 3));
  EXPECT_EQ(inverse[0], 1 / 1e200);
  EXPECT_EQ(inverse[8], 1);

  // diag(2^-40, 1, 2^40) M with M = ((2, 1, 1), (1, 1, 1), (1, 1, 2)) of determinant 1:
  // the inverse M^-1 diag(2^40, 1, 2^-40), exact.
  const double scaled[9] = {0x1p-39, 0x1p-40, 0x1p-40, 1, 1, 1, 0x1p40, 0x1p40, 0x1p41};
  const double scaledInverse[9] = {0x1p40, -1, 0, -0x1p40, 3, -0x1p-40, 0, -1, 0x1p-40};
  ASSERT_TRUE(Ovel_InverseMatrix(scaled, inverse, 3));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(inverse[i], scaledInverse[i]) << i;

  // Two rows 1e-9 apart: near singular, yet an inverse good to about 1e-7.
  const double near[9] = {1, 1, 0, 1, 1 + 1e-9, 0, 0, 0, 1};
  ASSERT_TRUE(Ovel_InverseMatrix(near, inverse, 3));
  EXPECT_LT(IdentityError(near, inverse), 1e-6);
}

}  // namespace
