// The vector passes of the min/max cache against their plain forms, on random
// blocks of every length around the vector width and on the extreme digits.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/digit_range.h"
#include "imaging/valid_image.h"

namespace {

std::vector<int16_t> RandomDigits(std::mt19937& random, int32_t count, int16_t lo, int16_t hi) {
  std::uniform_int_distribution<int32_t> digit(lo, hi);
  std::vector<int16_t> digits(static_cast<size_t>(count));
  for (int16_t& d : digits) d = static_cast<int16_t>(digit(random));
  return digits;
}

TEST(DigitRangeTest, VectorPassesAgreeWithThePlainForms) {
  std::mt19937 random(7);
  // Narrow and full digit ranges, so that ties, the floor itself and the extremes occur.
  const int16_t bands[][2] = {{-3, 3}, {INT16_MIN, INT16_MAX}, {INT16_MIN, INT16_MIN + 2}, {INT16_MAX - 2, INT16_MAX}};
  for (int32_t count : {1, 2, 7, 8, 9, 15, 16, 17, 31, 100, 3001}) {
    for (const auto& band : bands) {
      for (int repeat = 0; repeat < 20; ++repeat) {
        const std::vector<int16_t> d = RandomDigits(random, count, band[0], band[1]);
        int16_t lo = 0, hi = 0, plainLo = 0, plainHi = 0;
        DigitRange(d.data(), count, &lo, &hi);
        DigitRangePlain(d.data(), count, &plainLo, &plainHi);
        ASSERT_EQ(lo, plainLo) << count;
        ASSERT_EQ(hi, plainHi) << count;
        std::vector<int16_t> copy(d.size(), 0);
        int16_t copyLo = 0, copyHi = 0;
        CopyDigitsWithRange(copy.data(), d.data(), count, &copyLo, &copyHi);
        ASSERT_EQ(copy, d) << count;
        ASSERT_EQ(copyLo, plainLo) << count;
        ASSERT_EQ(copyHi, plainHi) << count;
        for (int16_t floor : {plainLo, d[0], band[0], static_cast<int16_t>(band[1] - 1), int16_t{INT16_MAX}}) {
          ASSERT_EQ(SmallestDigitAbove(d.data(), count, floor), SmallestDigitAbovePlain(d.data(), count, floor))
              << count << " above " << floor;
        }
      }
    }
  }
  EXPECT_EQ(SmallestDigitAbove(nullptr, 0, 0), INT16_MAX);
}

// The extreme digit sits in the last, partial vector, which the vector pass reads
// overlapping the one before.
TEST(DigitRangeTest, FindsExtremesInTheLastPartialVector) {
  std::vector<int16_t> d(13, 5);
  d[12] = -32768;
  d[11] = 32767;
  d[10] = 6;
  int16_t lo = 0, hi = 0;
  DigitRange(d.data(), 13, &lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(SmallestDigitAbove(d.data(), 13, 5), 6);
}

TEST(DigitRangeTest, ImageCacheUsesThePasses) {
  TImBufValid img;
  img.Alloc(5, 3, 1);
  const int16_t digits[15] = {4, -32768, 9, 9, -32768, 7, 12, 5, 5, -2, 30, 8, -32768, 11, 3};
  img.SetData(digits);
  img.UpdateMinMax();
  EXPECT_EQ(img.MinDigit, -32768);
  EXPECT_EQ(img.MaxDigit, 30);
  EXPECT_EQ(img.GetMinAboveMin(), -2);
}

}  // namespace
