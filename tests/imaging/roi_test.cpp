// Regions of interest against an image (TImBuf) and against a mask (TValidField).
// Regions come from hosts, so the tables include the int32 extremes.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "image_fixtures.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

namespace {

using Bytes = std::vector<uint8_t>;

class RoiTest : public ::testing::Test {
 protected:
  void SetUp() override { img.Alloc(640, 480, 1); }
  TImBuf img;
};

TEST_F(RoiTest, NormRectReplacesMinusOneByTheFullExtentOnly) {
  struct Case {
    TRoi in, out;
  };
  const Case cases[] = {
      {TRoi::Full(), {0, 0, 640, 480}},
      {{-1, 5, 100, -1}, {0, 5, 100, 480}},
      {{-2, -3, 700, INT_MIN}, {-2, -3, 700, INT_MIN}},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases) {
    TRoi r = c.in;
    img.NormRect(&r);
    EXPECT_EQ(r, c.out) << "from " << c.in;
  }
}

// ClipRect on 640 x 480: the record after the call, the error and the result.
TEST_F(RoiTest, ClipRectMovesTheRegionIntoTheImage) {
  struct Case {
    TRoi in, out;
    int32_t code;
    bool changed;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, {0, 0, 640, 480}, 0, false},
      {{639, 479, 640, 480}, {639, 479, 640, 480}, 0, false},  // the last pixel alone
      {{-5, 10, 700, 20}, {0, 10, 640, 20}, 0, true},
      {{600, 470, 700, 500}, {600, 470, 640, 480}, 0, true},   // partly outside
      {{700, 0, 800, 10}, {639, 0, 640, 10}, 0, true},         // right of the image: last column
      {{0, 500, 10, 600}, {0, 479, 10, 480}, 0, true},         // below: last row
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 640, 480}, 0, true},
      {{10, 10, 10, 20}, {10, 10, 10, 20}, -118, false},
      {{10, 10, 5, 20}, {10, 10, 10, 20}, -118, false},        // inverted: Right raised to Left
      {{10, 20, 30, 10}, {10, 20, 30, 20}, -118, false},
      {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {639, 479, 639, 479}, -118, false},
      {{0, 0, 0, 10}, {0, 0, 0, 10}, -120, false},             // Right <= 0 survives clipping
      {{-10, 0, -3, 10}, {0, 0, 0, 10}, -120, false},          // left of the image
      {{0, -9, 10, -2}, {0, 0, 10, 0}, -120, false},           // above
      {TRoi::Full(), {0, 0, 0, 0}, -120, false},               // -1 needs NormRect first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clipping " << c.in);
    TRoi r = c.in;
    bool changed = false;
    EXPECT_EQ(CodeOf([&] { changed = img.ClipRect(&r); }), c.code);
    EXPECT_EQ(r, c.out);
    EXPECT_EQ(changed, c.changed);  // stays false when the call fails
  }
}

// CheckRect and CheckRoi judge the record as it stands, without clipping.
TEST_F(RoiTest, CheckRectAndCheckRoiTellInvertedOutsideAndEmpty) {
  struct Case {
    TRoi r;
    int32_t rectCode, roiCode;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, 0, 0},
      {{-5, -5, 700, 700}, 0, 0},  // partly outside passes: only clipping makes it safe
      {{10, 10, 10, 20}, 0, -118},
      {{10, 10, 20, 10}, 0, -118},
      {{5, 0, 4, 10}, -119, -119},
      {{0, 5, 10, 4}, -119, -119},
      {{700, 0, 650, 10}, -119, -119},  // inverted is told before outside
      {{0, 0, 0, 10}, -120, -120},
      {{0, 0, 10, 0}, -120, -120},
      {{640, 0, 700, 10}, -120, -120},
      {{0, 480, 10, 500}, -120, -120},
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, -120, -120},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, -120, -120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { img.CheckRect(&c.r); }), c.rectCode) << c.r;
    EXPECT_EQ(CodeOf([&] { img.CheckRoi(&c.r); }), c.roiCode) << c.r;
  }
}

