/*
 * Tests the validity mask, a block of one byte per pixel with its sizes and count, through
 * allocation, copying, size checks, reading and combining. Most tests first provoke the error of a
 * mask without bytes, then fill masks and compare them byte by byte. The error codes keep the
 * causes apart: -103 for a null argument, -116 for missing data, -117 for differing sizes, -101
 * for a point outside and -100 for bad sides.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "image_fixtures.h"
#include "imaging/height_image.h"
#include "imaging/valid_field.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TValidFieldTest, AllocFillsByInit) {
  TValidField mask;
  // A positive init is a flag and not the byte to store: 5 fills the mask with 1.
  mask.Alloc(3, 2, 5);
  EXPECT_EQ(mask.SizeX, 3);
  EXPECT_EQ(mask.SizeY, 2);
  EXPECT_EQ(mask.Count, 6);
  EXPECT_EQ(BytesOf(mask), Bytes(6, 1));
  mask.Alloc(3, 2, 0);
  EXPECT_EQ(BytesOf(mask), Bytes(6, 0));
}

TEST(TValidFieldTest, AllocWithNegativeInitKeepsBlockAndBytesOfTheSameCount) {
  TValidField mask;
  FillMask(mask, 3, 2, {1, 0, 1, 1, 0, 0});
  const uint8_t* const block = mask.Data;
  mask.Alloc(3, 2, -1);
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0, 1, 1, 0, 0}));
  // The bytes stay in linear order and are not rearranged, so they belong to other pixels
  // afterwards: index 3 was (0, 1) in 3 x 2 and is (1, 1) in 2 x 3.
  mask.Alloc(2, 3, -1);  // same count, other shape
  EXPECT_EQ(mask.Data, block);
  EXPECT_EQ(mask.SizeX, 2);
  EXPECT_EQ(mask.SizeY, 3);
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0, 1, 1, 0, 0}));
  mask.Alloc(4, 2, 1);
  EXPECT_EQ(BytesOf(mask), Bytes(8, 1));
}

TEST(TValidFieldTest, AllocRefusesSidesBelowOneAndCountsBeyondInt32) {
  // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a check made on the wrapped product
  // would not see the overflow.
  const std::pair<int, int> sizes[] = {{0, 2}, {2, 0}, {-1, 5}, {65536, 65536}};
  for (const auto& [sizeX, sizeY] : sizes) {
    SCOPED_TRACE(testing::Message() << sizeX << " x " << sizeY);
    TValidField mask;
    EXPECT_EQ(CodeOf([&] { mask.Alloc(sizeX, sizeY, 0); }), -100);
    EXPECT_EQ(mask.Data, nullptr);
  }
}

TEST(TValidFieldTest, AllocLikeTakesTheImageSize) {
  TValidField mask;
  TImBuf img;
  EXPECT_EQ(CodeOf([&] { mask.AllocLike(nullptr, 1); }), -103);
  EXPECT_EQ(CodeOf([&] { mask.AllocLike(&img, 1); }), -116);
  img.Alloc(4, 3, 1);
  mask.AllocLike(&img, 1);
  EXPECT_EQ(mask.SizeX, 4);
  EXPECT_EQ(mask.SizeY, 3);
  EXPECT_EQ(BytesOf(mask), Bytes(12, 1));
}

TEST(TValidFieldTest, FreeEmptiesTheMask) {
  TValidField mask;
  mask.Alloc(2, 2, 1);
  mask.Free();
  EXPECT_EQ(mask.Data, nullptr);
  EXPECT_EQ(mask.SizeX, 0);
  EXPECT_EQ(mask.SizeY, 0);
  EXPECT_EQ(mask.Count, 0);
  EXPECT_EQ(CodeOf([&] { mask.CheckData(); }), -116);
}

TEST(TValidFieldTest, AssignCopiesSizesAndBytes) {
  TValidField src, mask;
  EXPECT_EQ(CodeOf([&] { mask.Assign(&src); }), -116);
  EXPECT_EQ(CodeOf([&] { mask.Assign(nullptr); }), -103);
  FillMask(src, 2, 3, {1, 0, 0, 1, 1, 1});
  // The target starts larger and filled with 0, so both its sizes and its bytes have to be
  // replaced.
  mask.Alloc(5, 5, 0);
  mask.Assign(&src);
  EXPECT_EQ(mask.SizeX, 2);
  EXPECT_EQ(mask.SizeY, 3);
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0, 0, 1, 1, 1}));
  EXPECT_NE(mask.Data, src.Data);
}

TEST(TValidFieldTest, AssignToItselfKeepsTheMask) {
  TValidField mask;
  FillMask(mask, 2, 2, {1, 0, 0, 1});
  // Releasing the target's block before copying would destroy the source here, since they are the
  // same object.
  mask.Assign(&mask);
  EXPECT_EQ(mask.SizeX, 2);
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0, 0, 1}));
}

TEST(TValidFieldTest, SizeChecks) {
  TImBuf img;
  img.Alloc(3, 2, 1);
  TValidField mask, same, other;
  EXPECT_EQ(CodeOf([&] { mask.CheckSize(&img); }), -116);
  EXPECT_EQ(CodeOf([&] { mask.CheckSameSize(&same); }), -116);
  mask.Alloc(3, 2, 1);
  same.Alloc(3, 2, 0);
  // Both shapes hold 6 bytes, so comparing Count alone would accept this mask; the sides must
  // match.
  other.Alloc(2, 3, 0);
  EXPECT_EQ(CodeOf([&] { mask.CheckSize(nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { mask.CheckSize(&img); }), 0);
  EXPECT_EQ(CodeOf([&] { other.CheckSize(&img); }), -117);
  EXPECT_EQ(CodeOf([&] { mask.CheckSameSize(&same); }), 0);
  EXPECT_EQ(CodeOf([&] { mask.CheckSameSize(&other); }), -117);
  EXPECT_EQ(CodeOf([&] { mask.CheckSameSize(nullptr); }), -103);
}

TEST(TValidFieldTest, GetValueReadsInsideOnly) {
  TValidField mask;
  EXPECT_EQ(CodeOf([&] { mask.GetValue(TiPoint2D(0, 0)); }), -116);
  FillMask(mask, 3, 2, {0, 1, 0, 1, 0, 1});
  EXPECT_EQ(mask.GetValue(TiPoint2D(1, 0)), 1);
  EXPECT_EQ(mask.GetValue(TiPoint2D(2, 1)), 1);
  EXPECT_EQ(mask.GetValue(TiPoint2D(1, 1)), 0);
  // Each point is just past one edge. (3, 0) would still give the linear index 3, inside the
  // block, so x and y need checks of their own.
  for (const TiPoint2D& p : {TiPoint2D(-1, 0), TiPoint2D(3, 0), TiPoint2D(0, -1), TiPoint2D(0, 2)}) {
    EXPECT_EQ(CodeOf([&] { mask.GetValue(p); }), -101) << p.x << ", " << p.y;
  }
}

TEST(TValidFieldTest, AndKeepsPixelsValidInBoth) {
  TValidField mask, other;
  EXPECT_EQ(CodeOf([&] { mask.And(&other); }), -116);
  // The last pixel pairs 2 with 1. A bitwise AND would give 0 and lose a valid pixel; instead the
  // mask keeps its own byte.
  FillMask(mask, 2, 2, {1, 1, 0, 2});
  FillMask(other, 2, 2, {1, 0, 1, 1});
  mask.And(&other);
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0, 0, 2}));  // any non-zero byte counts as valid
  other.Alloc(4, 1, 1);
  EXPECT_EQ(CodeOf([&] { mask.And(&other); }), -117);
}

}  // namespace
