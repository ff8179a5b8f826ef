/*
 * Fills runs of invalid pixels by straight-line interpolation between the valid pixels at their
 * ends, then checks digits and mask. A Scene builds an image and derives its mask from the X
 * entries; ImBufFillGaps works from that mask, along rows up to one limit and along columns up to
 * the other, and marks pixels valid as they get values. Hand-computed tables cover rounding,
 * limits and regions, and ReferenceFill repeats the work line by line for random images.
 */
#include "imaging/gap_filling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "image_fixtures.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;
constexpr int16_t X = -32768;  // an invalid pixel in the tables below

// An image with its mask: the pixels written X are invalid.
struct Scene {
  Scene(int sizeX, int sizeY, const Digits& digits) {
    img.Alloc(sizeX, sizeY, 1);
    img.SetData(digits.data());
    mask.Alloc(sizeX, sizeY, 1);
    for (int i = 0; i < img.Count; ++i) mask.Data[i] = img.Data[i] == X ? 0 : 1;
  }
  // The mask as a string of 0 and 1, row after row.
  std::string Validity() const {
    std::string text;
    for (uint8_t b : BytesOf(mask)) text += b ? '1' : '0';
    return text;
  }
  // Records the change reports, so a test can tell a silent call from one that announced new
  // digits.
  ChangeSpy<TImBufValid> img;
  TValidField mask;
};

struct RowCase {
  Digits row;
  int maxGapX;
  Digits filled;
};

TEST(FillGapsTest, RowsInterpolateAndRoundDown) {
  // The last row spans a difference too large for 16 bits: (-32767 - 32767) / 2 is -32767 per
  // pixel, and 32767 - 32767 gives 0.
  const RowCase cases[] = {
      {{100, X, X, 106}, 2, {100, 102, 104, 106}},
      {{100, X, X, 106}, 1, {100, X, X, 106}},  // longer than allowed
      {{100, X, 101}, 1, {100, 100, 101}},      // floor(100.5)
      {{100, X, 99}, 1, {100, 99, 99}},         // floor(99.5)
      {{-10, X, X, -3}, 5, {-10, -8, -6, -3}},  // floor(-7.67), floor(-5.33): down, not toward zero
      {{X, 5, X, 7, X}, 5, {X, 5, 6, 7, X}},    // runs at either end have no pixel beyond them
      {{32767, X, -32767}, 1, {32767, 0, -32767}},
  };
  for (const RowCase& c : cases) {
    Scene s(static_cast<int>(c.row.size()), 1, c.row);
    TRoi r = TRoi::Full();
    ImBufFillGaps(&s.img, nullptr, &r, &s.mask, c.maxGapX, 0);
    EXPECT_EQ(DigitsOf(s.img), c.filled);
    for (int i = 0; i < s.img.Count; ++i) EXPECT_EQ(s.mask.Data[i], c.filled[i] == X ? 0 : 1) << i;
  }
}

TEST(FillGapsTest, GapOfThirtyIsFilledAndOfThirtyOneLeftOpen) {
  for (int gap : {30, 31}) {
    // The ends are 0 and gap + 1, so the slope is exactly one and pixel k would receive k; pixel
    // 15 stands for the whole run.
    Digits row(gap + 2, X);
    row.front() = 0;
    row.back() = static_cast<int16_t>(gap + 1);
    Scene s(gap + 2, 1, row);
    TRoi r = TRoi::Full();
    ImBufFillGaps(&s.img, nullptr, &r, &s.mask, 30, 12);
    SCOPED_TRACE(gap);
    EXPECT_EQ(s.img.Data[15], gap == 30 ? 15 : X);
    EXPECT_EQ(s.mask.Data[15], gap == 30 ? 1 : 0);
  }
}