TEST_F(RoiTest, EveryOperationNeedsDigitsAndARegion) {
  TImBuf empty;
  TRoi r = TRoi::Full();
  EXPECT_EQ(CodeOf([&] { empty.NormRect(&r); }), -116);
  EXPECT_EQ(CodeOf([&] { empty.ClipRect(&r); }), -116);
  EXPECT_EQ(CodeOf([&] { empty.CheckRect(&r); }), -116);
  EXPECT_EQ(CodeOf([&] { empty.CheckRoi(&r); }), -116);
  EXPECT_EQ(r, TRoi::Full());
  EXPECT_EQ(CodeOf([&] { img.NormRect(nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { img.ClipRect(nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { img.CheckRect(nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { img.CheckRoi(nullptr); }), -103);
}

TEST(TRoiTest, ExtentsDoNotWrap) {
  const TRoi widest{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_EQ(widest.Width(), int64_t{UINT32_MAX});
  EXPECT_EQ(widest.Height(), int64_t{UINT32_MAX});
  EXPECT_EQ((TRoi{3, 4, 8, 6}.Width()), 5);
  EXPECT_EQ((TRoi{3, 4, 8, 6}.Height()), 2);
}

// A mask's own check: within the mask as it stands, no -1, no clipping.
TEST(ValidFieldRoiTest, CheckRectAcceptsOnlyRegionsWithinTheMask) {
  TValidField mask;
  mask.Alloc(4, 3, 1);
  struct Case {
    TRoi r;
    int32_t code;
  };
  const Case cases[] = {
      {{0, 0, 4, 3}, 0},  // the whole mask: Right = SizeX, Bottom = SizeY
      {{1, 1, 3, 2}, 0},
      {{4, 3, 4, 3}, 0},  // empty regions pass
      {{0, 0, 0, 0}, 0},
      {{0, 0, 5, 3}, -119},
      {{0, 0, 4, 4}, -119},
      {{-1, 0, 4, 3}, -119},
      {{0, -1, 4, 3}, -119},
      {TRoi::Full(), -119},
      {{2, 0, 1, 3}, -119},
      {{0, 2, 4, 1}, -119},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, -119},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, -119},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf([&] { mask.CheckRect(&c.r); }), c.code) << c.r;
  EXPECT_EQ(CodeOf([&] { mask.CheckRect(nullptr); }), -103);
}

TEST(ValidFieldRoiTest, ClearRectAndClearOutsideSplitTheMaskAtTheRegion) {
  struct Case {
    TRoi r;
    Bytes inside, outside;  // the 4 x 3 mask after ClearRect, after ClearOutside
  };
  const Case cases[] = {
      {{1, 1, 3, 2},
       {1, 1, 1, 1,
        1, 0, 0, 1,
        1, 1, 1, 1},
       {0, 0, 0, 0,
        0, 1, 1, 0,
        0, 0, 0, 0}},
      {{0, 0, 4, 3}, Bytes(12, 0), Bytes(12, 1)},
      {{2, 0, 2, 3}, Bytes(12, 1), Bytes(12, 0)},  // empty
      {{3, 2, 4, 3},
       {1, 1, 1, 1,
        1, 1, 1, 1,
        1, 1, 1, 0},
       {0, 0, 0, 0,
        0, 0, 0, 0,
        0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r);
    TValidField mask;
    mask.Alloc(4, 3, 1);
    mask.ClearRect(&c.r);
    EXPECT_EQ(BytesOf(mask), c.inside);
    mask.Alloc(4, 3, 1);
    mask.ClearOutside(&c.r);
    EXPECT_EQ(BytesOf(mask), c.outside);
  }
}

TEST(ValidFieldRoiTest, ClearingRefusesMissingBytesAndForeignRegions) {
  TValidField mask;
  const TRoi none{0, 0, 0, 0};
  EXPECT_EQ(CodeOf([&] { mask.ClearRect(&none); }), -116);
  EXPECT_EQ(CodeOf([&] { mask.ClearOutside(&none); }), -116);
  mask.Alloc(4, 3, 1);
  const TRoi tooWide{0, 0, 5, 3};
  EXPECT_EQ(CodeOf([&] { mask.ClearRect(&tooWide); }), -119);
  EXPECT_EQ(CodeOf([&] { mask.ClearOutside(&tooWide); }), -119);
  EXPECT_EQ(BytesOf(mask), Bytes(12, 1));
}

}  // namespace
