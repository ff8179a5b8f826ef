// Assign of plain and validated images: what is copied, which change bits are sent,
// and what happens to the target's mask.

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

#include "image_fixtures.h"
#include "imaging/height_image.h"
#include "imaging/valid_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Digits first, first + 1, ... row by row.
void FillCounting(TImBuf& img, int sizeX, int sizeY, int16_t first, int kind) {
  // SetData gets no length, so the vector has to hold exactly the sizeX * sizeY digits that Alloc
  // has just set up.
  img.Alloc(sizeX, sizeY, kind);
  std::vector<int16_t> digits(static_cast<size_t>(sizeX) * sizeY);
  std::iota(digits.begin(), digits.end(), first);
  img.SetData(digits.data());
}

// The target before every Assign: 4 x 3 height image with a raised ScaleZ and,
// when validated, a full mask with ValidValue 7.
template <class Image>
void PrepareTarget(Image& img) {
  FillCounting(img, 4, 3, 100, 1);
  img.ScaleZ = 3;
  // A plain TImBuf has no Valid or ValidValue. The discarded branch is not instantiated for it, so
  // a run-time if would not compile here.
  if constexpr (std::is_base_of_v<TImBufValid, Image>) {
    img.Valid.Alloc(4, 3, 1);
    img.ValidValue = 7;
  }
  // Drops whatever the preparation itself reported, so that calls holds only what the Assign under
  // test sends.
  img.calls.clear();
}

// A camera image of the target's pixel count (6 x 2) or of another one (5 x 5),
// with a finer X pitch, a Z offset and no centring.
void PrepareSource(TImBuf& src, bool sameCount) {
  if (sameCount) {
    // 6 x 2 gives the same 12 pixels as the target's 4 x 3 but another width, so the pixel count
    // matches while the shape changes. The digits are 1 to 12.
    FillCounting(src, 6, 2, 1, 0);
  } else {
    // 25 pixels with digits -12 to 12, so the minimum is negative and differs from the target's
    // 100.
    FillCounting(src, 5, 5, -12, 0);
  }
  src.ScaleX = 0.5;
  src.OffsetZ = 2;
  src.SetCentered(false);
}

// Always the 6 x 2 shape, so the 12 mask bytes fit it. Without a mask Valid stays unallocated,
// while ValidValue and both flags are still set, which lets a test tell apart what depends on the
// mask.
void PrepareValidatedSource(TImBufValid& src, bool withMask) {
  PrepareSource(src, true);
  if (withMask) FillMask(src.Valid, 6, 2, {1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1});
  src.ValidValue = 4.5;
  src.UseOffsetXY = true;
  src.ZWithOffset = true;
}

enum class Source { PlainSameCount, PlainOtherCount, ValidatedSameCount, ValidatedWithoutMask };

struct AssignCase {
  const char* name;
  bool validatedTarget;
  Source source;
  bool sizeOnly;
  // The bits expected together in the one change call.
  unsigned bits;
};

// 0x01 ScaleX, 0x02 ScaleZ (target's 3 against 1), 0x08 OffsetZ, 0x40 width, 0x80
// digits. A different count reallocates, which returns ScaleZ to 1 first; a validated
// target is reset before it takes a validated source, so it never keeps its storage.
const AssignCase kAssignCases[] = {
    {"plain into plain, same count", false, Source::PlainSameCount, false, 0xCB},
    {"plain into plain, same count, sizes only", false, Source::PlainSameCount, true, 0x4B},
    {"plain into plain, other count", false, Source::PlainOtherCount, false, 0x89},
    {"plain into plain, other count, sizes only", false, Source::PlainOtherCount, true, 0x09},
    {"validated into plain", false, Source::ValidatedSameCount, false, 0xCB},
    {"plain into validated, same count", true, Source::PlainSameCount, false, 0xCB},
    {"plain into validated, other count, sizes only", true, Source::PlainOtherCount, true, 0x09},
    {"validated into validated", true, Source::ValidatedSameCount, false, 0x89},
    {"validated into validated, sizes only", true, Source::ValidatedSameCount, true, 0x09},
    {"validated without mask into validated", true, Source::ValidatedWithoutMask, false, 0x89},
};

