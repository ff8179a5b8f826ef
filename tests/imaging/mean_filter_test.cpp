/*
 * Checks a sliding mean along rows, columns or both, with rows worked out by hand, random images
 * compared against plain window sums, and arguments that must be refused. FilterRow serves the
 * one-row cases, and ReferenceMean recomputes the expected digits for the random ones. The filter
 * resolves the region record it is given, and ReferenceMean needs that resolved record, so the
 * filter has to run first.
 */
#include "imaging/mean_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "image_fixtures.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;
constexpr unsigned kX = MeanFilterDirection::AlongX;
constexpr unsigned kY = MeanFilterDirection::AlongY;

// Filters a one-row image in place and returns its digits. The whole row is the region, so a
// filtered row must be longer than the window, or the call throws.
Digits FilterRow(std::initializer_list<int16_t> row, int width, unsigned dirBits = kX) {
  TImBufValid img;
  AllocWith(img, static_cast<int>(row.size()), 1, row);
  TRoi r = TRoi::Full();
  ImBufMeanFilter(&img, nullptr, &r, nullptr, width, dirBits);
  return DigitsOf(img);
}

TEST(MeanFilterTest, WorkedRows) {
  EXPECT_EQ(FilterRow({0, 0, 0, 9, 0, 0, 0}, 3), (Digits{0, 0, 3, 3, 3, 0, 0}));
  // The window repeats the edge pixel: trunc((9 + 9 + 0) / 3) first.
  EXPECT_EQ(FilterRow({9, 0, 0, 0}, 3), (Digits{6, 3, 0, 0}));
  // Truncation toward zero: trunc(-4 / 3) = -1, not -2.
  EXPECT_EQ(FilterRow({-1, -2, -2, -2}, 3), (Digits{-1, -1, -2, -2}));
  // Width 4 is a window of 5.
  EXPECT_EQ(FilterRow({0, 0, 0, 0, 10, 0, 0, 0, 0, 0}, 4), (Digits{0, 0, 2, 2, 2, 2, 2, 0, 0, 0}));
  // Width below 3 or no direction: nothing happens.
  EXPECT_EQ(FilterRow({0, 9, 0, 0}, 2), (Digits{0, 9, 0, 0}));
  // The bit 0x4 selects neither direction. The width in the line above is tested as passed: made
  // odd first, 2 would become 3 and the row would turn into 3 3 3 0.
  EXPECT_EQ(FilterRow({0, 9, 0, 0}, 3, 0x4), (Digits{0, 9, 0, 0}));
}

// The two columns are the second and third of the worked rows stood upright, so they must give the
// same digits. They also show that neighbouring columns do not mix.
TEST(MeanFilterTest, ColumnsFilterDownTheRows) {
  TImBufValid img;
  AllocWith(img, 2, 4, {9, -1,
                        0, -2,
                        0, -2,
                        0, -2});
  TRoi r = TRoi::Full();
  ImBufMeanFilter(&img, nullptr, &r, nullptr, 3, kY);
  EXPECT_EQ(DigitsOf(img), (Digits{6, -1,
                                   3, -1,
                                   0, -2,
                                   0, -2}));
}

// Each output computed from its whole window, directly.
Digits ReferenceMean(const Digits& in, int sizeX, const TRoi& r, int width, unsigned dirBits) {
  // An even width grows to the next odd one, so the window has the same reach on both sides: 4
  // gives a window of 5 and a half of 2.
  const int window = width | 1, half = window / 2;
  auto pass = [&](const Digits& from, bool alongX) {
    // Sums are read from the input and written to a copy, so no output feeds a later window.
    // Pixels outside the region keep their digits through the copy.
    Digits to = from;
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x) {
        int32_t sum = 0;
        for (int t = -half; t <= half; ++t) {
          // Clamping to the region, not to the image, repeats the region's edge pixel; digits
          // beyond the edge never enter a sum.
          const int sx = alongX ? std::clamp(x + t, r.Left, r.Right - 1) : x;
          const int sy = alongX ? y : std::clamp(y + t, r.Top, r.Bottom - 1);
          sum += from[sy * sizeX + sx];
        }
        to[y * sizeX + x] = static_cast<int16_t>(sum / window);
      }
    }
    return to;
  };
  Digits out = in;
  // X runs first and Y works on its truncated results. Since each pass drops fractions, the other
  // order can give different digits.
  if (dirBits & kX) out = pass(out, true);
  if (dirBits & kY) out = pass(out, false);
  return out;
}

struct RandomCase {
  int sizeX, sizeY;
  TRoi region;
  int width;
  unsigned dirBits;
};

// Regions whose sides are no multiples of the eight rows and columns filtered
// together, windows up to the largest, digits over the whole range.
TEST(MeanFilterTest, AgreesWithDirectWindowSums) {
  // The first region, for example, has 35 rows, four groups of eight and three left over. The last
  // case has a window of 9 over 6 rows, so in the middle rows both ends of the window are clamped
  // at once.
  const RandomCase cases[] = {
      {300, 40, {3, 2, 299, 37}, 31, kX},  {300, 17, TRoi::Full(), 255, kX}, {37, 300, {1, 5, 36, 290}, 71, kY},
      {13, 300, TRoi::Full(), 255, kY},    {53, 61, {2, 3, 50, 60}, 9, kX | kY}, {40, 30, {0, 0, 40, 30}, 4, kX},
      {9, 12, {0, 1, 9, 12}, 3, kY},
      {40, 6, TRoi::Full(), 9, kX | kY},  // the Y window is longer than the columns
  };
  // The fixed seed makes the generator repeat its sequence, so a failing case can be run again.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit(-32768, 32767);
  for (const RandomCase& c : cases) {
    for (bool inPlace : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.sizeX << "x" << c.sizeY << " width " << c.width << " bits "
                                        << c.dirBits << (inPlace ? " in place" : " into a destination"));
      Digits digits(static_cast<size_t>(c.sizeX) * c.sizeY);
      for (int16_t& d : digits) d = static_cast<int16_t>(digit(random));
      TImBufValid src, dst;
      src.Alloc(c.sizeX, c.sizeY, 1);
      src.SetData(digits.data());
      TRoi r = c.region;
      ImBufMeanFilter(&src, inPlace ? nullptr : &dst, &r, nullptr, c.width, c.dirBits);
      // r now holds the resolved region. Before the call it may still be TRoi::Full(), which the
      // loops of ReferenceMean could not use as bounds.
      const Digits expected = ReferenceMean(digits, c.sizeX, r, c.width, c.dirBits);
      EXPECT_EQ(DigitsOf(inPlace ? src : dst), expected);
      if (!inPlace) {
        EXPECT_EQ(DigitsOf(src), digits);
      }
    }
  }
}

