#include <gtest/gtest.h>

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

TEST(InverseMatrix, FailsForATinyOrNonFiniteDeterminantWithoutWriting) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double singular[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1};       // row 2 = 2 x row 1
  const double tiny[9] = {1e-67, 0, 0, 0, 1e-67, 0, 0, 0, 1e-67};  // det 1e-201
  const double huge[9] = {1e200, 0, 0, 0, 1e200, 0, 0, 0, 1};      // det overflows
  const double withNaN[9] = {1, 0, 0, 0, nan, 0, 0, 0, 1};
  for (const double* a : {singular, tiny, huge, withNaN}) {
    double inverse[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(Ovel_InverseMatrix(a, inverse, 3));
    for (const double v : inverse) EXPECT_EQ(v, 7);
  }
  const double small[9] = {1e-66, 0, 0, 0, 1e-66, 0, 0, 0, 1e-66};  // det 1e-198: still invertible
  double inverse[9];
  EXPECT_TRUE(Ovel_InverseMatrix(small, inverse, 3));
  EXPECT_DOUBLE_EQ(inverse[0], 1e66);
  EXPECT_FALSE(Ovel_InverseMatrix(small, inverse, 2));
  EXPECT_FALSE(Ovel_InverseMatrix(nullptr, inverse, 3));
}

}  // namespace