// Each case runs the same checks through TImBuf references, so the concrete types of source and
// target alone decide which copying takes place.
TEST(AssignTest, CopiesAndReportsChanges) {
  for (const AssignCase& c : kAssignCases) {
    SCOPED_TRACE(c.name);
    TImBufValid validatedSource;
    TImBuf plainSource;
    const bool validated = c.source == Source::ValidatedSameCount || c.source == Source::ValidatedWithoutMask;
    if (validated) {
      PrepareValidatedSource(validatedSource, c.source == Source::ValidatedSameCount);
    } else {
      PrepareSource(plainSource, c.source == Source::PlainSameCount);
    }
    // Both branches are lvalues of TImBuf, so the reference binds to the object itself. A copy
    // would lose the validated part that Assign has to find.
    const TImBuf& src = validated ? static_cast<const TImBuf&>(validatedSource) : plainSource;

    ChangeSpy<TImBuf> plainTarget;
    ChangeSpy<TImBufValid> validatedTarget;
    PrepareTarget(plainTarget);
    PrepareTarget(validatedTarget);
    TImBuf& target = c.validatedTarget ? static_cast<TImBuf&>(validatedTarget) : plainTarget;
    const std::vector<unsigned>& calls = c.validatedTarget ? validatedTarget.calls : plainTarget.calls;
    const std::vector<int16_t> before = DigitsOf(target);

    target.Assign(&src, c.sizeOnly);

    // The braces make a list of one element, so Assign must report once, with all bits combined.
    // Plain into plain at equal count gives 0x01 + 0x02 + 0x08 + 0x40 + 0x80 = 0xCB, and sizes
    // only drops 0x80 to leave 0x4B. At another count 0x40 is absent too, although the width goes
    // from 4 to 5.
    EXPECT_EQ(calls, std::vector<unsigned>{c.bits});
    EXPECT_EQ(target.SizeX, src.SizeX);
    EXPECT_EQ(target.SizeY, src.SizeY);
    EXPECT_EQ(target.Count, src.Count);
    EXPECT_EQ(target.Kind, 0);
    EXPECT_EQ(target.ScaleX, 0.5);
    EXPECT_EQ(target.ScaleZ, 1);
    EXPECT_EQ(target.OffsetZ, 2);
    EXPECT_FALSE(target.Centered);
    EXPECT_EQ(target.Origin, TdPoint2D(0, 0));
    if (!c.sizeOnly) {
      EXPECT_EQ(DigitsOf(target), DigitsOf(src));
      EXPECT_TRUE(target.MinMaxValid);
      EXPECT_EQ(target.MinDigit, src.MinDigit);
    } else {
      EXPECT_FALSE(target.MinMaxValid);
      // With sizes only, the old digits 100 to 111 survive just where the 12-pixel block is
      // reused. In the other cases the contents are left unchecked.
      const bool keptStorage = target.Count == 12 && !(validated && c.validatedTarget);
      if (keptStorage) {
        EXPECT_EQ(DigitsOf(target), before);
      }
    }
  }
}

// The source's digits are -4, -3, -2 and its minimum and maximum are not yet known. A full copy
// computes them in the source and hands them on, so Assign changes the source's cache.
TEST(AssignTest, CopyBringsTheSourceCacheUpToDate) {
  TImBuf src, target;
  FillCounting(src, 3, 1, -4, 1);
  ASSERT_FALSE(src.MinMaxValid);
  target.Assign(&src, false);
  EXPECT_TRUE(src.MinMaxValid);
  EXPECT_EQ(target.MinDigit, -4);
  EXPECT_EQ(target.MaxDigit, -2);
  EXPECT_TRUE(target.MinMaxValid);
}

// With ScaleZ set back to 1 only the digits differ, which leaves 0x80. NaN compares unequal even
// to itself, so a NaN ScaleY on both sides is still reported, under the same bit 0x01 as ScaleX.
TEST(AssignTest, OnlyDifferingPropertiesAreReportedAndNaNAlwaysDiffers) {
  ChangeSpy<TImBuf> target;
  TImBuf src;
  FillCounting(src, 4, 3, 0, 1);
  PrepareTarget(target);
  target.ScaleZ = 1;
  target.Assign(&src, false);
  EXPECT_EQ(target.calls, std::vector<unsigned>{0x80});

  src.ScaleY = target.ScaleY = std::numeric_limits<double>::quiet_NaN();
  target.calls.clear();
  target.Assign(&src, true);
  EXPECT_EQ(target.calls, std::vector<unsigned>{0x01});
}

// The three changed properties arrive in one call as 0x34, and sizes only keeps 0x80 out of it.
TEST(AssignTest, ExtraTripleIsCopiedWithItsBits) {
  ChangeSpy<TImBuf> target;
  TImBuf src;
  FillCounting(src, 4, 3, 0, 1);
  src.ExtraY = 2;
  src.ExtraZ = 3;
  src.OffsetX = 1;
  PrepareTarget(target);
  target.ScaleZ = 1;
  target.Assign(&src, true);
  EXPECT_EQ(target.calls, std::vector<unsigned>{0x10 | 0x20 | 0x04});
  EXPECT_EQ(target.ExtraY, 2);
  EXPECT_EQ(target.ExtraZ, 3);
}

