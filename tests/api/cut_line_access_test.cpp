// The array exports: cut lines in 2-D and 3-D, the centre line, the chipping
// characteristics and the result-valid map. The host's arrays are one longer than
// the count it was told, with a guard value at the end that must stay.

#include <gtest/gtest.h>

#include <vector>

#include "api/sarvel_api.h"
#include "base/profile_line.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "support/engine_lines.h"
#include "support/main_object.h"

namespace {

constexpr double kGuard = -777;
constexpr int32_t kSamples = 70;

// Cut line 1 of two: 70 samples at x = -0.035 + j x 0.001, z = j, every fifth of the
// first 65 invalid: 57 valid samples. The raw z values are 1000 + j.
void FillCutLines(int32_t rawCount = kSamples) {
  SetSubArrays(VRK_LID_Cut_Lines, 2);
  SetSubArrays(VRK_LID_Cut_RawZValues, 2);
  TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, 1);
  line.SetSize(kSamples);
  line.CreateValid(1);
  line.SetScaleX(0.001);
  line.SetOffsetX(-0.035);
  for (int32_t j = 0; j < kSamples; ++j) {
    line.Set(j, j);
    if (j < 65 && j % 5 == 0) line.Valid[j] = 0;
  }
  std::vector<double> raw(static_cast<size_t>(rawCount));
  for (int32_t j = 0; j < rawCount; ++j) raw[static_cast<size_t>(j)] = 1000 + j;
  SetLine<TDoubleAr>(VRK_LID_Cut_RawZValues, 1, raw);
}

// The sample indices of the 57 valid samples.
std::vector<int32_t> ValidIndices() {
  std::vector<int32_t> indices;
  for (int32_t j = 0; j < kSamples; ++j) {
    if (!(j < 65 && j % 5 == 0)) indices.push_back(j);
  }
  return indices;
}

using CutLineAccessTest = MainObjectTest;

TEST_F(CutLineAccessTest, TrimmedPointsOfACutLine) {
  FillCutLines();
  ASSERT_EQ(ValidIndices().size(), 57u);
  EXPECT_EQ(Sarvel_GetNumCutLines(), 2);
  EXPECT_EQ(Sarvel_GetNumCutLineValues(1), 46);  // 57 - 57 / 5
  EXPECT_EQ(Sarvel_GetNumCutLineValues(0), 0);   // no validity array
  EXPECT_EQ(Sarvel_GetNumCutLineValues(2), 0);
  EXPECT_EQ(Sarvel_GetNumCutLineValues(-1), 0);
  for (int32_t zSource : {1, 0}) {
    std::vector<double> x(47, kGuard), z(47, kGuard);
    ASSERT_EQ(Sarvel_GetCutLine(1, x.data(), z.data(), zSource), 0);
    // The first 5 valid samples (57 / 10) are passed over.
    const std::vector<int32_t> valid = ValidIndices();
    for (int32_t k = 0; k < 46; ++k) {
      const int32_t j = valid[static_cast<size_t>(k + 5)];
      EXPECT_DOUBLE_EQ(x[k], -0.035 + j * 0.001) << k;
      EXPECT_EQ(z[k], zSource == 0 ? 1000 + j : j) << k;
    }
    EXPECT_EQ(x[46], kGuard);
    EXPECT_EQ(z[46], kGuard);
  }
}

TEST_F(CutLineAccessTest, CutLineFailures) {
  double x[80], y[80], z[80];
  EXPECT_EQ(Sarvel_GetCutLine(0, x, z, 1), -12531);  // no cut lines yet
  EXPECT_EQ(Sarvel_GetCutLine3D(0, 1, x, y, z, 1), -12505);
  FillCutLines(kSamples - 1);
  EXPECT_EQ(Sarvel_GetCutLine(-1, x, z, 1), -12531);
  EXPECT_EQ(Sarvel_GetCutLine(2, x, z, 1), -12531);
  EXPECT_EQ(Sarvel_GetCutLine3D(-1, 1, x, y, z, 1), -12505);
  EXPECT_EQ(Sarvel_GetCutLine3D(2, 1, x, y, z, 1), -12505);
  EXPECT_EQ(Sarvel_GetCutLine(0, x, z, 1), -12531);  // no validity array
  // A z source shorter than the cut line is refused before anything is read.
  EXPECT_EQ(Sarvel_GetCutLine(1, x, z, 0), -12531);
  EXPECT_EQ(Sarvel_GetCutLine3D(1, 1, x, y, z, 0), -12531);
  EXPECT_EQ(Sarvel_GetCutLine(1, x, z, 2), -12531);  // no ball-filtered line
  EXPECT_EQ(Sarvel_GetCutLine(1, x, z, 1), 0);
}