// The sums reach 255 * 32767 = 8355585, far beyond 16 bits. The division is exact here, so a
// quotient even slightly too small would be truncated to 32766 and show up.
TEST(MeanFilterTest, ExtremeDigitsKeepTheirMean) {
  for (int16_t value : {int16_t{32767}, int16_t{-32768}}) {
    TImBufValid img;
    img.Alloc(300, 9, 1);
    std::fill_n(img.Data, img.Count, value);
    TRoi r = TRoi::Full();
    ImBufMeanFilter(&img, nullptr, &r, nullptr, 255, kX);
    EXPECT_EQ(DigitsOf(img), Digits(img.Count, value));
  }
}

TEST(MeanFilterTest, ResultIsMarkedAndTheDestinationIsAWholeCopy) {
  ChangeSpy<TImBufValid> src, dst;
  AllocWith(src, 5, 1, {1, 2, 3, 4, 5});
  src.ScaleZ = 0.25;
  // Building the image may already have recorded changes; clearing them leaves only what the
  // filter sends to the source.
  src.calls.clear();
  // Column 3 is the region's last, so its window repeats the 4: trunc((3 + 4 + 4) / 3) = 3.
  // Reading the 5 outside the region would give 4.
  TRoi r{0, 0, 4, 1};
  ImBufMeanFilter(&src, &dst, &r, nullptr, 3, kX);
  EXPECT_EQ(DigitsOf(dst), (Digits{1, 2, 3, 3, 5}));  // the pixel outside the region is copied
  EXPECT_EQ(dst.ScaleZ, 0.25);
  EXPECT_FALSE(dst.MinMaxValid);
  EXPECT_EQ(dst.calls.back(), ImageChange::Digits);
  EXPECT_TRUE(src.calls.empty());

  // Nothing to filter: the destination is the plain copy, and the source is not marked.
  ImBufMeanFilter(&src, &dst, &r, nullptr, 1, kX);
  EXPECT_EQ(DigitsOf(dst), (Digits{1, 2, 3, 4, 5}));
  ImBufMeanFilter(&src, nullptr, &r, nullptr, 1, kX);
  EXPECT_TRUE(src.calls.empty());
}

TEST(MeanFilterTest, WindowAndArgumentFailures) {
  TImBufValid img, empty;
  // The sides differ so that a window of 255 is too large along X but fits along Y.
  img.Alloc(255, 300, 1);
  std::fill_n(img.Data, img.Count, int16_t{7});
  TValidField otherSize, noBytes;
  otherSize.Alloc(3, 3, 1);
  struct Case {
    TImBuf* src;
    TValidField* mask;
    int width;
    unsigned dirBits;
    int32_t code;
  };
  const Case cases[] = {
      {nullptr, nullptr, 3, kX, -103}, {&empty, nullptr, 3, kX, -116},  {&img, &otherSize, 3, kX, -117},
      {&img, &noBytes, 3, kX, 0},
      {&img, nullptr, 256, kX, -53},   {&img, nullptr, 256, 0, -53},     // width tested before the rest
      {&img, nullptr, 255, kX, -53},   // the region is 255 wide: the window must be smaller
      {&img, nullptr, 254, kX, -53},   // made odd: 255
      {&img, nullptr, 253, kX, 0},     {&img, nullptr, 255, kY, 0},      // 300 rows
      {&img, nullptr, 255, kX | kY, -53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " bits " << c.dirBits);
    // Each case needs a fresh record, because a call may overwrite it with the resolved region.
    TRoi r = TRoi::Full();
    const TErr err = ErrorOf([&] { ImBufMeanFilter(c.src, nullptr, &r, c.mask, c.width, c.dirBits); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, c.code != 0 ? 9 : 0);
  }
  EXPECT_EQ(DigitsOf(img), Digits(img.Count, 7));  // a mean of sevens, or untouched
}

// Along Y alone, the window of 9 is compared with the 6 rows and refused. With both directions the
// 40 columns are enough for it to pass, although the Y window is still longer than a column;
// clamping then repeats the edge pixels. The constant image keeps the digits out of the question,
// as only the codes matter here.
TEST(MeanFilterTest, YTestTakesTheWiderSideWhenBothDirectionsRun) {
  TImBufValid img;
  img.Alloc(40, 6, 1);
  std::fill_n(img.Data, img.Count, int16_t{4});
  TRoi r = TRoi::Full();
  EXPECT_EQ(CodeOf([&] { ImBufMeanFilter(&img, nullptr, &r, nullptr, 9, kY); }), -53);
  EXPECT_EQ(CodeOf([&] { ImBufMeanFilter(&img, nullptr, &r, nullptr, 9, kX | kY); }), 0);
}

}  // namespace
