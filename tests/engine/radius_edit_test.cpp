/*
 * Exercises the editing calls on the process-wide radius table: inserting, deleting, setting and
 * looking up entries, sorting, and moving the whole table to and from a memory image. The free
 * functions and Table() reach the same object, which the fixture empties before each test, so a
 * test first loads an image or builds the table by inserts and then reads the result back through
 * either route. Values are stored row by row, one row per reference and one column per resolution,
 * and the expected lists follow that order. Refused calls are checked by error code and by
 * comparing the complete image with the earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "radius_fixture.h"

namespace {

using namespace radius_test;
using Doubles = std::vector<double>;

class RadiusEditTest : public RadiusTableTest {};

// The new row is derived from the last row before sorting, not interpolated between its
// neighbours: 0.22 and 0.24 become 0.23 and 0.25, and the row then moves to index 1, which is the
// returned value. The expected numbers are written as sums because the comparison is exact and
// 0.22 + 0.01 need not equal the literal 0.23.
TEST_F(RadiusEditTest, InsertedReferenceGetsTheLastRowPlusStepAndIsSortedIn) {
  LoadImage(TableAImage());
  EXPECT_EQ(RadiusCorrTableInsertReference(0.15), 1);
  EXPECT_EQ(ReferencesOf(Table()), (Doubles{0.1, 0.15, 0.2}));
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.12, 0.13, 0.22 + 0.01, 0.24 + 0.01, 0.22, 0.24}));
  EXPECT_EQ(Table().ValueCount(), 6);
}

// The same rule applied across each row: row 0 gets 0.13 + 0.01 and row 1 gets 0.24 + 0.01, and
// sorting then places the new column between the two old ones.
TEST_F(RadiusEditTest, InsertedResolutionGetsTheLastColumnPlusStepAndIsSortedIn) {
  LoadImage(TableAImage());
  EXPECT_EQ(RadiusCorrTableInsertResolution(0.0015), 1);
  EXPECT_EQ(ResolutionsOf(Table()), (Doubles{0.001, 0.0015, 0.002}));
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.12, 0.13 + 0.01, 0.13, 0.22, 0.24 + 0.01, 0.24}));
}

// Values exist only once both axes have an entry. The first cell depends on which axis came first:
// a resolution added to an existing reference starts at 0.02, while a first reference added to
// existing resolutions starts its row at 20.
TEST_F(RadiusEditTest, InsertsBuildATableFromEmpty) {
  EXPECT_EQ(RadiusCorrTableInsertReference(0.5), 0);
  EXPECT_EQ(Table().ValueCount(), 0);
  EXPECT_EQ(RadiusCorrTableInsertResolution(0.004), 0);
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.02}));
  // A second resolution: the last column + 0.01; a second reference: the last row + 0.01.
  EXPECT_EQ(RadiusCorrTableInsertResolution(0.008), 1);
  EXPECT_EQ(RadiusCorrTableInsertReference(0.7), 1);
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.02, 0.03, 0.03, 0.04}));
  // Resolutions before any reference, then the first reference: a row of 20.
  InitRadiusCorrection();
  EXPECT_EQ(RadiusCorrTableInsertResolution(0.004), 0);
  EXPECT_EQ(RadiusCorrTableInsertResolution(0.002), 0);
  EXPECT_EQ(RadiusCorrTableInsertReference(0.5), 0);
  EXPECT_EQ(ResolutionsOf(Table()), (Doubles{0.002, 0.004}));
  EXPECT_EQ(ValuesOf(Table()), (Doubles{20.0, 20.0}));
}

// Zero shares code -40 with a duplicate, while negative and non-finite numbers give -104. The
// value 0.2 is a duplicate only on the reference axis, so the resolution call swaps in 0.002 to
// hit its own duplicate.
TEST_F(RadiusEditTest, InsertRefusesUnusableValuesAndLeavesTheTable) {
  LoadImage(TableAImage());
  const double nan = std::nan("");
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t code;
  } cases[] = {{0.2, -40}, {0.0, -40}, {-0.1, -104}, {nan, -104}, {inf, -104}, {-inf, -104}};
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { RadiusCorrTableInsertReference(c.value); }), c.code) << c.value;
    EXPECT_EQ(CodeOf([&] { RadiusCorrTableInsertResolution(c.value == 0.2 ? 0.002 : c.value); }), c.code)
        << c.value;
  }
  EXPECT_EQ(ImageOf(Table()), TableAImage());
}

TEST_F(RadiusEditTest, DeletesRemoveTheirRowOrColumn) {
  LoadImage(TableAImage());
  RadiusCorrTableDeleteResolution(0);
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.13, 0.24}));
  LoadImage(TableAImage());
  RadiusCorrTableDeleteResolution(1);
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.12, 0.22}));
  EXPECT_EQ(ResolutionsOf(Table()), (Doubles{0.001}));
  RadiusCorrTableDeleteReference(0);
  EXPECT_EQ(ReferencesOf(Table()), (Doubles{0.2}));
  EXPECT_EQ(ValuesOf(Table()), (Doubles{0.22}));
  // Both axes are down to one entry here, so 1 is the first index past the end; the largest int32
  // catches an index test that adds to the index before comparing.
  for (int32_t index : {-1, 1, std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(CodeOf([&] { RadiusCorrTableDeleteReference(index); }), -101);
    EXPECT_EQ(CodeOf([&] { RadiusCorrTableDeleteResolution(index); }), -101);
  }
  // Removing the last reference drops the values but leaves the resolution axis in place.
  RadiusCorrTableDeleteReference(0);
  EXPECT_EQ(Table().ValueCount(), 0);
  EXPECT_EQ(Table().ResCount(), 1);
}

// The call with index 2 and value -0.5 is wrong in both ways and gives -104, which shows that the
// value is checked first. Zero is a legal measured value here, although it is refused as a new
// axis entry.
TEST_F(RadiusEditTest, SetValueChecksValueThenIndex) {
  LoadImage(TableAImage());
  EXPECT_EQ(CodeOf([] { SetRadiusCorrTableValue(2, 0, 1.0); }), -101);
  EXPECT_EQ(CodeOf([] { SetRadiusCorrTableValue(0, -1, 1.0); }), -101);
  EXPECT_EQ(CodeOf([] { SetRadiusCorrTableValue(2, 0, -0.5); }), -104);
  EXPECT_EQ(CodeOf([] { SetRadiusCorrTableValue(0, 0, std::nan("")); }), -104);
  EXPECT_EQ(CodeOf([] { SetRadiusCorrTableValue(0, 0, std::numeric_limits<double>::infinity()); }), -104);
  EXPECT_EQ(ImageOf(Table()), TableAImage());
  SetRadiusCorrTableValue(1, 0, 0.0);
  EXPECT_EQ(GetRadiusCorrTableValue(1, 0), 0.0);
}

// Lookup by value has no tolerance and reports -1 when nothing matches. Reading an entry that
// exists but holds a negative number gives -101, the same code as an index out of range.
TEST_F(RadiusEditTest, GettersFindExactValuesAndRefuseUnsetOnes) {
  // A table read from outside may hold negative (unset) values.
  LoadImage(TImageBytes().Header("Res rad V1.0").Counts(2, 1).Doubles({0.1, -1.0, 0.001, -0.5, 0.3}).bytes);
  EXPECT_EQ(GetRadiusCorrTableReferenceID(0.1), 0);
  EXPECT_EQ(GetRadiusCorrTableReferenceID(0.1000001), -1);
  EXPECT_EQ(GetRadiusCorrTableResolutionID(0.001), 0);
  EXPECT_EQ(GetRadiusCorrTableReferenceValue(0), 0.1);
  EXPECT_EQ(GetRadiusCorrTableValue(1, 0), 0.3);
  EXPECT_EQ(CodeOf([] { GetRadiusCorrTableReferenceValue(1); }), -101);
  EXPECT_EQ(CodeOf([] { GetRadiusCorrTableValue(0, 0); }), -101);
  EXPECT_EQ(CodeOf([] { GetRadiusCorrTableValue(0, 1); }), -101);
  EXPECT_EQ(CodeOf([] { GetRadiusCorrTableResolutionValue(1); }), -101);
  InitRadiusCorrection();
  EXPECT_EQ(GetRadiusCorrTableReferenceID(0.1), -1);
  RadiusCorrTableInsertReference(0.1);  // an axis without values
  EXPECT_EQ(CodeOf([] { GetRadiusCorrTableValue(0, 0); }), -101);
}

// The digits of each value name its place after sorting: 32 belongs to the third reference and the
// second resolution. A sort that moved an axis without its values would break this pattern.
TEST_F(RadiusEditTest, SortsMoveRowsAndColumnsWithTheirAxisValues) {
  LoadImage(TImageBytes()
                .Header("Res rad V1.0")
                .Counts(3, 2)
                .Doubles({0.3, 0.1, 0.2, 0.002, 0.001, 32, 31, 12, 11, 22, 21})
                .bytes);
  Table().SortReferences();
  Table().SortResolutions();
  EXPECT_EQ(ReferencesOf(Table()), (Doubles{0.1, 0.2, 0.3}));
  EXPECT_EQ(ResolutionsOf(Table()), (Doubles{0.001, 0.002}));
  EXPECT_EQ(ValuesOf(Table()), (Doubles{11, 12, 21, 22, 31, 32}));
}

TEST_F(RadiusEditTest, CopyToBufferNeedsTheWholeImage) {
  LoadImage(TableAImage());
  // 20 header bytes, two 4-byte counts and 8 doubles: 20 + 8 + 64 = 92.
  EXPECT_EQ(CE::GetRadiusTableSize(), 92);
  // The 0xEE filler makes a partial write visible.
  std::vector<uint8_t> buffer(92, 0xEE);
  EXPECT_FALSE(CE::CopyToBuffer(buffer.data(), 91));
  EXPECT_EQ(buffer, std::vector<uint8_t>(92, 0xEE));
  EXPECT_FALSE(CE::CopyToBuffer(nullptr, 92));
  EXPECT_TRUE(CE::CopyToBuffer(buffer.data(), 92));
  EXPECT_EQ(buffer, TableAImage());
  // An axis without values: only the header field and the counts are written.
  InitRadiusCorrection();
  RadiusCorrTableInsertReference(0.1);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // A false result does not promise an untouched buffer: here the first 28 bytes have been
  // written.
  EXPECT_FALSE(CE::CopyToBuffer(buffer.data(), 92));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 20, buffer.begin() + 28),
            TImageBytes().Counts(1, 0).bytes);
  EXPECT_EQ(buffer[28], 0xEE);
}

TEST_F(RadiusEditTest, CopyFromBufferWithKeepThenResetRestoresTheTable) {
  LoadImage(TableAImage());
  const std::vector<uint8_t> b = TableBImage();
  EXPECT_TRUE(CE::CopyFromBuffer(b.data(), static_cast<int32_t>(b.size()), true));
  EXPECT_EQ(ImageOf(Table()), b);
  // The saved size is that of table A, the image put aside, not of the 52-byte table B now in use.
  EXPECT_EQ(Table().SavedSize(), 92);
  CE::ResetRadiusTable();
  EXPECT_EQ(ImageOf(Table()), TableAImage());
  EXPECT_EQ(Table().SavedSize(), 0);
  // With nothing saved any more, a second reset leaves the table as it is.
  CE::ResetRadiusTable();
  EXPECT_EQ(ImageOf(Table()), TableAImage());
  // Without keep, an earlier saved image is released.
  EXPECT_TRUE(CE::CopyFromBuffer(b.data(), static_cast<int32_t>(b.size()), true));
  EXPECT_TRUE(CE::CopyFromBuffer(b.data(), static_cast<int32_t>(b.size()), false));
  EXPECT_EQ(Table().SavedSize(), 0);
}

TEST_F(RadiusEditTest, RefusedImagesChangeNeitherTableNorSavedImage) {
  LoadImage(TableAImage());
  const std::vector<uint8_t> b = TableBImage();
  ASSERT_TRUE(CE::CopyFromBuffer(b.data(), static_cast<int32_t>(b.size()), true));
  const std::vector<uint8_t> a = TableAImage();
  // Each row breaks one condition on size or counts. For example, 65536 x 65537 is 2^32 + 65536
  // and would look like 65536 in 32 bits, and 16384 x 16384 doubles take 2^31 bytes, one more than
  // an int32 size can state. An image with one empty axis is refused here, whereas a file with one
  // loads.
  const struct {
    const char* what;
    std::vector<uint8_t> image;
    int32_t size;  // -1: the image's own size
  } cases[] = {
      {"27 bytes", std::vector<uint8_t>(a.begin(), a.begin() + 27), -1},
      {"one byte short", a, 91},
      {"size negative", a, -5},
      {"no references", TImageBytes().Header("Res rad V1.0").Counts(0, 2).Doubles({0.001, 0.002}).bytes, -1},
      {"no resolutions", TImageBytes().Header("x").Counts(1, 0).Doubles({0.1}).bytes, -1},
      {"negative count", TImageBytes().Header("x").Counts(-1, 2).Doubles({1, 2, 3, 4}).bytes, -1},
      {"R x S overflowing", TImageBytes().Header("x").Counts(65536, 65536).bytes, -1},
      {"R x S wrapping to 65536 in 32 bits", TImageBytes().Header("x").Counts(65536, 65537).bytes, -1},
      {"huge counts, small size", TImageBytes().Header("x").Counts(1000, 1000).bytes, -1},
      // A size above the bytes present: refused from the counts alone, before any double is read.
      {"counts above an int32 image", TImageBytes().Header("x").Counts(16384, 16384).bytes,
       std::numeric_limits<int32_t>::max()},
  };
  for (const auto& c : cases) {
    const int32_t size = c.size == -1 ? static_cast<int32_t>(c.image.size()) : c.size;
    EXPECT_FALSE(CE::CopyFromBuffer(c.image.data(), size, true)) << c.what;
    EXPECT_EQ(ImageOf(Table()), b) << c.what;
    EXPECT_EQ(Table().SavedSize(), 92) << c.what;
  }
  EXPECT_FALSE(CE::CopyFromBuffer(nullptr, 92, true));
  EXPECT_EQ(ImageOf(Table()), b);
  CE::ResetRadiusTable();
  EXPECT_EQ(ImageOf(Table()), TableAImage());
}

TEST_F(RadiusEditTest, ImageSizeArithmeticIsWideAndBounded) {
  EXPECT_EQ(RadiusImage::Size(2, 2), 92);
  EXPECT_EQ(RadiusImage::Size(0, 0), 28);
  EXPECT_EQ(RadiusImage::Size(-1, 0), -1);
  EXPECT_EQ(RadiusImage::Size(65536, 65536), -1);                  // R x S = 2^32
  EXPECT_EQ(RadiusImage::Size(std::numeric_limits<int32_t>::max(), 0), -1);
  // 28 + 8 x 268435452 = 2147483644; one more double would pass the int32 limit of 2147483647.
  EXPECT_EQ(RadiusImage::Size(268435452, 0), 2147483644);          // the largest image
  EXPECT_EQ(RadiusImage::Size(268435453, 0), -1);
}

}  // namespace
