/*
 * Checks the 3 x 3 matrix and the coordinate system built on it: construction, inversion, and the
 * mapping of points to local coordinates and back. A TdCS3D keeps an origin, a rotation Rot and a
 * stored inverse Inv. ToLocal goes through Rot and ToGlobal through Inv, and InvValid tells
 * whether the last inversion succeeded. Values are compared exactly where the arithmetic is exact
 * or repeats the same formula, and with a tolerance where rounding enters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/spatial_geometry.h"

namespace {

// Sets the diagonal only and so relies on a new T3DMatrix being all zero.
T3DMatrix Diagonal(double a, double b, double c) {
  T3DMatrix m;
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  return m;
}

void ExpectNear(const TdPoint3D& actual, const TdPoint3D& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(TdPoint3DTest, DefaultAndSum) {
  const TdPoint3D p;
  EXPECT_EQ(p, TdPoint3D(0, 0, 0));
  EXPECT_EQ(TdPoint3D(1, 2, 3) + TdPoint3D(-4, 0.5, 6), TdPoint3D(-3, 2.5, 9));
}

TEST(T3DMatrixTest, IdentityAndInverse) {
  EXPECT_TRUE(T3DMatrix::Identity().IsIdentity());
  EXPECT_FALSE(T3DMatrix().IsIdentity());
  T3DMatrix inverse;
  ASSERT_TRUE(Diagonal(2, 4, 8).Invert(&inverse));
  for (int r = 0; r < 3; ++r) {
    // Powers of two have exact reciprocals, so no tolerance is needed: rows 0, 1 and 2 expect 1/2,
    // 1/4 and 1/8.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(inverse.m[r][c], r != c ? 0 : 1 / std::pow(2.0, r + 1));
  }
  const T3DMatrix before = inverse;
  // The matrix is not exactly singular, but so small a determinant is refused, and a refused
  // inversion must not touch its target.
  EXPECT_FALSE(Diagonal(1, 1e-100, 1e-101).Invert(&inverse));  // det 1e-201
  EXPECT_EQ(inverse.m[0][0], before.m[0][0]);
  EXPECT_EQ(inverse.m[2][2], before.m[2][2]);
}

TEST(TdCS3DTest, NewSystemIsIdentity) {
  const TdCS3D cs;
  EXPECT_TRUE(cs.IsIdentity());
  EXPECT_TRUE(cs.InvValid);
  EXPECT_TRUE(cs.ByAngles);
  EXPECT_TRUE(cs.Inv.IsIdentity());

  TdCS3D angled;
  angled.SetAngles(0, 0, 0);
  EXPECT_TRUE(angled.Rot.IsIdentity());
  EXPECT_TRUE(angled.InvValid);
  EXPECT_TRUE(angled.IsIdentity());
}

TEST(TdCS3DTest, OriginIsNotPartOfIdentity) {
  TdCS3D cs;
  cs.SetOrigin(1, 2, 3);
  EXPECT_TRUE(cs.IsIdentity());
  EXPECT_EQ(cs.ToLocal(TdPoint3D(1, 2, 3)), TdPoint3D(0, 0, 0));
  EXPECT_EQ(cs.ToGlobal(TdPoint3D(0, 0, 0)), TdPoint3D(1, 2, 3));
  cs.SetOrigin(TdPoint3D(-1, 0, 4));
  EXPECT_EQ(cs.Origin, TdPoint3D(-1, 0, 4));
}

TEST(TdCS3DTest, RotationEntries) {
  TdCS3D cs;
  cs.SetAngles(0, 0, 90);
  // The cosine of 90 degrees comes out as a tiny nonzero double, hence the tolerance.
  ExpectNear(cs.ToLocal(TdPoint3D(1, 0, 0)), TdPoint3D(0, -1, 0), 1e-15);

  const double deg = 0.017453292519943295;
  cs.SetAngles(TdPoint3D(1, 2, 0));
  EXPECT_EQ(cs.Rot.m[0][0], std::cos(2 * deg));
  EXPECT_EQ(cs.Rot.m[2][2], std::cos(1 * deg) * std::cos(2 * deg));
  EXPECT_EQ(cs.Rot.m[0][2], -std::sin(2 * deg));
  EXPECT_EQ(cs.Rot.m[1][2], std::sin(1 * deg));
  EXPECT_EQ(cs.Rot.m[2][1], -std::sin(1 * deg));
  EXPECT_EQ(cs.Angles, TdPoint3D(1, 2, 0));
  EXPECT_TRUE(cs.ByAngles);
  EXPECT_FALSE(cs.IsIdentity());
}

TEST(TdCS3DTest, SetMatrix) {
  TdCS3D cs;
  cs.SetAngles(3, 4, 5);
  // A matrix replaces the angles: they go back to zero and ByAngles turns false, even for the
  // identity.
  cs.SetMatrix(T3DMatrix::Identity());
  EXPECT_FALSE(cs.ByAngles);
  EXPECT_EQ(cs.Angles, TdPoint3D(0, 0, 0));
  EXPECT_TRUE(cs.IsIdentity());
  EXPECT_TRUE(cs.InvValid);
}

TEST(TdCS3DTest, SingularMatrixKeepsTheOldInverse) {
  TdCS3D cs;
  cs.SetOrigin(1, 2, 3);
  cs.SetMatrix(Diagonal(2, 4, 8));
  // The inverse scales (2, 4, 8) to (1, 1, 1), and adding the origin (1, 2, 3) gives (2, 3, 4).
  const TdPoint3D global = cs.ToGlobal(TdPoint3D(2, 4, 8));
  EXPECT_EQ(global, TdPoint3D(2, 3, 4));

  cs.SetMatrix(T3DMatrix());
  EXPECT_FALSE(cs.InvValid);
  EXPECT_EQ(cs.Inv.m[0][0], 0.5);
  EXPECT_EQ(cs.Inv.m[2][2], 0.125);
  EXPECT_EQ(cs.ToGlobal(TdPoint3D(2, 4, 8)), global);  // still through the old inverse
  // Rot itself was replaced by the zero matrix, so each local point collapses to zero.
  EXPECT_EQ(cs.ToLocal(TdPoint3D(5, 5, 5)), TdPoint3D(0, 0, 0));
}

TEST(TdCS3DTest, ToGlobalUndoesToLocalForRandomAngles) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> angle(-60, 60);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (int trial = 0; trial < 200; ++trial) {
    TdCS3D cs;
    // The order in which arguments are evaluated is unspecified, so compilers may hand out the
    // random numbers differently; the round trip must hold either way.
    cs.SetOrigin(coordinate(random), coordinate(random), coordinate(random));
    cs.SetAngles(angle(random), angle(random), angle(random));
    ASSERT_TRUE(cs.InvValid);
    const TdPoint3D p(coordinate(random), coordinate(random), coordinate(random));
    ExpectNear(cs.ToGlobal(cs.ToLocal(p)), p, 1e-9);
  }
}

TEST(TdCS3DTest, ConstructionFromOriginAndAngles) {
  const TdCS3D cs(TdPoint3D(1, 2, 3), TdPoint3D(0.5, -1.5, 0));
  TdCS3D expected;
  expected.SetOrigin(1, 2, 3);
  expected.SetAngles(0.5, -1.5, 0);
  EXPECT_EQ(cs.Origin, expected.Origin);
  EXPECT_EQ(cs.Angles, expected.Angles);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(cs.Rot.m[r][c], expected.Rot.m[r][c]);
      EXPECT_EQ(cs.Inv.m[r][c], expected.Inv.m[r][c]);
    }
  }
  EXPECT_TRUE(cs.ByAngles);

  TdCS3D copy;
  copy = cs;
  EXPECT_EQ(copy.ToLocal(TdPoint3D(4, 5, 6)), cs.ToLocal(TdPoint3D(4, 5, 6)));
  EXPECT_EQ(copy.InvValid, cs.InvValid);
}

}  // namespace
