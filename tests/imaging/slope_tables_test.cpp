// The tables behind the slope images must give, for every digit difference, the
// digit of the slope formula evaluated directly, whatever the scales.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "imaging/slope_tables.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The formula as written: truncated toward zero when in -32768 ... 32767.
bool DirectDigit(double value, int16_t* digit) {
  if (!(value >= -32768 && value <= 32767)) return false;
  *digit = static_cast<int16_t>(std::trunc(value));
  return true;
}

struct Scales {
  double z, x, y;
};

// Ordinary pitches, the worked example's, steep and flat ratios (reaches from 2 to
// every difference), negative and degenerate scales.
const Scales kScales[] = {
    {0.001, 0.005, 0.005}, {0.001, 0.002, 0.0035}, {1, 1, 1},         {0.0001, 0.05, 0.01},
    {0.001, 0.4, 0.5},     {2.5, 0.0001, 3},       {-0.001, 0.002, -0.002}, {0.001, 0, 0.002},
    {0, 0.002, 0.002},     {kNaN, 1, 1},           {0.001, kInf, 0.002},    {1e-300, 1e300, 1},
};

TEST(SignedSlopeTableTest, EveryDifferenceGivesTheFormulasDigit) {
  for (const Scales& s : kScales) {
    SCOPED_TRACE(testing::Message() << s.z << " " << s.x);
    const TSignedSlopeTable table(s.z, s.x, -32768);
    for (int32_t dz = -65535; dz <= 65535; ++dz) {
      int16_t expected = -32768;
      const bool valid = DirectDigit(dz * s.z / (2 * s.x) / 0.001, &expected);
      const int32_t index = TSignedSlopeTable::Index(dz, table.Reach());
      ASSERT_EQ(table.Valid(index), valid ? 1 : 0) << dz;
      ASSERT_EQ(table.Digits()[index], valid ? expected : -32768) << dz;
    }
    EXPECT_EQ(table.Valid(0), 0);
  }
}

// Where a table says its digits are a whole multiple of the difference, the formula
// agrees for every difference; the usual pitches are such tables, others are not.
TEST(SignedSlopeTableTest, LinearTablesAreMultiplesOfTheDifference) {
  for (const Scales& s : kScales) {
    SCOPED_TRACE(testing::Message() << s.z << " " << s.x);
    const TSignedSlopeTable table(s.z, s.x, -32768);
    if (!table.Linear()) continue;
    for (int32_t dz = -65535; dz <= 65535; ++dz) {
      int16_t expected = -32768;
      const bool valid = DirectDigit(dz * s.z / (2 * s.x) / 0.001, &expected);
      const bool inside = table.LowestValid() <= dz && dz <= table.HighestValid();
      ASSERT_EQ(valid, inside) << dz;
      if (inside) {
        ASSERT_EQ(expected, table.Factor() * dz) << dz;
      }
    }
  }
  const TSignedSlopeTable usual(0.001, 0.002, -32768);  // 250 x 131 = 32750 fits, 250 x 132 does not
  EXPECT_TRUE(usual.Linear());
  EXPECT_EQ(usual.Factor(), 250);
  EXPECT_EQ(usual.LowestValid(), -131);
  EXPECT_EQ(usual.HighestValid(), 131);
  EXPECT_FALSE(TSignedSlopeTable(0.0001, 0.002, -32768).Linear());  // 1308 x 0.0001 / 0.004 / 0.001 truncates to 32699
}

TEST(SlopeMagnitudeTableTest, PairsOfDifferencesGiveTheFormulasDigit) {
  const int32_t differences[] = {0, 1, 2, 3, 7, 50, 131, 132, 133, 134, 300, 1000, 4095, 16384, 32767, 65535};
  for (const Scales& s : kScales) {
    SCOPED_TRACE(testing::Message() << s.z << " " << s.x << " " << s.y);
    TSlopeMagnitudeTable table(s.z, s.x, s.y);
    for (int32_t dx : differences) {
      for (int32_t dy : differences) {
        for (int sign : {1, -1}) {
          const double gx = sign * dx * s.z / (2 * s.x);
          const double gy = dy * s.z / (2 * s.y);
          int16_t expected = -1;
          if (!DirectDigit(std::sqrt(gx * gx + gy * gy) / 0.001, &expected)) expected = -1;
          ASSERT_EQ(table.Of(sign * dx, dy), expected) << dx << ", " << dy;
          if (!table.Cached()) continue;
          const bool inReach = dx < table.ReachX() && dy < table.ReachY();
          const int32_t cell = inReach ? (dx << table.CellShift()) | dy : table.InvalidCell();
          ASSERT_EQ(table.OfCell(cell), expected) << dx << ", " << dy;
        }
      }
    }
  }
}

}  // namespace