TEST_F(CutLineAccessTest, ThreeDPointsAfterTheFineCentring) {
  FillCutLines();
  SetLine<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0, {{0, 0}, {2.0, 3.0}});
  SetLine<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0, {{0, 1}, {0.6, 0.8}});
  SetLine<TIntAr>(VRK_LID_Cut_ZeroMove, 0, {0, 4});
  SetParam<double>(VRK_PID_CutRes_CutXInc, 0.001);
  TImBufValid& profile = Main().ResultProfile;
  profile.Alloc(200, 100, 1);
  profile.ScaleX = 0.002;
  profile.ScaleY = 0.004;
  const std::vector<int32_t> valid = ValidIndices();
  for (bool fineCenter : {true, false}) {
    SetParam<bool>(VRK_PID_CutRes_FineCenterValid, fineCenter);
    for (int32_t origin : {1, 0}) {
      std::vector<double> x(47, kGuard), y(47, kGuard), z(47, kGuard);
      ASSERT_EQ(Sarvel_GetCutLine3D(1, origin, x.data(), y.data(), z.data(), 1), 0);
      const double ox = origin == 1 ? 0 : 200 * 0.5 * 0.002;
      const double oy = origin == 1 ? 0 : 100 * 0.5 * 0.004;
      for (int32_t k = 0; k < 46; ++k) {
        const int32_t j = valid[static_cast<size_t>(k + 5)];
        const double u = (-0.035 + j * 0.001) - 4 * 0.001;
        EXPECT_DOUBLE_EQ(x[k], fineCenter ? 2.0 + u * 0.6 + ox : ox) << k;
        EXPECT_DOUBLE_EQ(y[k], fineCenter ? 3.0 + u * 0.8 + oy : oy) << k;
        EXPECT_EQ(z[k], fineCenter ? j : 0) << k;
      }
      EXPECT_EQ(x[46], kGuard);
      EXPECT_EQ(z[46], kGuard);
    }
  }
}

TEST_F(CutLineAccessTest, CenterLineAndChippingWriteTheCountOfTheShortestLine) {
  SetLine<TDoubleAr>(VRK_LID_CLn_CenterX, 0, {1, 2, 3, 4, 5});
  SetLine<TDoubleAr>(VRK_LID_CLn_CenterY, 0, {11, 12, 13, 14});
  SetLine<TDoubleAr>(VRK_LID_CLn_CenterZ, 0, {21, 22, 23, 24, 25, 26});
  SetLine<TDoubleAr>(VRK_LID_CLn_CH_CenterZFlt, 0, {31, 32, 33, 34, 35, 36});
  ASSERT_EQ(Sarvel_GetNumCenterLinePoints(), 4);
  ASSERT_EQ(Sarvel_GetNumChippingCharacteristicsPoints(), 4);
  std::vector<double> x(5, kGuard), y(5, kGuard), z(5, kGuard);
  ASSERT_TRUE(Sarvel_GetCenterLine(x.data(), y.data(), z.data()));
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, kGuard}));
  EXPECT_EQ(y, (std::vector<double>{11, 12, 13, 14, kGuard}));
  EXPECT_EQ(z, (std::vector<double>{21, 22, 23, 24, kGuard}));
  std::vector<double> cx(5, kGuard), cz(5, kGuard);
  ASSERT_TRUE(Sarvel_GetChippingCharacteristics(cx.data(), cz.data()));
  EXPECT_EQ(cz, (std::vector<double>{31, 32, 33, 34, kGuard}));

  SetLine<TDoubleAr>(VRK_LID_CLn_CenterY, 0, {});
  EXPECT_EQ(Sarvel_GetNumCenterLinePoints(), 0);
  EXPECT_FALSE(Sarvel_GetCenterLine(x.data(), y.data(), z.data()));
  EXPECT_FALSE(Sarvel_GetChippingCharacteristics(cx.data(), cz.data()));
}

TEST_F(CutLineAccessTest, ResultValidMapMarksTheBorders) {
  EXPECT_EQ(Sarvel_PtrToResultProfileValidData(), nullptr);  // no mask before a calculation
  TImBufValid& profile = Main().ResultProfile;
  profile.Alloc(6, 2, 1);
  profile.ScaleX = 0.001;
  profile.Valid.Alloc(6, 2, 1);
  profile.Valid.Data[7] = 0;
  // Columns c0 = trunc(-2.5) + 3 = 1 and c1 = 3 + trunc(1.9) = 4.
  SetParam<double>(VRK_PID_PreRes_LeftBorder, -0.0025);
  SetParam<double>(VRK_PID_PreRes_RightBorder, 0.0019);
  const unsigned char* map = Sarvel_PtrToResultProfileValidData();
  ASSERT_NE(map, nullptr);
  const std::vector<unsigned char> expected = {1, 255, 255, 255, 255, 1, 1, 0, 255, 255, 255, 1};
  EXPECT_EQ(std::vector<unsigned char>(map, map + 12), expected);
  // Borders far outside the image mark every valid pixel 255, without wrapping.
  SetParam<double>(VRK_PID_PreRes_LeftBorder, -1e300);
  SetParam<double>(VRK_PID_PreRes_RightBorder, 1e300);
  map = Sarvel_PtrToResultProfileValidData();
  EXPECT_EQ(map[0], 255);
  EXPECT_EQ(map[11], 255);
}

}  // namespace
