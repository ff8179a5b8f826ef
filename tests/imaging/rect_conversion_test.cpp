// World rectangles <-> regions on a 10 x 8 image with pixel pitch 0.5 x 0.25, so
// pixel (x, y) has its centre at world (0.5 x, 0.25 y) when the image is not centred.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "image_fixtures.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"

namespace {

class RectConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    img.Alloc(10, 8, 1);
    img.ScaleX = 0.5;
    img.ScaleY = 0.25;
    img.OffsetX = 100;
    img.OffsetY = -50;
    img.SetCentered(false);
  }

  TRoi PixelRect(const TdRect2D& world) const {
    TRoi out{-7, -7, -7, -7};
    img.CoordRectToPixelRect(world, &out);
    return out;
  }

  TImBufValid img;
};

constexpr double kHuge = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(RectConversionTest, WorldRectangleCoversTheNearestPixels) {
  struct Case {
    TdRect2D world;
    TRoi region;
  };
  const Case cases[] = {
      {{1.5, 0, 3.5, 1}, {3, 0, 8, 5}},          // centres of pixels 3 ... 7 and rows 0 ... 4
      {{3.7, 1.1, 1.3, 0.05}, {3, 0, 8, 5}},     // corners unordered and between centres
      {{0, 0, 4.5, 1.75}, {0, 0, 10, 8}},        // the whole image
      {{-5, -5, 3.7, 100}, {0, 0, 8, 8}},        // partly outside: clipped
      {{4.5, 0, 4.76, 0}, {9, 0, 10, 1}},        // a corner rounding onto pixel 10
      {{-kHuge, -kHuge, kHuge, kHuge}, {0, 0, 10, 8}},  // saturated pixels
      {{-kInf, -kInf, kInf, kInf}, {0, 0, 10, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << c.region);
    EXPECT_EQ(PixelRect(c.world), c.region);
    img.UseOffsetXY = true;
    const TdRect2D shifted(c.world.Min.x + 100, c.world.Min.y - 50, c.world.Max.x + 100, c.world.Max.y - 50);
    EXPECT_EQ(PixelRect(shifted), c.region);
    img.UseOffsetXY = false;
  }
}

TEST_F(RectConversionTest, RectangleOutsideTheImageFails) {
  const TdRect2D outside[] = {
      {-5, 0, -2, 1},       // left
      {0, -3, 1, -1},       // above
      {10, 0, 12, 1},       // right
      {0, 5, 1, 6},         // below
      {101.5, 0, 103.5, 1}, // inside only when the offsets are used
  };
  for (const TdRect2D& world : outside) {
    TRoi out;
    EXPECT_EQ(CodeOf([&] { img.CoordRectToPixelRect(world, &out); }), -120)
        << world.Min.x << ", " << world.Min.y << " .. " << world.Max.x << ", " << world.Max.y;
  }
}

TEST_F(RectConversionTest, PixelToWorldFailuresLeaveTheRegionZeroed) {
  TImBufValid empty;
  TRoi out{1, 2, 3, 4};
  EXPECT_EQ(CodeOf([&] { empty.CoordRectToPixelRect(TdRect2D(0, 0, 1, 1), &out); }), -116);
  EXPECT_EQ(out, (TRoi{0, 0, 0, 0}));
  EXPECT_EQ(CodeOf([&] { img.CoordRectToPixelRect(TdRect2D(0, 0, 1, 1), nullptr); }), -103);
}

TEST_F(RectConversionTest, RegionBecomesTheRectangleOfItsFirstAndLastPixelCenter) {
  struct Case {
    TRoi in, used;
    TdRect2D world;
    bool changed;
  };
  const Case cases[] = {
      {TRoi::Full(), {0, 0, 10, 8}, {0, 0, 4.5, 1.75}, false},
      {{-1, -1, 4, -1}, {0, 0, 4, 8}, {0, 0, 1.5, 1.75}, false},  // normalising is no change
      {{2, 1, 20, 3}, {2, 1, 10, 3}, {1, 0.25, 4.5, 0.5}, true},
      {{3, 2, 4, 3}, {3, 2, 4, 3}, {1.5, 0.5, 1.5, 0.5}, false},   // one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.in);
    for (const bool withOffset : {false, true}) {
      img.UseOffsetXY = withOffset;
      const double dx = withOffset ? 100 : 0, dy = withOffset ? -50 : 0;
      TRoi r = c.in;
      TdRect2D world;
      EXPECT_EQ(img.PixelRectToCoordRect(&r, &world), c.changed);
      EXPECT_EQ(r, c.used);
      EXPECT_EQ(world.Min, TdPoint2D(c.world.Min.x + dx, c.world.Min.y + dy));
      EXPECT_EQ(world.Max, TdPoint2D(c.world.Max.x + dx, c.world.Max.y + dy));
    }
  }
}

TEST_F(RectConversionTest, RegionToWorldFailsOnRegionsThatCoverNoPixel) {
  TdRect2D world(1, 2, 3, 4);
  TRoi r{0, 0, 0, 5};
  EXPECT_EQ(CodeOf([&] { img.PixelRectToCoordRect(&r, &world); }), -120);
  EXPECT_EQ(world.Min, TdPoint2D(0, 0));
  EXPECT_EQ(world.Max, TdPoint2D(0, 0));
  r = TRoi{4, 4, 4, 6};
  EXPECT_EQ(CodeOf([&] { img.PixelRectToCoordRect(&r, &world); }), -118);
  EXPECT_EQ(CodeOf([&] { img.PixelRectToCoordRect(nullptr, &world); }), -103);
  EXPECT_EQ(CodeOf([&] { img.PixelRectToCoordRect(&r, nullptr); }), -103);
}

// On a centred image with offsets, a region inside the image survives the way to
// the world and back.
TEST_F(RectConversionTest, RegionsSurviveTheRoundTrip) {
  img.SetCentered(true);
  img.UseOffsetXY = true;
  const TRoi regions[] = {{0, 0, 10, 8}, {3, 0, 8, 5}, {9, 7, 10, 8}, {0, 3, 1, 4}, {2, 2, 7, 6}};
  for (TRoi r : regions) {
    const TRoi original = r;
    TdRect2D world;
    img.PixelRectToCoordRect(&r, &world);
    EXPECT_EQ(PixelRect(world), original);
  }
}

}  // namespace
