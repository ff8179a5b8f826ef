/*
 * Tests the height image that carries its own validity mask: how heights are converted between
 * digits and z, how the mask is set, cleared and freed, and how a height is interpolated between
 * pixels. ValidValue accompanies the mask and goes back to -1 when the mask is replaced or
 * removed. The interpolation tests share a fixture whose digits form a plane, so expected heights
 * follow from a short formula.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "image_fixtures.h"
#include "imaging/valid_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TImBufValidTest, NewImageHasNoMask) {
  const TImBufValid img;
  EXPECT_EQ(img.Data, nullptr);
  EXPECT_TRUE(img.KeepMemory);
  EXPECT_EQ(img.Valid.Data, nullptr);
  EXPECT_EQ(img.Valid.Count, 0);
  EXPECT_EQ(img.ValidValue, -1.0);
  EXPECT_FALSE(img.UseOffsetXY);
  EXPECT_FALSE(img.ZWithOffset);
}

// Mode 0 gives the bare digit, 1 applies the scale and 2 adds the offset too. A negative mode
// picks 1 or 2 by ZWithOffset: digit 6 becomes 6 x 0.5 = 3, or 13 with the offset of 10.
TEST(TImBufValidTest, NegativeModeMeansTheDefaultMode) {
  TImBufValid img;
  img.ScaleZ = 0.5;
  img.OffsetZ = 10;
  double z = 0;
  int16_t digit = 0;
  img.DigitToZ(6, -1, &z);
  EXPECT_EQ(z, 3);
  EXPECT_TRUE(img.ZToDigit(3, -5, &digit));
  EXPECT_EQ(digit, 6);

  img.ZWithOffset = true;
  img.DigitToZ(6, -1, &z);
  EXPECT_EQ(z, 13);
  EXPECT_TRUE(img.ZToDigit(13, -1, &digit));
  EXPECT_EQ(digit, 6);

  img.DigitToZ(6, 0, &z);  // explicit modes are kept
  EXPECT_EQ(z, 6);
  EXPECT_EQ(CodeOf([&] { img.DigitToZ(6, 3, &z); }), -100);
  EXPECT_EQ(CodeOf([&] { img.ZToDigit(6, 3, &digit); }), -100);
}

TEST(TImBufValidTest, SetValidCopiesAMaskOfTheImageSize) {
  TImBufValid img;
  img.Alloc(3, 2, 1);
  // Set away from -1 so that the reset by SetValid shows.
  img.ValidValue = 5;
  TValidField mask;
  FillMask(mask, 3, 2, {1, 0, 1, 0, 1, 1});
  img.SetValid(&mask);
  EXPECT_EQ(BytesOf(img.Valid), BytesOf(mask));
  EXPECT_NE(img.Valid.Data, mask.Data);
  EXPECT_EQ(img.ValidValue, -1.0);

  TValidField other;
  other.Alloc(2, 3, 1);
  img.ValidValue = 5;
  EXPECT_EQ(CodeOf([&] { img.SetValid(&other); }), -117);
  EXPECT_EQ(BytesOf(img.Valid), BytesOf(mask));  // the old mask stays
  EXPECT_EQ(img.ValidValue, 5);

  // A mask without bytes is no error here: it removes the image's mask, which leaves every pixel
  // valid.
  const TValidField empty;
  img.SetValid(&empty);
  EXPECT_EQ(img.Valid.Data, nullptr);
  EXPECT_EQ(img.ValidValue, -1.0);
  EXPECT_EQ(CodeOf([&] { img.SetValid(nullptr); }), -103);
}

TEST(TImBufValidTest, ClearValidMarksEveryPixelInvalid) {
  TImBufValid img;
  img.Alloc(4, 2, 1);
  img.ValidValue = 3;
  img.ClearValid();
  EXPECT_EQ(img.Valid.SizeX, 4);
  EXPECT_EQ(img.Valid.SizeY, 2);
  EXPECT_EQ(BytesOf(img.Valid), Bytes(8, 0));
  EXPECT_EQ(img.ValidValue, -1.0);

  img.Reset();  // the mask outlives the digits
  EXPECT_NE(img.Valid.Data, nullptr);
  EXPECT_EQ(CodeOf([&] { img.ClearValid(); }), -116);
  // The failed call has still dropped the old mask, so a caller that catches the error must not
  // count on finding it.
  EXPECT_EQ(img.Valid.Data, nullptr);
}

TEST(TImBufValidTest, FreeValidResetsTheValueOnlyWhenAMaskWasThere) {
  TImBufValid img;
  img.ValidValue = 2;
  img.FreeValid();
  EXPECT_EQ(img.ValidValue, 2);
  img.Valid.Alloc(2, 2, 1);
  img.FreeValid();
  EXPECT_EQ(img.Valid.Data, nullptr);
  EXPECT_EQ(img.ValidValue, -1.0);
}

// 5 x 4 digits on the plane 10 + 3x + 5y: bilinear interpolation reproduces it
// exactly, and the fractions below are dyadic, so the sums are exact as well.
class PlaneImage : public testing::Test {
 protected:
  void SetUp() override {
    img.Alloc(5, 4, 1);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) img.Data[y * 5 + x] = static_cast<int16_t>(10 + 3 * x + 5 * y);
    }
    img.ScaleZ = 0.5;
    img.OffsetZ = 100;
  }
  // For points inside the image only, since a refused point fails the expectation and returns the
  // -1 set here.
  double At(double x, double y, int mode, bool* valid = nullptr) {
    double z = -1;
    EXPECT_TRUE(img.GetZBilinear(TdPoint2D(x, y), mode, &z, valid));
    return z;
  }
  TImBufValid img;
};

TEST_F(PlaneImage, InterpolatesThePlaneExactly) {
  EXPECT_EQ(At(0, 0, 0), 10);
  EXPECT_EQ(At(1.25, 2.5, 0), 26.25);
  EXPECT_EQ(At(3.75, 0.5, 0), 23.75);
  EXPECT_EQ(At(3.875, 2.9375, 0), 10 + 3 * 3.875 + 5 * 2.9375);
  EXPECT_EQ(At(1.25, 2.5, 1), 13.125);
  EXPECT_EQ(At(1.25, 2.5, 2), 113.125);
  EXPECT_EQ(At(1.25, 2.5, -1), 13.125);
  img.ZWithOffset = true;
  EXPECT_EQ(At(1.25, 2.5, -1), 113.125);
}

TEST_F(PlaneImage, LastColumnAndRowAreUsedTwice) {
  // Column 5 does not exist, so column 4 serves as both neighbours and the height stays flat: 10 +
  // 3 x 4 = 22.
  EXPECT_EQ(At(4.5, 0, 0), 22);  // the plane would give 23.5
  EXPECT_EQ(At(0, 3.5, 0), 25);
  EXPECT_EQ(At(4.75, 3.25, 0), 37);
}

TEST_F(PlaneImage, PixelsOutsideAreRefusedWithoutTouchingTheResults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The sides 5 and 4 are already outside, while 4.75 is inside. Comparisons with NaN are false,
  // so the range check must be phrased to refuse it before a coordinate is converted to an index.
  const TdPoint2D outside[] = {{5, 0}, {0, 4}, {-0.001, 1}, {1, -0.5}, {nan, 1}, {1, nan}};
  for (const TdPoint2D& p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    double z = -7;
    bool valid = false;
    EXPECT_FALSE(img.GetZBilinear(p, 0, &z, &valid));
    EXPECT_EQ(z, -7);
    EXPECT_FALSE(valid);
  }
}

TEST_F(PlaneImage, ValidOnlyWhenAllFourNeighboursAre) {
  bool valid = false;
  At(2.5, 1.5, 0, &valid);
  EXPECT_TRUE(valid);  // no mask: every pixel counts as valid

  img.Valid.Alloc(5, 4, 1);
  img.Valid.Data[1 * 5 + 3] = 0;  // pixel (3, 1)
  struct Case {
    double x, y;
    bool valid;
  };
  // The neighbours are the pixel at the rounded-down coordinates and the next column and row.
  // (3.5, 0) reads rows 0 and 1 and so meets (3, 1), whereas (3.5, 2) reads rows 2 and 3 and does
  // not.
  const Case cases[] = {
      {2.5, 1.5, false}, {2, 1, false},  // (3, 1) is a neighbour even with weight 0
      {3.5, 0, false},   {3, 0.5, false}, {1.5, 1.5, true}, {0.5, 2.5, true}, {4, 1.5, true}, {3.5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Starts as the opposite, so a call that leaves the flag unwritten fails.
    valid = !c.valid;
    // An invalid neighbour changes only the flag; the height is still interpolated from all four
    // digits.
    EXPECT_EQ(At(c.x, c.y, 0, &valid), 10 + 3 * c.x + 5 * c.y);
    EXPECT_EQ(valid, c.valid);
  }
}

TEST_F(PlaneImage, MaskOfAnotherSizeIsRefusedBeforeItIsRead) {
  img.Valid.Alloc(3, 3, 1);
  double z = 0;
  bool valid = false;
  // Pixel (4, 3) has index 3 x 5 + 4 = 19 in the image, far past the 9 bytes of this mask, so the
  // sizes must be compared first.
  EXPECT_EQ(CodeOf([&] { img.GetZBilinear(TdPoint2D(4.5, 3.5), 0, &z, &valid); }), -117);
  EXPECT_TRUE(img.GetZBilinear(TdPoint2D(1, 1), 0, &z, nullptr));  // the mask is not read
  EXPECT_EQ(z, 18);
}

TEST_F(PlaneImage, ArgumentErrors) {
  double z = 0;
  EXPECT_EQ(CodeOf([&] { img.GetZBilinear(TdPoint2D(1, 1), 3, &z, nullptr); }), -100);
  // The height pointer is required, while the validity pointer may be null.
  EXPECT_EQ(CodeOf([&] { img.GetZBilinear(TdPoint2D(1, 1), 0, nullptr, nullptr); }), -103);
  const TImBufValid empty;
  EXPECT_EQ(CodeOf([&] { empty.GetZBilinear(TdPoint2D(0, 0), 0, &z, nullptr); }), -116);
}

}  // namespace