TEST(FillGapsTest, PixelsOutsideTheRegionNeitherBoundNorGetFilled) {
  Scene s(6, 1, {10, X, 30, X, 50, X});
  // Left and Top are included, Right and Bottom are not. The valid 10 in column 0 therefore cannot
  // start a gap, while 30 and 50 enclose column 3 and give 40.
  TRoi r{1, 0, 5, 1};  // columns 1 to 4: the run at 1 has no valid pixel before it inside
  ImBufFillGaps(&s.img, nullptr, &r, &s.mask, 5, 0);
  EXPECT_EQ(DigitsOf(s.img), (Digits{10, X, 30, 40, 50, X}));
  EXPECT_EQ(s.Validity(), "101110");

  Scene t(5, 1, {10, X, 30, X, 50});
  r = TRoi{0, 0, 4, 1};  // stops before the pixel that would close the second run
  ImBufFillGaps(&t.img, nullptr, &r, &t.mask, 5, 0);
  EXPECT_EQ(DigitsOf(t.img), (Digits{10, 20, 30, X, 50}));
}

TEST(FillGapsTest, ColumnsFillWithoutRowsAndRoundsBuildOnEachOther) {
  Scene s(1, 4, {0, X, X, 9});
  TRoi r = TRoi::Full();
  ImBufFillGaps(&s.img, nullptr, &r, &s.mask, 0, 2);
  EXPECT_EQ(DigitsOf(s.img), (Digits{0, 3, 6, 9}));

  // The run in row 1 is too long for the rows until the column pass fills (1, 1);
  // the next round's row pass then fills (2, 1).
  r = TRoi::Full();
  Scene t(4, 3, {0, 10, X, X,
                 0, X,  X, 30,
                 0, 12, X, X});
  ImBufFillGaps(&t.img, nullptr, &r, &t.mask, 1, 1);
  EXPECT_EQ(DigitsOf(t.img), (Digits{0, 10, X, X,
                                     0, 11, 20, 30,  // floor(11 + 19 / 2)
                                     0, 12, X, X}));
  EXPECT_EQ(t.Validity(), "1100" "1111" "1100");
  // New digits make the cached extremes stale, so a fill has to drop them.
  EXPECT_FALSE(t.img.MinMaxValid);
  EXPECT_EQ(t.img.calls.back(), ImageChange::Digits);
}

// Three rounds of rows then columns, each line walked on its own, as plainly as
// it can be written.
void ReferenceFill(Digits& z, Bytes& valid, int sizeX, const TRoi& r, int maxGapX, int maxGapY) {
  // Walks n pixels from first, stride apart, with before as the last valid index, or -1 while
  // there is none. The gap length is i - before - 1: valid pixels at 0 and 3 give 2. Only pixels
  // already passed are written, so a fill cannot alter the rest of the same walk.
  auto fillLine = [&](int first, int n, int stride, int maxGap) {
    int before = -1;
    for (int i = 0; i < n; ++i) {
      if (!valid[first + i * stride]) continue;
      if (before >= 0 && i - before - 1 >= 1 && i - before - 1 <= maxGap) {
        const int a = first + before * stride, b = first + i * stride;
        const double step = (static_cast<double>(z[b]) - z[a]) / (i - before);
        double v = z[a];
        for (int k = before + 1; k < i; ++k) {
          // The running value stays unrounded: from 0 to 2 across three invalid pixels it goes
          // 0.5, 1, 1.5 and stores 0, 1, 1, where adding to the rounded digit would store 0, 0, 0.
          v += step;
          z[first + k * stride] = static_cast<int16_t>(std::floor(v));
          valid[first + k * stride] = 1;
        }
      }
      before = i;
    }
  };
  for (int round = 0; round < 3; ++round) {
    if (maxGapX >= 1) {
      for (int y = r.Top; y < r.Bottom; ++y) fillLine(y * sizeX + r.Left, r.Right - r.Left, 1, maxGapX);
    }
    // Columns come second and see what the row pass has just made valid; a stride of sizeX moves
    // down one row.
    if (maxGapY >= 1) {
      for (int x = r.Left; x < r.Right; ++x) fillLine(r.Top * sizeX + x, r.Bottom - r.Top, sizeX, maxGapY);
    }
  }
}

