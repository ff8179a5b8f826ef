// The signed slopes of the usual pitches, whose digits are whole multiples of the
// difference and are computed without the table: random rough images with steps
// beyond the range, random masks and regions, against the formula pixel by pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imaging/slope_images.h"
#include "imaging/slope_tables.h"
#include "imaging/valid_image.h"
#include "reference/random_images.h"

namespace {

// The slope of pixel (x, y) along the axis whose neighbours lie (dx, dy) away, or
// -32768 and invalid: the formula of the signed slopes, with the working mask.
struct TFormula {
  const TImBufValid& img;
  const TValidField& mask;
  const TRoi& r;
  int dx, dy;
  double scale;

  bool Working(int x, int y) const {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom && mask.Data[y * img.SizeX + x] != 0;
  }
  bool Digit(int x, int y, int16_t* digit) const {
    if (x - dx < 0 || x + dx >= img.SizeX || y - dy < 0 || y + dy >= img.SizeY) return false;
    if (!Working(x, y) || !Working(x - dx, y - dy) || !Working(x + dx, y + dy)) return false;
    const int32_t dz = img.At(x + dx, y + dy) - img.At(x - dx, y - dy);
    const double value = dz * img.ScaleZ / (2 * scale) / 0.001;
    if (!(value >= -32768 && value <= 32767)) return false;
    *digit = static_cast<int16_t>(std::trunc(value));
    return true;
  }
};

TEST(LinearSlopeTest, SignedSlopesOfTheUsualPitchesFollowTheFormula) {
  ASSERT_TRUE(TSignedSlopeTable(0.001, 0.002, -32768).Linear());
  std::mt19937 random(51);
  for (int trial = 0; trial < 40; ++trial) {
    const int sizeX = std::uniform_int_distribution<int>(3, 60)(random);
    const int sizeY = std::uniform_int_distribution<int>(3, 40)(random);
    TImBufValid src;
    reference::RandomHeights(src, sizeX, sizeY, trial % 2 ? 150 : 20000, random);
    src.ScaleX = src.ScaleY = 0.002;
    src.ScaleZ = 0.001;
    TValidField mask;
    reference::RandomMask(mask, sizeX, sizeY, 0.1, random, trial % 3 == 0);
    const TRoi region = reference::RandomRegion(sizeX, sizeY, random);
    const bool alongX = trial % 2 == 0;
    SCOPED_TRACE(testing::Message() << sizeX << " x " << sizeY << (alongX ? " along X" : " along Y"));

    TImBufValid img, dst;
    img.Assign(&src, false);
    TValidField validity;
    validity.Assign(&mask);
    TRoi r = region;
    if (alongX) {
      ImBufSlopeX(&img, &dst, &r, &validity);
    } else {
      ImBufSlopeY(&img, &r, &validity);
    }
    const TImBufValid& result = alongX ? dst : img;
    const TFormula formula{src, mask, r, alongX ? 1 : 0, alongX ? 0 : 1, alongX ? src.ScaleX : src.ScaleY};
    for (int y = 0; y < sizeY; ++y) {
      for (int x = 0; x < sizeX; ++x) {
        int16_t expected = -32768;
        const bool valid = formula.Digit(x, y, &expected);
        ASSERT_EQ(result.At(x, y), valid ? expected : -32768) << x << ", " << y;
        ASSERT_EQ(validity.Data[y * sizeX + x], valid ? 1 : 0) << x << ", " << y;
      }
    }
  }
}

}  // namespace
