/*
 * Checks the histogram, extremes, mean and centre of gravity taken over the pixels that a region
 * and an optional mask select. Each test fills a small image with known digits, calls one function
 * and compares its outputs with values worked out by hand. The region is passed by address and
 * comes back resolved to the image, so a later call with the same record starts from the region
 * the previous call used. Failures are thrown as TErr, which ErrorOf and CodeOf turn into values
 * to compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "image_fixtures.h"
#include "imaging/image_statistics.h"
#include "imaging/valid_image.h"

namespace {

std::vector<double> SamplesOf(const TdLBuffer& line) {
  return std::vector<double>(line.GetData(), line.GetData() + line.Count);
}

// A digit's class is floor((digit - min) * K) with K = classes / (max - min + 1). Here K = 1000 /
// 1000 = 1, and each of the 1000 pixels has its own digit, so each class holds 0.1 percent.
// Without the + 1 the digit 1099 would land in class 1000, past the end.
TEST(ImBufHistogramTest, OneDigitPerClassWhenTheClassesMatchTheRange) {
  TImBufValid img;
  FillRamp(img, 50, 20, 100);  // digits 100 ... 1099
  img.ScaleZ = 0.5;
  TRoi r = TRoi::Full();
  TdLBuffer out;
  ImBufHistogram(&img, &r, nullptr, 1000, &out);
  ASSERT_EQ(out.Count, 1000);
  // The class width in heights is (max - min) * ScaleZ / (classes - 1) = 0.5, and the first class
  // is centred half a width above the lowest height: 50 + 0.25. The samples are already
  // percentages, so the Z axis stays at scale 1 and offset 0.
  EXPECT_DOUBLE_EQ(out.ScaleX, 999 * 0.5 / 999);
  EXPECT_DOUBLE_EQ(out.OffsetX, 100 * 0.5 + 0.5 / 2);
  EXPECT_EQ(out.ScaleZ, 1);
  EXPECT_EQ(out.OffsetZ, 0);
  const std::vector<double> samples = SamplesOf(out);
  EXPECT_DOUBLE_EQ(samples.front(), 0.1);
  EXPECT_DOUBLE_EQ(samples.back(), 0.1);  // the digit 1099 in class 999
  EXPECT_NEAR(std::accumulate(samples.begin(), samples.end(), 0.0), 100, 1e-9);
}

TEST(ImBufHistogramTest, ClassesOfSeveralDigitsAndDigitsSpreadOverClasses) {
  TImBufValid img;
  TRoi r = TRoi::Full();
  TdLBuffer out;
  // Five digits in two classes: K = 2 / 5, floor(0, 0.4, 0.8, 1.2, 1.6) = 0 0 0 1 1.
  AllocWith(img, 5, 1, {4, 0, 3, 1, 2});
  ImBufHistogram(&img, &r, nullptr, 2, &out);
  EXPECT_EQ(SamplesOf(out), (std::vector<double>{60, 40}));
  EXPECT_DOUBLE_EQ(out.ScaleX, 4);
  EXPECT_DOUBLE_EQ(out.OffsetX, 2);
  // Two digits in ten classes: K = 5, the digits land in classes 0 and 5.
  AllocWith(img, 4, 1, {7, 8, 8, 8});
  ImBufHistogram(&img, &r, nullptr, 10, &out);
  EXPECT_EQ(SamplesOf(out), (std::vector<double>{25, 0, 0, 0, 0, 75, 0, 0, 0, 0}));
}

// The 9 is in the region but masked out, and -32768 is outside the region; neither may widen the
// range, which stays 2 to 4. Three pixels remain, so each is a third of the total, not a quarter
// of the region or a sixth of the image.
TEST(ImBufHistogramTest, MaskSelectsPixelsAndSetsThePercentageBase) {
  TImBufValid img;
  AllocWith(img, 3, 2, {1, 2, 3,
                        -32768, 9, 4});
  TValidField mask;
  FillMask(mask, 3, 2, {1, 1, 1,
                        0, 0, 1});
  TRoi r{1, -1, -1, -1};  // columns 1 and 2: digits 2, 3 and 4
  TdLBuffer out;
  ImBufHistogram(&img, &r, &mask, 3, &out);
  EXPECT_EQ(r, (TRoi{1, 0, 3, 2}));
  const std::vector<double> samples = SamplesOf(out);
  ASSERT_EQ(samples.size(), 3u);
  for (double sample : samples) EXPECT_DOUBLE_EQ(sample, 100.0 / 3);
  EXPECT_DOUBLE_EQ(out.OffsetX, 2 + 1.0 / 2);
}

TEST(ImBufHistogramTest, RefusesWhatHasNoRangeOrNoClasses) {
  TImBufValid img;
  AllocWith(img, 2, 2, {5, 5, 5, 5});
  TRoi r = TRoi::Full();
  TdLBuffer out;
  EXPECT_EQ(CodeOf([&] { ImBufHistogram(&img, &r, nullptr, 100, &out); }), -104);  // constant
  AllocWith(img, 2, 2, {1, 2, 3, 4});
  // This mask has bytes, all zero, so it selects no pixel. A mask without bytes would mean no mask
  // at all.
  TValidField none;
  none.Alloc(2, 2, 0);
  EXPECT_EQ(CodeOf([&] { ImBufHistogram(&img, &r, &none, 100, &out); }), -104);  // nothing selected
  // The class width divides by classes - 1, so at least two classes are needed.
  for (int bins : {1, 0, -5}) {
    SCOPED_TRACE(bins);
    const TErr err = ErrorOf([&] { ImBufHistogram(&img, &r, nullptr, bins, &out); });
    EXPECT_EQ(err.Code, -100);
    EXPECT_EQ(err.Module, 9);
  }
  EXPECT_EQ(CodeOf([&] { ImBufHistogram(&img, &r, nullptr, 100, nullptr); }), -103);
  TValidField other;
  other.Alloc(3, 2, 1);
  EXPECT_EQ(CodeOf([&] { ImBufHistogram(&img, &r, &other, 100, &out); }), -117);
}

// The 9 stands at (1, 1), (3, 1) and (0, 2). Row order meets (1, 1) first; a scan down the columns
// would report (0, 2).
TEST(ImBufMinMaxTest, FirstPixelInRowOrderHoldsTheMaximum) {
  TImBufValid img;
  AllocWith(img, 4, 3, {0, 1, 2, 3,
                        4, 9, 6, 9,
                        9, -7, 2, 1});
  TRoi r = TRoi::Full();
  int16_t min = 0, max = 0, maxX = 0, maxY = 0;
  int32_t count = 0;
  ImBufMinMax(&img, &r, &min, &max, nullptr, &maxX, &maxY, &count);
  EXPECT_EQ(min, -7);
  EXPECT_EQ(max, 9);
  EXPECT_EQ(maxX, 1);
  EXPECT_EQ(maxY, 1);
  EXPECT_EQ(count, -1);  // no mask
  // The region resolves to {2, 1, 4, 3} and holds 6 9 over 2 1, which leaves out the -7 at (1, 2).
  // The maximum is reported at image column 3, not at column 1 of the region.
  r = TRoi{2, 1, -1, -1};  // positions stay those of the image
  ImBufMinMax(&img, &r, &min, &max, nullptr, &maxX, &maxY);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 9);
  EXPECT_EQ(maxX, 3);
  EXPECT_EQ(maxY, 1);
}

TEST(ImBufMinMaxTest, MaskedScanCountsTheSelectedPixels) {
  TImBufValid img;
  // Wide enough for whole blocks of the row scan, with the maximum in the tail.
  img.Alloc(37, 2, 1);
  // With 37 digits to a row, index 40 is column 3 of row 1, 42 is column 5 and 72 is column 35.
  // Ignoring the mask would give 900 and -3 instead of 700 and -2.
  std::vector<int16_t> digits(74, 50);
  digits[5] = 900;   // masked out
  digits[40] = -3;   // masked out
  digits[42] = -2;
  digits[72] = 700;  // row 1, column 35
  img.SetData(digits.data());
  TValidField mask;
  mask.Alloc(37, 2, 1);
  // Index 3 holds an ordinary 50, so masking it changes nothing but the count: 74 - 3 = 71.
  mask.Data[5] = mask.Data[40] = mask.Data[3] = 0;
  TRoi r = TRoi::Full();
  int16_t min = 0, max = 0, maxX = 0, maxY = 0;
  int32_t count = 0;
  ImBufMinMax(&img, &r, &min, &max, &mask, &maxX, &maxY, &count);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(max, 700);
  EXPECT_EQ(maxX, 35);
  EXPECT_EQ(maxY, 1);
  EXPECT_EQ(count, 71);
}

// The minimum starts at the largest int16_t and the maximum at the smallest, so that the first
// digit seen replaces both. With nothing selected they come back as they are and no error is
// thrown, unlike in the histogram and the mean. A caller has to look at the count of 0 or the
// position -1 before using them.
TEST(ImBufMinMaxTest, NothingSelectedLeavesTheStartValues) {
  TImBufValid img;
  AllocWith(img, 2, 1, {3, 4});
  TValidField none;
  none.Alloc(2, 1, 0);
  TRoi r = TRoi::Full();
  int16_t min = 0, max = 0, maxX = 0, maxY = 0;
  int32_t count = 5;
  ImBufMinMax(&img, &r, &min, &max, &none, &maxX, &maxY, &count);
  EXPECT_EQ(min, 32767);
  EXPECT_EQ(max, -32768);
  EXPECT_EQ(maxX, -1);
  EXPECT_EQ(maxY, -1);
  EXPECT_EQ(count, 0);
}

TEST(ImBufMinMaxTest, NullOutputsFailInTheFrame) {
  TImBufValid img;
  AllocWith(img, 2, 1, {3, 4});
  TRoi r = TRoi::Full();
  int16_t value = 0;
  // One output is null in each pass, first min and then max, so that each is shown to be checked
  // by itself.
  for (int which = 0; which < 2; ++which) {
    int16_t* min = which ? &value : nullptr;
    int16_t* max = which ? nullptr : &value;
    const TErr err = ErrorOf([&] { ImBufMinMax(&img, &r, min, max, nullptr); });
    EXPECT_EQ(err.Code, -103);
    EXPECT_EQ(err.Module, 9);
  }
  TImBufValid empty;
  EXPECT_EQ(ErrorOf([&] { ImBufMinMax(&empty, &r, &value, &value, nullptr); }).Code, -116);
}

TEST(ImBufMeanTest, MeanOfTheRegionOrOfTheSelectedPixels) {
  TImBufValid img;
  AllocWith(img, 3, 2, {1, 2, 100,
                        3, 4, 100});
  TRoi r{0, 0, 2, 2};
  double mean = -1;
  ImBufMean(&img, &r, &mean, nullptr);
  EXPECT_EQ(mean, 2.5);
  TValidField mask;
  // The selected digits are 2, 100 and 4, which sum to 106. The byte 7 counts its pixel once; it
  // is not a weight.
  FillMask(mask, 3, 2, {0, 1, 1,
                        0, 7, 0});  // any non-zero byte selects
  r = TRoi::Full();
  ImBufMean(&img, &r, &mean, &mask);
  EXPECT_DOUBLE_EQ(mean, 106.0 / 3);
  TValidField empty;  // without bytes: no mask
  ImBufMean(&img, &r, &mean, &empty);
  EXPECT_DOUBLE_EQ(mean, 210.0 / 6);
}

TEST(ImBufMeanTest, FailuresOfTheMean) {
  TImBufValid img;
  FillRamp(img, 20, 10, 0);
  TRoi r = TRoi::Full();
  double mean = 7;
  TValidField none;
  none.Alloc(20, 10, 0);
  EXPECT_EQ(CodeOf([&] { ImBufMean(&img, &r, &mean, &none); }), -104);
  // The output is set to 0 even though the call throws, so the 7 it held before is lost.
  EXPECT_EQ(mean, 0);
  TValidField small;
  small.Alloc(10, 10, 1);
  EXPECT_EQ(CodeOf([&] { ImBufMean(&img, &r, &mean, &small); }), -117);
  const TErr err = ErrorOf([&] { ImBufMean(&img, &r, nullptr, nullptr); });
  EXPECT_EQ(err.Code, -103);
  EXPECT_EQ(err.Module, 9);
  // A Right of 0 is refused with a code of its own, whereas -1 stands for the image's width.
  r = TRoi{0, 0, 0, 10};
  EXPECT_EQ(CodeOf([&] { ImBufMean(&img, &r, &mean, nullptr); }), -120);
}

// Each pixel at or below the threshold counts once, whatever its digit: x = (1 + 3 + 3) / 3 and y
// = (0 + 1 + 2) / 3. Weighting by the digits would give x = 32 / 14 instead.
TEST(ImBufCenterOfGravityTest, MeanPositionOfThePixelsAtOrBelowTheThreshold) {
  TImBufValid img;
  AllocWith(img, 4, 3, {9, 5, 9, 9,
                        9, 9, 9, 4,
                        6, 9, 9, 5});
  TRoi r = TRoi::Full();
  double meanX = -1, meanY = -1;
  int32_t count = -1;
  ImBufCenterOfGravity(&img, &r, nullptr, 5, &meanX, &meanY, &count);
  EXPECT_EQ(count, 3);  // (1, 0), (3, 1), (3, 2)
  EXPECT_DOUBLE_EQ(meanX, 7.0 / 3);
  EXPECT_DOUBLE_EQ(meanY, 1.0);
  TValidField mask;
  FillMask(mask, 4, 3, {1, 0, 1, 1,
                        1, 1, 1, 1,
                        1, 1, 1, 1});
  // The region drops row 0, and the threshold of 6 now lets in the pixel at (0, 2): x = (3 + 0 +
  // 3) / 3 and y = (1 + 2 + 2) / 3, still counted from the image's origin.
  r = TRoi{0, 1, 4, 3};
  ImBufCenterOfGravity(&img, &r, &mask, 6, &meanX, &meanY, &count);
  EXPECT_EQ(count, 3);  // (3, 1), (0, 2), (3, 2)
  EXPECT_DOUBLE_EQ(meanX, 2.0);
  EXPECT_DOUBLE_EQ(meanY, 5.0 / 3);
}

// A centre of (0, 0) is also a possible real result, so only the count of 0 tells the two apart.
// The outputs start at -1 to show that they are written.
TEST(ImBufCenterOfGravityTest, NoPixelLowEnoughGivesZerosWithoutError) {
  TImBufValid img;
  AllocWith(img, 2, 1, {7, 8});
  TRoi r = TRoi::Full();
  double meanX = -1, meanY = -1;
  int32_t count = -1;
  ImBufCenterOfGravity(&img, &r, nullptr, 6, &meanX, &meanY, &count);
  EXPECT_EQ(meanX, 0);
  EXPECT_EQ(meanY, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CodeOf([&] { ImBufCenterOfGravity(&img, &r, nullptr, 6, &meanX, nullptr, &count); }), -103);
  EXPECT_EQ(CodeOf([&] { ImBufCenterOfGravity(nullptr, &r, nullptr, 6, &meanX, &meanY, &count); }), -103);
}

}  // namespace