// The image grows to 25 pixels while the mask keeps its 12 bytes, so after a plain source the
// mask's size need not match the image's.
TEST(AssignTest, PlainSourceLeavesTheTargetMask) {
  ChangeSpy<TImBufValid> target;
  PrepareTarget(target);
  target.UseOffsetXY = true;
  TImBuf src;
  PrepareSource(src, false);
  target.Assign(&src, false);
  EXPECT_EQ(BytesOf(target.Valid), Bytes(12, 1));
  EXPECT_EQ(target.ValidValue, 7);
  EXPECT_TRUE(target.UseOffsetXY);
}

TEST(AssignTest, ValidatedSourceBringsItsMaskAlsoForSizesOnly) {
  for (bool sizeOnly : {false, true}) {
    SCOPED_TRACE(sizeOnly);
    ChangeSpy<TImBufValid> target;
    PrepareTarget(target);
    TImBufValid src;
    PrepareValidatedSource(src, true);
    target.Assign(&src, sizeOnly);
    EXPECT_EQ(BytesOf(target.Valid), BytesOf(src.Valid));
    // The mask is copied into a block of its own, so neither image depends on the other's
    // lifetime.
    EXPECT_NE(target.Valid.Data, src.Valid.Data);
    EXPECT_EQ(target.Valid.SizeX, 6);
    EXPECT_EQ(target.ValidValue, 4.5);
    EXPECT_TRUE(target.UseOffsetXY);
    EXPECT_TRUE(target.ZWithOffset);
  }
}

TEST(AssignTest, ValidatedSourceWithoutMaskFreesTheTargetMask) {
  ChangeSpy<TImBufValid> target;
  PrepareTarget(target);
  TImBufValid src;
  PrepareValidatedSource(src, false);
  target.Assign(&src, false);
  EXPECT_EQ(target.Valid.Data, nullptr);
  EXPECT_EQ(target.ValidValue, 7);  // freed by Assign, not replaced: the value stays
  EXPECT_TRUE(target.ZWithOffset);
}

// The two classes differ on null: a plain target is reset and then fails with -103, a validated
// one returns without an error and keeps digits, scale and mask. Neither reports a change.
TEST(AssignTest, NullSource) {
  ChangeSpy<TImBuf> plain;
  PrepareTarget(plain);
  EXPECT_EQ(CodeOf([&] { plain.Assign(nullptr, false); }), -103);
  EXPECT_EQ(plain.Data, nullptr);  // reset before the failure
  EXPECT_EQ(plain.ScaleZ, 1);

  ChangeSpy<TImBufValid> validated;
  PrepareTarget(validated);
  EXPECT_EQ(CodeOf([&] { validated.Assign(nullptr, false); }), 0);
  EXPECT_EQ(DigitsOf(validated).front(), 100);
  EXPECT_EQ(validated.ScaleZ, 3);
  EXPECT_NE(validated.Valid.Data, nullptr);
  EXPECT_TRUE(plain.calls.empty());
  EXPECT_TRUE(validated.calls.empty());
}

// Unlike a null pointer, an image without digits is accepted: the target is emptied, a validated
// one loses its mask as well, and no change is reported.
TEST(AssignTest, SourceWithoutDigitsEmptiesTheTarget) {
  ChangeSpy<TImBuf> plain;
  PrepareTarget(plain);
  const TImBuf empty;
  plain.Assign(&empty, false);
  EXPECT_EQ(plain.Data, nullptr);
  EXPECT_EQ(plain.ScaleZ, 1);
  EXPECT_TRUE(plain.calls.empty());

  ChangeSpy<TImBufValid> validated;
  PrepareTarget(validated);
  const TImBufValid emptyValidated;
  validated.Assign(&emptyValidated, false);
  EXPECT_EQ(validated.Data, nullptr);
  EXPECT_EQ(validated.Valid.Data, nullptr);
  EXPECT_TRUE(validated.calls.empty());
}

TEST(AssignTest, AssignToItselfChangesNothing) {
  for (bool sizeOnly : {false, true}) {
    SCOPED_TRACE(sizeOnly);
    ChangeSpy<TImBufValid> img;
    PrepareTarget(img);
    // Fills the cache first, so that a needless reset or reallocation would show as MinMaxValid
    // turning false.
    img.UpdateMinMax();
    const TImBuf* self = &img;
    img.Assign(self, sizeOnly);
    EXPECT_EQ(DigitsOf(img).back(), 111);
    EXPECT_EQ(img.ScaleZ, 3);
    EXPECT_TRUE(img.MinMaxValid);
    EXPECT_EQ(BytesOf(img.Valid), Bytes(12, 1));
    EXPECT_EQ(img.ValidValue, 7);
    EXPECT_TRUE(img.calls.empty());

    ChangeSpy<TImBuf> plain;
    PrepareTarget(plain);
    // The qualified name calls the base version directly, without virtual dispatch, so its own
    // handling of self-assignment is tested too.
    plain.TImBuf::Assign(&plain, sizeOnly);
    EXPECT_EQ(DigitsOf(plain).back(), 111);
    EXPECT_TRUE(plain.calls.empty());
  }
}

}  // namespace
