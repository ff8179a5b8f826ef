/*
 * Runs the median filter on small images with hand-checked digits, then on input it must refuse.
 * Each test allocates an image, passes it with a region the filter may rewrite, and compares
 * digits, region or error afterwards. Failures are caught as error values, so code and module can
 * be checked. The last test puts the mean and gap filters through the same null-region check.
 */
#include "imaging/median_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image_fixtures.h"
#include "imaging/gap_filling.h"
#include "imaging/mean_filter.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;

TEST(MedianFilterTest, RemovesASaltPixelInsideTheRegion) {
  ChangeSpy<TImBufValid> img;
  AllocWith(img, 6, 5, {5, 5, 5, 5, 5, 9,
                        5, 5, 5, 5, 5, 5,
                        5, 5, 900, 5, 5, 5,
                        5, 5, 5, 5, 5, 5,
                        5, 5, 5, 5, 5, 5});
  // Drops the announcements made while allocating, so that the last one checked below comes from
  // the filter.
  img.calls.clear();
  // The bottom of -1 stands for the image height and comes back as 5.
  TRoi r{0, 0, 5, -1};  // columns 0 to 4: the pixel (5, 0) lies outside
  ImBufMedianFilter(&img, &r);
  EXPECT_EQ(r, (TRoi{0, 0, 5, 5}));
  EXPECT_EQ(DigitsOf(img), (Digits{5, 5, 5, 5, 5, 9,
                                   5, 5, 5, 5, 5, 5,
                                   5, 5, 5, 5, 5, 5,
                                   5, 5, 5, 5, 5, 5,
                                   5, 5, 5, 5, 5, 5}));
  // The 900 was the maximum and is now gone, so limits taken earlier no longer hold.
  EXPECT_FALSE(img.MinMaxValid);
  EXPECT_EQ(img.calls.back(), ImageChange::Digits);
}

TEST(MedianFilterTest, RegionBorderKeepsItsDigits) {
  TImBufValid img;
  AllocWith(img, 4, 4, {1, 2, 3, 4,
                        5, 6, 7, 8,
                        9, 10, 50, 12,
                        13, 14, 15, 100});
  TRoi r = TRoi::Full();  // 4 x 4 is the smallest region that runs
  ImBufMedianFilter(&img, &r);
  // The window of the 50 sorts to 6, 7, 8, 10, 12, 14, 15, 50, 100, whose middle is 12; 6, 7 and
  // 10 are already their own medians.
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2, 3, 4,
                                   5, 6, 7, 8,
                                   9, 10, 12, 12,
                                   13, 14, 15, 100}));  // only the four inner pixels have windows
}

TEST(MedianFilterTest, FailuresLeaveTheImageAndCarryModule9) {
  TImBufValid img, empty;
  img.Alloc(10, 10, 1);
  // 101 is prime, so all 100 digits differ and stray filtering would show.
  for (int i = 0; i < img.Count; ++i) img.Data[i] = static_cast<int16_t>(i * 37 % 101);
  const Digits before = DigitsOf(img);
  struct Case {
    TImBuf* img;
    TRoi region;
    int32_t code;
  };
  // Three columns or rows are too few (-104), while left equal to right covers no pixel and gives
  // -118.
  const Case cases[] = {
      {nullptr, TRoi::Full(), -103}, {&empty, TRoi::Full(), -116}, {&img, {0, 0, 3, 10}, -104},
      {&img, {0, 0, 10, 3}, -104},   {&img, {4, 4, 4, 8}, -118},
  };
  for (const Case& c : cases) {
    TRoi r = c.region;
    const TErr err = ErrorOf([&] { ImBufMedianFilter(c.img, &r); });
    EXPECT_EQ(err.Code, c.code) << r;
    EXPECT_EQ(err.Module, 9);
  }
  EXPECT_EQ(DigitsOf(img), before);
}

// The region is written back (the one used), so a null one is refused like a null
// image, by all three filters.
TEST(ImageFiltersTest, NullRegionFailsWith103) {
  TImBufValid img;
  img.Alloc(8, 8, 1);
  std::fill_n(img.Data, img.Count, int16_t{3});
  TValidField mask;
  mask.AllocLike(&img, 1);
  const TErr median = ErrorOf([&] { ImBufMedianFilter(&img, nullptr); });
  const TErr mean = ErrorOf([&] { ImBufMeanFilter(&img, nullptr, nullptr, nullptr, 3, MeanFilterDirection::AlongX); });
  const TErr gaps = ErrorOf([&] { ImBufFillGaps(&img, nullptr, nullptr, &mask, 2, 2); });
  for (const TErr& err : {median, mean, gaps}) {
    EXPECT_EQ(err.Code, -103);
    EXPECT_EQ(err.Module, 9);
  }
}

}  // namespace
