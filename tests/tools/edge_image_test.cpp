#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/edge_image/edge_image.h"

namespace {

// The rounding is a circle of the given radius tangent to both flanks: the profile
// is continuous with the flanks and has the circle's curvature at the top.
TEST(EdgeImageTest, RoundedRidgeIsTangentToBothFlanks) {
  TEdgeShape shape;
  shape.Radius = 0.05;
  shape.FlankAngleLo = 30;
  shape.FlankAngleHi = 50;
  const double tanLo = std::tan(30 * std::numbers::pi / 180), tanHi = std::tan(50 * std::numbers::pi / 180);
  // Far from the ridge the profile is the sharp wedge.
  EXPECT_NEAR(EdgeProfileHeight(shape, -0.5), -0.5 * tanLo, 1e-12);
  EXPECT_NEAR(EdgeProfileHeight(shape, 0.5), -0.5 * tanHi, 1e-12);
  // Continuous everywhere (no step at the tangent points).
  for (double y = -0.2; y < 0.2; y += 1e-5) {
    EXPECT_NEAR(EdgeProfileHeight(shape, y), EdgeProfileHeight(shape, y + 1e-7), 1e-6) << y;
  }
  // Three points around the top lie on a circle of the radius.
  double topY = 0, topZ = -1e9;
  for (double y = -0.05; y < 0.05; y += 1e-6) {
    if (EdgeProfileHeight(shape, y) > topZ) {
      topZ = EdgeProfileHeight(shape, y);
      topY = y;
    }
  }
  const double h = 0.005;
  const double curvature = -(EdgeProfileHeight(shape, topY + h) - 2 * topZ + EdgeProfileHeight(shape, topY - h)) / (h * h);
  EXPECT_NEAR(1 / curvature, 0.05, 0.001);
}

TEST(EdgeImageTest, ImageHoldsTheProfileAlongY) {
  TEdgeShape shape;
  shape.SizeX = 40;
  shape.SizeY = 31;
  shape.Radius = 0;
  shape.FlankAngleLo = shape.FlankAngleHi = 45;
  const TEdgeImage image = MakeEdgeImage(shape);
  ASSERT_EQ(image.Digits.size(), 40u * 31u);
  // Ridge in row 15 at TopZ; one row away 1 um lower: 10 digits of 0.1 um.
  EXPECT_EQ(image.Digits[15 * 40 + 7], 5000);
  EXPECT_EQ(image.Digits[14 * 40 + 7], 4990);
  EXPECT_EQ(image.Digits[16 * 40 + 39], 4990);
  EXPECT_EQ(image.Digits[0], 5000 - 150);
}

TEST(EdgeImageTest, NoiseAndInvalidPixelsAreReproducible) {
  TEdgeShape shape;
  shape.SizeX = 50;
  shape.SizeY = 40;
  shape.Noise = 3;
  shape.InvalidShare = 0.1;
  const TEdgeImage a = MakeEdgeImage(shape), b = MakeEdgeImage(shape);
  EXPECT_EQ(a.Digits, b.Digits);
  EXPECT_EQ(a.Valid, b.Valid);
  int invalid = 0;
  for (uint8_t v : a.Valid) invalid += v == 0;
  EXPECT_GT(invalid, 100);
  EXPECT_LT(invalid, 300);
}

}  // namespace
