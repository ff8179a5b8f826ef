#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_fixtures.h"
#include "imaging/parabola_filter.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;

// A 3-column image whose column x holds column(x, row) in every row.
template <class Column>
void FillColumns(TImBufValid& img, int sizeY, Column column) {
  img.Alloc(3, sizeY, 1);
  Digits digits(static_cast<size_t>(3) * sizeY);
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < 3; ++x) digits[static_cast<size_t>(y) * 3 + x] = column(x, y);
  }
  img.SetData(digits.data());
}

TEST(ImBufParabolaFilterYTest, RegionOf125RowsHas25ResultRowsBetweenZeroMargins) {
  TImBufValid img;
  // Column 0 constant, column 1 linear, column 2 the parabola (t - 50)^2 of the
  // worked example, t counted from the region's top (row 2).
  FillColumns(img, 130, [](int x, int y) -> int16_t {
    const int t = y - 2;
    return static_cast<int16_t>(x == 0 ? 700 : x == 1 ? 3 * y - 100 : (t - 50) * (t - 50));
  });
  const Digits before = DigitsOf(img);
  ChangeSpy<TImBufValid> spy;  // scale and digit announcements
  spy.Assign(&img, false);
  spy.calls.clear();
  TRoi r{0, 2, 3, 127};
  ImBufParabolaFilterY(&spy, &r);
  for (int y = 0; y < 130; ++y) {
    SCOPED_TRACE(y);
    const bool outside = y < 2 || y >= 127;
    const bool margin = y < 2 + 50 || y >= 127 - 50;
    for (int x = 0; x < 3; ++x) {
      if (outside) {
        EXPECT_EQ(spy.At(x, y), before[static_cast<size_t>(y) * 3 + x]);
      } else if (margin || x < 2) {
        EXPECT_EQ(spy.At(x, y), 0) << x;
      }
    }
  }
  EXPECT_EQ(spy.At(2, 2 + 50), -22494);
  EXPECT_EQ(spy.ScaleZ, 0.001);
  EXPECT_EQ(spy.calls, (std::vector<unsigned>{0x02, 0x80}));
}

TEST(ImBufParabolaFilterYTest, SumBeyondTheDigitRangeSaturates) {
  TImBufValid img;
  // Every tap meets the extreme digit of its sign (the taps 50 +- 1 ... 29 are the
  // positive ones: 1 - (0.02 k)^2 exceeds the mean 0.6501 there), so the first
  // result row sums to about +-10^6 in columns 0 and 1.
  FillColumns(img, 125, [](int x, int y) -> int16_t {
    const int k = y - 50;
    const bool positiveTap = k != 0 && k * k <= 29 * 29;
    return positiveTap == (x == 0) ? int16_t{32767} : int16_t{-32768};
  });
  TRoi r = TRoi::Full();
  ImBufParabolaFilterY(&img, &r);
  EXPECT_EQ(img.At(0, 50), 32767);
  EXPECT_EQ(img.At(1, 50), -32768);
}

TEST(ImBufParabolaFilterYTest, FailuresLeaveTheImageUnchanged) {
  TImBufValid img, empty;
  FillColumns(img, 124, [](int, int y) -> int16_t { return static_cast<int16_t>(y * y); });
  const Digits before = DigitsOf(img);
  TRoi r = TRoi::Full();
  const TErr low = ErrorOf([&] { ImBufParabolaFilterY(&img, &r); });
  EXPECT_EQ(low.Code, -53);
  EXPECT_EQ(low.Module, 9);
  EXPECT_EQ(DigitsOf(img), before);
  EXPECT_EQ(img.ScaleZ, 1);
  EXPECT_EQ(CodeOf([&] { ImBufParabolaFilterY(nullptr, &r); }), -103);
  EXPECT_EQ(CodeOf([&] { ImBufParabolaFilterY(&empty, &r); }), -116);
}

}  // namespace
