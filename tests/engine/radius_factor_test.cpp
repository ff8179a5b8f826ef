/*
 * Checks the factor that turns a measured radius into a reference radius, using local tables and
 * not the process-wide one. The lookup first blends the two neighbouring resolution columns into
 * one working column, then finds the radius in it and interpolates the reference; the factor is
 * that reference divided by the measured radius. Input that allows no answer yields 1, which
 * leaves a radius unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/radius_correction.h"
#include "radius_fixture.h"

namespace {

using radius_test::TableAImage;
using radius_test::TImageBytes;

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper only, not the
// calling test.
void TableFrom(const std::vector<uint8_t>& image, TResultRadiusCorrection& table) {
  table.Reset();
  ASSERT_TRUE(table.CopyFromBuffer(image.data(), static_cast<int32_t>(image.size()), false));
}

struct TFactorCase {
  const char* what;
  double radius;
  double resolution;
  double factor;
};

TEST(RadiusCorrectionFactor, WorkedTableA) {
  TResultRadiusCorrection table;
  TableFrom(TableAImage(), table);
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  // For 0.17 at 0.001 the column is 0.12, 0.22, so t = 0.05 / 0.10 and the reference is 0.15.
  // Outside the measured range the end row's own ratio applies: radius 0.05 gives 0.1 / 0.12, not
  // 0.1 / 0.05.
  const TFactorCase cases[] = {
      {"exact column and row", 0.12, 0.001, 0.1 / 0.12},
      {"between the rows, t = 0.5", 0.17, 0.001, 0.15 / 0.17},
      {"column interpolated (u = 0.5) to 0.125 and 0.23, row 0", 0.125, 0.0015, 0.8},
      {"resolution and radius above the axes", 0.3, 0.003, 0.2 / 0.24},
      {"resolution below the axis uses column 0", 0.12, 0.0005, 0.1 / 0.12},
      {"radius below every measured value", 0.05, 0.001, 0.1 / 0.12},
      {"radius 0", 0.0, 0.001, 1.0},
      {"negative radius", -0.12, 0.001, 1.0},
      {"NaN radius", nan, 0.001, 1.0},
      {"infinite radius", inf, 0.001, 1.0},
      {"NaN resolution", 0.12, nan, 1.0},
      {"infinite resolution", 0.12, inf, 1.0},
  };
  for (const TFactorCase& c : cases) {
    EXPECT_NEAR(table.GetCorrectionFactor(c.radius, c.resolution), c.factor, 1e-12) << c.what;
  }
}

TEST(RadiusCorrectionFactor, TablesThatCannotTellGiveOne) {
  TResultRadiusCorrection uninitialised;
  EXPECT_EQ(uninitialised.GetCorrectionFactor(0.12, 0.001), 1.0);
  TResultRadiusCorrection empty;
  empty.Reset();
  EXPECT_EQ(empty.GetCorrectionFactor(0.12, 0.001), 1.0);
  // A measured radius of 0 cannot be divided by.
  TResultRadiusCorrection zero;
  TableFrom(TImageBytes().Header("Res rad V1.0").Counts(1, 1).Doubles({0.1, 0.001, 0.0}).bytes, zero);
  EXPECT_EQ(zero.GetCorrectionFactor(0.12, 0.001), 1.0);
}

TEST(RadiusCorrectionFactor, ResolutionsThatAreAllNaNUseThePresetColumn) {
  // The working column stays 10, 20: a radius of 15 lies halfway between the rows.
  TResultRadiusCorrection table;
  const double nan = std::nan("");
  TableFrom(TImageBytes().Header("Res rad V1.0").Counts(2, 1).Doubles({1.0, 3.0, nan, 0.5, 0.5}).bytes, table);
  // Halfway between the references 1 and 3 is 2, hence 2 / 15; the stored values of 0.5 play no
  // part.
  EXPECT_DOUBLE_EQ(table.GetCorrectionFactor(15.0, 0.001), 2.0 / 15.0);
}

}  // namespace
