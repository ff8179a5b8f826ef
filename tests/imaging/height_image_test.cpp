/*
 * Checks a 16-bit height image: its memory, its mapping between pixels, world coordinates and
 * heights, and the operations that rearrange its digits. Alloc restores default properties, so
 * scales and offsets are assigned after it, and UpdateOrigin or SetCentered then brings the origin
 * in line. A world coordinate is pixel times scale, plus the offset if asked for, minus the
 * origin. Extremes are cached behind MinMaxValid, and ChangeSpy collects the change reports.
 * Failures are compared by code: -100 for values out of range, -103 for null pointers, -116 for an
 * empty image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "image_fixtures.h"
#include "imaging/height_image.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Leaves out KeepBuffer and KeepCapacity, because Reset brings the other fields back to this state
// while the retained block survives. Tests about memory compare those two themselves.
void ExpectDefaults(const TImBuf& img) {
  EXPECT_EQ(img.Data, nullptr);
  EXPECT_EQ(img.Kind, 0);
  EXPECT_EQ(img.SizeX, 0);
  EXPECT_EQ(img.SizeY, 0);
  EXPECT_EQ(img.Count, 0);
  EXPECT_EQ(img.Origin, TdPoint2D(0, 0));
  EXPECT_TRUE(img.Centered);
  EXPECT_TRUE(img.KeepMemory);
  EXPECT_EQ(img.OffsetX, 0);
  EXPECT_EQ(img.OffsetY, 0);
  EXPECT_EQ(img.OffsetZ, 0);
  EXPECT_EQ(img.ScaleX, 1);
  EXPECT_EQ(img.ScaleY, 1);
  EXPECT_EQ(img.ScaleZ, 1);
  EXPECT_EQ(img.ExtraX, 0.0001);
  EXPECT_EQ(img.ExtraY, 0.0001);
  EXPECT_EQ(img.ExtraZ, 0.0001);
  EXPECT_EQ(img.MinDigit, 0);
  EXPECT_EQ(img.MaxDigit, 0);
  EXPECT_TRUE(img.MinMaxValid);
}

TEST(TImBufTest, NewImageIsEmpty) {
  const TImBuf img;
  ExpectDefaults(img);
  EXPECT_EQ(img.KeepBuffer, nullptr);
  EXPECT_EQ(img.KeepCapacity, 0);
}

TEST(TImBufTest, ResetRestoresDefaultsAndKeepsTheRetainedBlock) {
  TImBuf img;
  img.Alloc(4, 3, 1);
  img.ScaleX = 0.5;
  img.OffsetZ = 7;
  img.Centered = false;
  int16_t* const kept = img.KeepBuffer;
  img.Reset();
  ExpectDefaults(img);
  EXPECT_EQ(img.KeepBuffer, kept);
  EXPECT_EQ(img.KeepCapacity, 12);
}

TEST(TImBufTest, AllocChecksSidesAndKind) {
  struct Case {
    int sizeX, sizeY, kind;
    int32_t code;
  };
  // Sides run from 1 to 32767 and the kind must not be negative. The 2 x 2 image allocated ahead
  // of each case shows that a refusal also discards the old content.
  const Case cases[] = {
      {32767, 1, 0, 0}, {1, 32767, 1, 0}, {32768, 1, 0, -100}, {1, 32768, 0, -100},
      {0, 5, 0, -100},  {5, 0, 0, -100},  {5, 5, -1, -100},    {-3, 5, 0, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeX << " x " << c.sizeY << " kind " << c.kind);
    TImBuf img;
    img.Alloc(2, 2, 1);
    EXPECT_EQ(CodeOf([&] { img.Alloc(c.sizeX, c.sizeY, c.kind); }), c.code);
    if (c.code == 0) {
      EXPECT_NE(img.Data, nullptr);
      EXPECT_EQ(img.Count, c.sizeX * c.sizeY);
      EXPECT_EQ(img.Kind, c.kind);
      EXPECT_FALSE(img.MinMaxValid);
    } else {
      ExpectDefaults(img);  // a failed Alloc leaves the image empty
    }
  }
}

TEST(TImBufTest, AllocReturnsPropertiesToDefaults) {
  TImBuf img;
  img.Alloc(3, 3, 0);
  img.ScaleX = 0.25;
  img.OffsetY = 4;
  img.Alloc(3, 3, 0);
  EXPECT_EQ(img.ScaleX, 1.0);
  EXPECT_EQ(img.OffsetY, 0.0);
  // A centered origin lies at half the span between the first and last pixel: (3 - 1) * 1 / 2 = 1.
  EXPECT_EQ(img.Origin, TdPoint2D(1, 1));
}

TEST(TImBufTest, KeptBlockGrowsOnlyToTheExactLargerCount) {
  TImBuf img;
  img.Alloc(100, 100, 1);
  int16_t* const first = img.KeepBuffer;
  EXPECT_EQ(img.Data, first);
  EXPECT_EQ(img.KeepCapacity, 10000);

  img.Alloc(50, 40, 1);  // smaller: nothing allocated
  EXPECT_EQ(img.Data, first);
  EXPECT_EQ(img.KeepCapacity, 10000);
  EXPECT_EQ(img.Count, 2000);

  // Growth may move the block, so Data is compared with the current KeepBuffer and not with first.
  // The capacity becomes 200 * 101 = 20200, with nothing added in reserve.
  img.Alloc(200, 101, 1);
  EXPECT_EQ(img.Data, img.KeepBuffer);
  EXPECT_EQ(img.KeepCapacity, 20200);
}

TEST(TImBufTest, ImageWithoutKeptBlockOwnsItsDigits) {
  TImBuf img;
  img.KeepMemory = false;
  AllocWith(img, 2, 2, {1, 2, 3, 4});
  EXPECT_EQ(img.KeepBuffer, nullptr);
  EXPECT_EQ(DigitsOf(img), (std::vector<int16_t>{1, 2, 3, 4}));
  img.Alloc(3, 1, 0);  // releases the old block (checked by the sanitizer build)
  EXPECT_NE(img.Data, nullptr);
}

// The 101 x 51 image with pitches 0.5 and 2 used by the conversion tests.
class CenteredImage : public testing::Test {
 protected:
  void SetUp() override {
    img.Alloc(101, 51, 1);
    img.ScaleX = 0.5;
    img.ScaleY = 2;
    // Has to follow the scale changes, since the origin depends on them: (101 - 1) * 0.5 / 2 = 25
    // and (51 - 1) * 2 / 2 = 50.
    img.UpdateOrigin();
  }
  TImBuf img;
};

TEST_F(CenteredImage, OriginLiesInTheCenter) {
  EXPECT_EQ(img.Origin, TdPoint2D(25, 50));
  EXPECT_EQ(img.GetOrigin(), TdPoint2D(25, 50));

  TdPoint2D world;
  img.PixelToCoordI(TiPoint2D(0, 0), false, &world);
  EXPECT_EQ(world, TdPoint2D(-25, -50));

  TdPoint2D pixel;
  // The inverse adds the origin and divides by the scale: (0 + 25) / 0.5 = 50 and (0 + 50) / 2 =
  // 25.
  EXPECT_TRUE(img.CoordToPixel(TdPoint2D(0, 0), false, &pixel, true));
  EXPECT_EQ(pixel, TdPoint2D(50, 25));
}

TEST_F(CenteredImage, OffsetsApplyOnlyWhenAsked) {
  img.OffsetX = 10;
  img.OffsetY = -4;
  TdPoint2D world;
  img.PixelToCoord(TdPoint2D(2.5, 1), true, &world);
  EXPECT_EQ(world, TdPoint2D(2.5 * 0.5 + 10 - 25, 2 - 4 - 50));
  img.PixelToCoord(TdPoint2D(2.5, 1), false, &world);
  EXPECT_EQ(world, TdPoint2D(2.5 * 0.5 - 25, 2 - 50));

  TdPoint2D pixel;
  EXPECT_TRUE(img.CoordToPixel(TdPoint2D(10, -4), true, &pixel, true));
  EXPECT_EQ(pixel, TdPoint2D(50, 25));
}

TEST(TImBufTest, SetCenteredMovesTheOriginAndReportsAChange) {
  ChangeSpy<TImBuf> spy;
  spy.Alloc(101, 51, 1);
  spy.ScaleX = 0.5;
  spy.SetCentered(false);
  EXPECT_EQ(spy.Origin, TdPoint2D(0, 0));
  // Repeats the current state and so must not report: three calls, two entries in the list.
  spy.SetCentered(false);
  spy.SetCentered(true);
  EXPECT_EQ(spy.Origin, TdPoint2D(25, 25));
  EXPECT_EQ(spy.calls, (std::vector<unsigned>{0x04, 0x04}));
}

// World x of the point whose fractional pixel column is px (row 25).
TdPoint2D WorldAtColumn(double px) { return TdPoint2D(px * 0.5 - 25, 0); }

TEST_F(CenteredImage, CoordToPixelStrictOrClamping) {
  struct Case {
    double px;
    bool strict;
    double expectX;
    bool inside;
  };
  // A column is inside from 0 up to but not including 101, so 100.5 passes although the last
  // center is at 100. Strict hands back an outside value as it is; clamping moves it to 0 or 100
  // but still returns false. NaN is not inside and clamps to 0.
  const Case cases[] = {
      {-10, true, -10, false}, {-10, false, 0, false},  {-0.25, true, -0.25, false},
      {100.5, true, 100.5, true}, {101, true, 101, false}, {101, false, 100, false},
      {37.5, false, 37.5, true}, {kNaN, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.px << (c.strict ? " strict" : " clamping"));
    TdPoint2D pixel;
    EXPECT_EQ(img.CoordToPixel(WorldAtColumn(c.px), false, &pixel, c.strict), c.inside);
    EXPECT_EQ(pixel.x, c.expectX);
    EXPECT_EQ(pixel.y, 25);
  }
  TdPoint2D pixel;
  EXPECT_FALSE(img.CoordToPixel(TdPoint2D(kNaN, 0), false, &pixel, true));
}

TEST_F(CenteredImage, CoordToPixelIRoundsThenTestsOrClamps) {
  struct Case {
    double px;
    bool strict;
    int32_t expectX;
    bool inside;
  };
  // Rounding, with halves away from zero, comes before the test, so the edges differ from the
  // fractional form: -0.25 becomes 0 and is inside, 100.5 becomes 101 and is outside.
  const Case cases[] = {
      {-10, true, -10, false},  {-10, false, 0, false},  {-0.25, true, 0, true},
      {-0.5, true, -1, false},  {-0.5, false, 0, false}, {2.5, true, 3, true},
      {100.49, true, 100, true}, {100.5, true, 101, false}, {100.5, false, 100, false},
      {kNaN, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.px << (c.strict ? " strict" : " clamping"));
    TiPoint2D pixel;
    EXPECT_EQ(img.CoordToPixelI(WorldAtColumn(c.px), false, &pixel, c.strict), c.inside);
    EXPECT_EQ(pixel.x, c.expectX);
    EXPECT_EQ(pixel.y, 25);
  }
}

TEST_F(CenteredImage, WorldRectSpansThePixelCenters) {
  const TdRect2D rect = img.GetWorldRect();
  EXPECT_EQ(rect.Min, TdPoint2D(-25, -50));
  // Measured between centers, 101 columns span 100 * 0.5 = 50, not 50.5.
  EXPECT_EQ(rect.Max, TdPoint2D(25, 50));

  img.ScaleX = -0.5;  // corners are reordered
  img.SetCentered(false);
  const TdRect2D mirrored = img.GetWorldRect();
  EXPECT_EQ(mirrored.Min, TdPoint2D(-50, 0));
  EXPECT_EQ(mirrored.Max, TdPoint2D(0, 100));

  EXPECT_EQ(TImBuf().GetWorldRect().Max, TdPoint2D(0, 0));
}

TEST(TImBufTest, ZToDigitRoundsHalfAwayAndSaturates) {
  struct Case {
    double z;
    int16_t digit;
    bool fits;
  };
  // The range test follows the rounding: 32767.4 becomes 32767 and fits, while 32767.5 becomes
  // 32768, is cut to 32767 and returns false. NaN gives the lowest digit and false.
  const Case cases[] = {
      {2.5, 3, true},          {-2.5, -3, true},          {2.49, 2, true},       {-0.5, -1, true},
      {32767.4, 32767, true},  {32767.5, 32767, false},   {40000, 32767, false}, {-32768.4, -32768, true},
      {-32768.5, -32768, false}, {-40000, -32768, false}, {kInf, 32767, false},  {-kInf, -32768, false},
      {kNaN, -32768, false},
  };
  TImBuf img;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    int16_t digit = 99;
    EXPECT_EQ(img.ZToDigit(c.z, 0, &digit), c.fits);
    EXPECT_EQ(digit, c.digit);
  }
}

TEST(TImBufTest, HeightModesScaleAndOffset) {
  // Mode 0 takes the digit as the height, mode 1 multiplies by ScaleZ and mode 2 also adds
  // OffsetZ: -7 * 0.5 + 10 = 6.5. ZToDigit goes back the same way: (11.25 - 10) / 0.5 = 2.5,
  // rounded to 3.
  TImBuf img;
  img.ScaleZ = 0.5;
  img.OffsetZ = 10;
  double z = 0;
  img.DigitToZ(-7, 0, &z);
  EXPECT_EQ(z, -7);
  img.DigitToZ(-7, 1, &z);
  EXPECT_EQ(z, -3.5);
  img.DigitToZ(-7, 2, &z);
  EXPECT_EQ(z, 6.5);

  int16_t digit = 0;
  EXPECT_TRUE(img.ZToDigit(1.25, 1, &digit));  // 2.5 digits
  EXPECT_EQ(digit, 3);
  EXPECT_TRUE(img.ZToDigit(11.25, 2, &digit));
  EXPECT_EQ(digit, 3);

  for (int mode : {3, -1, 1000}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(CodeOf([&] { img.DigitToZ(1, mode, &z); }), -100);
    EXPECT_EQ(CodeOf([&] { img.ZToDigit(1, mode, &digit); }), -100);
  }
}

TEST(TImBufTest, MinMaxCacheAndMinAboveMin) {
  TImBuf img;
  EXPECT_EQ(img.GetMinAboveMin(), -32768);

  AllocWith(img, 2, 2, {-32768, 7, -32768, 5});
  EXPECT_FALSE(img.MinMaxValid);
  // The call refreshes the stale cache itself, then finds the smallest digit above the minimum,
  // here 5. When the digits are equal there is none and the answer is 32767; an empty image gives
  // -32768.
  EXPECT_EQ(img.GetMinAboveMin(), 5);
  EXPECT_TRUE(img.MinMaxValid);
  EXPECT_EQ(img.MinDigit, -32768);
  EXPECT_EQ(img.MaxDigit, 7);

  AllocWith(img, 3, 1, {4, 4, 4});
  EXPECT_EQ(img.GetMinAboveMin(), 32767);

  AllocWith(img, 3, 1, {9, -2, 30});
  img.UpdateMinMax();
  EXPECT_EQ(img.MinDigit, -2);
  EXPECT_EQ(img.MaxDigit, 30);
}

TEST(TImBufTest, MirrorsReverseRowsOrColumns) {
  ChangeSpy<TImBuf> img;
  AllocWith(img, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // MirrorX reverses the pixels inside a row, MirrorY the order of the rows. With three rows the
  // middle one keeps its place; the 2 x 2 image below covers an even count.
  img.MirrorX();
  EXPECT_EQ(DigitsOf(img), (std::vector<int16_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  img.MirrorY();
  EXPECT_EQ(DigitsOf(img), (std::vector<int16_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(img.calls, (std::vector<unsigned>{0x80, 0x80, 0x80}));  // SetData, MirrorX, MirrorY

  AllocWith(img, 2, 2, {1, 2, 3, 4});
  img.MirrorY();
  EXPECT_EQ(DigitsOf(img), (std::vector<int16_t>{3, 4, 1, 2}));
}

TEST(TImBufTest, TransposeTurnsColumnsIntoRowsAndSwapsAxes) {
  ChangeSpy<TImBuf> img;
  AllocWith(img, 3, 2, {1, 2, 3, 4, 5, 6});  // rows (a b c), (d e f)
  img.ScaleX = 0.5;
  img.OffsetY = 8;
  img.ExtraX = 3;
  img.UpdateMinMax();
  img.calls.clear();

  // Pixel (x, y) moves to (y, x), and scale, offset and extra change axes with it. The origin is
  // derived again: (2 - 1) * 1 / 2 and (3 - 1) * 0.5 / 2 are both 0.5. Digits only change places,
  // so the cached extremes stay valid.
  img.Transpose();
  EXPECT_EQ(img.SizeX, 2);
  EXPECT_EQ(img.SizeY, 3);
  EXPECT_EQ(DigitsOf(img), (std::vector<int16_t>{1, 4, 2, 5, 3, 6}));  // (a d), (b e), (c f)
  EXPECT_EQ(img.ScaleX, 1);
  EXPECT_EQ(img.ScaleY, 0.5);
  EXPECT_EQ(img.OffsetX, 8);
  EXPECT_EQ(img.OffsetY, 0);
  EXPECT_EQ(img.ExtraY, 3);
  EXPECT_EQ(img.ExtraX, 0.0001);
  EXPECT_EQ(img.Origin, TdPoint2D(0.5, 0.5));
  EXPECT_TRUE(img.MinMaxValid);
  EXPECT_EQ(img.calls, (std::vector<unsigned>{0xFF}));
}

TEST(TImBufTest, DigitTransfersCheckTheirArguments) {
  ChangeSpy<TImBuf> img;
  int16_t buffer[4] = {};
  EXPECT_EQ(CodeOf([&] { img.CheckData(); }), -116);
  EXPECT_EQ(CodeOf([&] { img.SetData(buffer); }), -116);
  EXPECT_EQ(CodeOf([&] { img.GetData(buffer); }), -116);
  EXPECT_EQ(CodeOf([&] { img.MirrorX(); }), -116);
  EXPECT_EQ(CodeOf([&] { img.MirrorY(); }), -116);
  EXPECT_EQ(CodeOf([&] { img.Transpose(); }), -116);

  img.Alloc(2, 2, 0);
  EXPECT_EQ(CodeOf([&] { img.SetData(nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { img.GetData(nullptr); }), -103);
  const int16_t digits[4] = {5, -6, 7, -8};
  img.SetData(digits);
  img.GetData(buffer);
  EXPECT_EQ(std::vector<int16_t>(buffer, buffer + 4), (std::vector<int16_t>{5, -6, 7, -8}));
  // One report in total: the refused calls, Alloc and GetData add none.
  EXPECT_EQ(img.calls, (std::vector<unsigned>{0x80}));
}

}  // namespace