TEST(FillGapsTest, AgreesWithLinesFilledOneByOne) {
  constexpr int kSizeX = 40, kSizeY = 30;
  std::mt19937 random(11);
  // The range leaves out -32768, so Scene cannot take a drawn digit for an invalid pixel.
  std::uniform_int_distribution<int> digit(-30000, 30000);
  std::bernoulli_distribution invalid(0.45);
  for (const auto& [maxGapX, maxGapY] : {std::pair{3, 2}, std::pair{0, 4}, std::pair{5, 0}, std::pair{1, 1}}) {
    Digits z(kSizeX * kSizeY);
    for (int16_t& d : z) d = invalid(random) ? X : static_cast<int16_t>(digit(random));
    Scene s(kSizeX, kSizeY, z);
    // Copied before the call, which changes s.mask: the plain fill must start from the same state.
    Bytes valid = BytesOf(s.mask);
    const Bytes before = valid;
    // Leaves a margin of two or three pixels on the four sides; comparing whole images shows that
    // the margin stays untouched.
    TRoi r{2, 3, 37, 28};
    ImBufFillGaps(&s.img, nullptr, &r, &s.mask, maxGapX, maxGapY);
    ReferenceFill(z, valid, kSizeX, r, maxGapX, maxGapY);
    EXPECT_EQ(DigitsOf(s.img), z) << maxGapX << ", " << maxGapY;
    EXPECT_EQ(BytesOf(s.mask), valid) << maxGapX << ", " << maxGapY;
    EXPECT_NE(valid, before);  // there were gaps to fill
  }
}

TEST(FillGapsTest, DestinationIsFilledAndTheSourceStays) {
  Scene s(4, 1, {100, X, X, 106});
  TImBufValid dst;
  TRoi r = TRoi::Full();
  ImBufFillGaps(&s.img, &dst, &r, &s.mask, 2, 0);
  EXPECT_EQ(DigitsOf(dst), (Digits{100, 102, 104, 106}));
  EXPECT_EQ(DigitsOf(s.img), (Digits{100, X, X, 106}));
  // Afterwards the mask describes dst and no longer the source: it reads 1 where s.img still holds
  // X.
  EXPECT_EQ(s.Validity(), "1111");  // the caller's mask is the one updated
}

TEST(FillGapsTest, WithoutMaskBytesNothingIsFilled) {
  Scene s(4, 1, {100, X, X, 106});
  // Building the scene has already reported a change; clearing the list lets the last check show
  // that the in-place calls report none.
  s.img.calls.clear();
  TImBufValid dst;
  TValidField noBytes;
  for (TValidField* mask : {static_cast<TValidField*>(nullptr), &noBytes}) {
    TRoi r = TRoi::Full();
    ImBufFillGaps(&s.img, &dst, &r, mask, 2, 2);
    EXPECT_EQ(DigitsOf(dst), (Digits{100, X, X, 106}));  // the plain copy
    ImBufFillGaps(&s.img, nullptr, &r, mask, 2, 2);
  }
  EXPECT_EQ(DigitsOf(s.img), (Digits{100, X, X, 106}));
  EXPECT_TRUE(s.img.calls.empty());
}

TEST(FillGapsTest, FailuresCarryModule9) {
  Scene s(4, 1, {100, X, X, 106});
  TImBufValid empty;
  TValidField otherSize;
  otherSize.Alloc(2, 2, 1);
  TRoi r = TRoi::Full();
  TRoi emptyRegion{2, 0, 2, 1};
  struct Case {
    TImBuf* src;
    TRoi* region;
    TValidField* mask;
    int32_t code;
  };
  // The 2 x 2 mask has four pixels just like the 4 x 1 image, so the sides must be compared and
  // not merely the counts. The empty region has Left equal to Right.
  const Case cases[] = {
      {nullptr, &r, &s.mask, -103},
      {&empty, &r, &s.mask, -116},
      {&s.img, &emptyRegion, &s.mask, -118},
      {&s.img, &r, &otherSize, -117},
  };
  for (const Case& c : cases) {
    const TErr err = ErrorOf([&] { ImBufFillGaps(c.src, nullptr, c.region, c.mask, 2, 2); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, 9);
  }
  EXPECT_EQ(DigitsOf(s.img), (Digits{100, X, X, 106}));
}

}  // namespace
