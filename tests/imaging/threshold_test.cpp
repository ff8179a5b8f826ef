/*
 * Checks two operations on tiny images against results worked out by hand: ImBufThreshold turns
 * digits into a 0/1 mask, and ImBufSetValue writes one digit into the pixels that a mask picks.
 * Both work inside a region passed by pointer, and the threshold stores the clipped region back,
 * so tests set r again before a call that needs another one. Failures are caught by ErrorOf and
 * CodeOf and compared by code, and partly by module.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_fixtures.h"
#include "imaging/set_value.h"
#include "imaging/threshold.h"
#include "imaging/valid_image.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Digits = std::vector<int16_t>;

TEST(ImBufThresholdTest, BoundsAreInclusiveInEverySense) {
  struct Case {
    bool withHi;
    bool invert;
    Bytes marks;  // of the digits 9, 10, 11, 20, 21
  };
  // Without an upper bound the plain form marks digits <= 10 and the inverted form digits >= 10,
  // so 10 itself is marked in both. With bounds 10 and 20 the inverted form is the exact
  // complement: 9 and 21.
  const Case cases[] = {
      {true, false, {0, 1, 1, 1, 0}},
      {true, true, {1, 0, 0, 0, 1}},
      {false, false, {1, 1, 0, 0, 0}},
      {false, true, {0, 1, 1, 1, 1}},
  };
  TImBuf img;
  AllocWith(img, 5, 1, {9, 10, 11, 20, 21});
  const int16_t hi = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hi " << c.withHi << " invert " << c.invert);
    TValidField out;
    TRoi r = TRoi::Full();
    ImBufThreshold(&img, &out, &r, 10, c.invert, c.withHi ? &hi : nullptr);
    EXPECT_EQ(BytesOf(out), c.marks);
  }
}

TEST(ImBufThresholdTest, PixelsOutsideTheRegionAreInvalid) {
  TImBufValid img;
  // Rows longer than one block of the row loop.
  img.Alloc(19, 2, 1);
  // Each digit equals the threshold and passes, so the region alone decides the expected mask.
  const Digits digits(38, 5);
  img.SetData(digits.data());
  TValidField out;
  out.Alloc(2, 19, 1);  // resized to the image's, its block (all valid) kept
  TRoi r{2, 1, 30, 2};
  ImBufThreshold(&img, &out, &r, 5, false, nullptr);
  // Right is clipped from 30 to the width 19. Row 1 starts at index 19 and Left is 2, so the valid
  // bytes begin at index 21.
  EXPECT_EQ(r, (TRoi{2, 1, 19, 2}));
  ASSERT_EQ(out.SizeX, 19);
  ASSERT_EQ(out.SizeY, 2);
  for (int i = 0; i < out.Count; ++i) EXPECT_EQ(out.Data[i], i >= 19 + 2 ? 1 : 0) << i;
}

TEST(ImBufThresholdTest, ErrorsKeepModuleZero) {
  TImBuf img, empty;
  AllocWith(img, 2, 1, {1, 2});
  TValidField out;
  TRoi r = TRoi::Full();
  const TErr nullImage = ErrorOf([&] { ImBufThreshold(nullptr, nullptr, &r, 0, false, nullptr); });
  EXPECT_EQ(nullImage.Code, -103);
  EXPECT_EQ(nullImage.Module, 0);
  EXPECT_EQ(CodeOf([&] { ImBufThreshold(&empty, nullptr, &r, 0, false, nullptr); }), -116);  // before out
  EXPECT_EQ(CodeOf([&] { ImBufThreshold(&img, nullptr, &r, 0, false, nullptr); }), -103);
  // Left equals Right, so the region holds no pixel.
  r = TRoi{1, 0, 1, 1};
  const TErr region = ErrorOf([&] { ImBufThreshold(&img, &out, &r, 0, false, nullptr); });
  EXPECT_EQ(region.Code, -118);
  EXPECT_EQ(region.Module, 0);
}

TEST(ImBufSetValueTest, FlagSelectsTheInvalidOrTheValidPixels) {
  TImBufValid img;
  AllocWith(img, 3, 2, {1, 2, 3,
                        4, 5, 6});
  FillMask(img.Valid, 3, 2, {1, 0, 1,
                             0, 1, 2});  // 2 is valid, but not "1"
  TRoi r{0, 0, 2, 2};
  // True selects the pixels whose mask byte is 0. Of those, (1, 0) and (0, 1) lie in the region,
  // which are indices 1 and 3.
  ImBufSetValue(&img, nullptr, &r, &img.Valid, -32000, true);
  EXPECT_EQ(DigitsOf(img), (Digits{1, -32000, 3,
                                   -32000, 5, 6}));
  r = TRoi::Full();
  ImBufSetValue(&img, nullptr, &r, &img.Valid, 0, false);
  EXPECT_EQ(DigitsOf(img), (Digits{0, -32000, 0,
                                   -32000, 0, 0}));
  TValidField empty;  // no bytes: every region pixel
  r = TRoi{1, 1, 3, 2};
  ImBufSetValue(&img, &img, &r, &empty, 8, true);
  EXPECT_EQ(DigitsOf(img), (Digits{0, -32000, 0,
                                   -32000, 8, 8}));
}

TEST(ImBufSetValueTest, SeparateDestinationIsAWholeCopyWithTheValues) {
  TImBufValid src;
  // Rows longer than one block of the row loop, with the region ending in the tail.
  FillRamp(src, 20, 2, 0);
  const Digits digits = DigitsOf(src);
  src.ScaleX = 0.25;
  ChangeSpy<TImBufValid> dst;
  TRoi r{1, 1, 19, 2};
  ImBufSetValue(&src, &dst, &r, nullptr, -1, false);
  Digits expected = digits;
  // Row 1 starts at index 20, and Right is exclusive, so column 19 keeps its digit.
  for (int x = 1; x < 19; ++x) expected[20 + x] = -1;
  EXPECT_EQ(DigitsOf(dst), expected);
  EXPECT_EQ(dst.ScaleX, 0.25);
  EXPECT_FALSE(dst.MinMaxValid);
  EXPECT_EQ(dst.calls.back(), 0x80u);
  EXPECT_EQ(DigitsOf(src), digits);
}

TEST(ImBufSetValueTest, MaskOfAnotherSizeFailsInTheFrame) {
  TImBufValid img;
  AllocWith(img, 2, 1, {1, 2});
  TValidField mask;
  mask.Alloc(1, 1, 0);
  TRoi r = TRoi::Full();
  const TErr err = ErrorOf([&] { ImBufSetValue(&img, nullptr, &r, &mask, 0, true); });
  EXPECT_EQ(err.Code, -117);
  EXPECT_EQ(err.Module, 9);
  // The size check has to come before the first write, or a refused call would leave the image
  // half changed.
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2}));
  EXPECT_EQ(CodeOf([&] { ImBufSetValue(nullptr, &img, &r, nullptr, 0, true); }), -103);
}

}  // namespace
