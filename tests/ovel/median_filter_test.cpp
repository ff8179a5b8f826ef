/*
 * Checks the median filter against hand-made images and against a brute-force median. The filter
 * replaces a pixel when its whole window lies inside the region and copies the input everywhere
 * else, so the output is a complete image. Regions are half-open: Right and Bottom are the first
 * column and row outside. The output buffers start out filled with a sentinel, which exposes
 * elements the filter failed to write, or wrote although it refused the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ovel/ovel.h"

namespace {

// A value the hand-made images do not contain, so finding it in an output means that the element
// was not written.
constexpr int16_t kSentinel = -12345;

// The pixels lie row by row, and at() does not check its range: x must be below width and y below
// height.
struct Image {
  uint16_t width, height;
  std::vector<int16_t> digits;
  int16_t& at(int x, int y) { return digits[static_cast<size_t>(y) * width + x]; }
};

// Filters with a square window into a fresh buffer. The final 2 is the size of a pixel in bytes;
// ok receives the return value when the caller wants it.
std::vector<int16_t> Filter(const Image& image, TOvelRegion region, uint16_t window = 3, bool* ok = nullptr) {
  std::vector<int16_t> out(image.digits.size(), kSentinel);
  const bool result = Ovel_MedianFilterLine(out.data(), image.digits.data(), image.width, image.height, region,
                                            window, window, 2);
  if (ok != nullptr) *ok = result;
  return out;
}

TEST(MedianFilterLine, RemovesAnImpulseAndCopiesEverythingElse) {
  Image image{8, 6, std::vector<int16_t>(48, 5)};
  image.at(3, 2) = 1000;  // inside the region
  image.at(0, 0) = -7;    // outside the region: copied
  bool ok = false;
  // The region covers columns 1 to 6 and rows 1 to 4, so 3 x 3 windows fit around columns 2 to 5
  // and rows 2 to 3.
  const std::vector<int16_t> out = Filter(image, {1, 1, 7, 5}, 3, &ok);
  ASSERT_TRUE(ok);
  Image expected = image;
  // The window holds eight 5s and one 1000, so its median is 5.
  expected.at(3, 2) = 5;
  EXPECT_EQ(out, expected.digits);
}

TEST(MedianFilterLine, KeepsTheRegionBorderWhoseWindowLeavesTheRegion) {
  Image image{6, 6, std::vector<int16_t>(36, 0)};
  // These four lie on the outermost columns and rows of the region, 1 and 4, where a 3 x 3 window
  // sticks out; they must be copied.
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{1, 3}, std::pair{4, 4}}) image.at(x, y) = 900;
  image.at(2, 2) = 900;  // the one impulse strictly inside the region
  const std::vector<int16_t> out = Filter(image, {1, 1, 5, 5});
  Image expected = image;
  // Its window also contains three of the border impulses: four 900s against five 0s still give 0.
  expected.at(2, 2) = 0;
  EXPECT_EQ(out, expected.digits);
}

// Every element of out is written (it starts as a sentinel): the median where the
// window lies in the region, the input elsewhere, for regions inside, along the
// edges of and narrower than the window, with windows 3 and 5.
TEST(MedianFilterLine, GivesTheMedianOfEveryFullWindow) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> digit(-32768, 32767);
  Image image{23, 17, std::vector<int16_t>(23 * 17)};
  for (int16_t& d : image.digits) d = static_cast<int16_t>(digit(random));
  // In order: inside the image, the whole image, 4 columns at the left edge, 3 at the right edge,
  // and 2 columns, where neither window fits and the result is a plain copy.
  const TOvelRegion regions[] = {{2, 1, 21, 16}, {0, 0, 23, 17}, {0, 5, 4, 17}, {20, 0, 23, 17}, {5, 5, 7, 12}};
  for (const TOvelRegion& region : regions) {
    for (const uint16_t window : {uint16_t{3}, uint16_t{5}}) {
      SCOPED_TRACE(testing::Message() << region.Left << " " << region.Top << " " << region.Right << " "
                                      << region.Bottom << ", window " << window);
      const std::vector<int16_t> out = Filter(image, region, window);
      const int half = window / 2;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          int16_t expected = image.at(x, y);
          // For the first region and window 5, half is 2 and x runs from 4 to 18: 18 + 2 = 20 is
          // the last column before Right = 21.
          if (x - half >= region.Left && x + half < region.Right && y - half >= region.Top &&
              y + half < region.Bottom) {
            std::vector<int16_t> samples;
            for (int dy = -half; dy <= half; ++dy) {
              for (int dx = -half; dx <= half; ++dx) samples.push_back(image.at(x + dx, y + dy));
            }
            std::sort(samples.begin(), samples.end());
            // The sample count is odd, so the median is one element: index 4 of 9 or 12 of 25.
            expected = samples[samples.size() / 2];
          }
          // ASSERT ends the test at the first wrong pixel instead of reporting hundreds.
          ASSERT_EQ(out[static_cast<size_t>(y) * image.width + x], expected) << x << "," << y;
        }
      }
    }
  }
}

TEST(MedianFilterLine, ALargerWindowRemovesALargerSpot) {
  Image image{9, 9, std::vector<int16_t>(81, 1)};
  for (int y = 3; y <= 5; ++y) {
    for (int x = 3; x <= 5; ++x) image.at(x, y) = 500;  // 9 of the 25 pixels of a 5 x 5 window
  }
  // At the centre of the spot the small window sees nothing but 500s, so the spot survives.
  EXPECT_EQ(Filter(image, {0, 0, 9, 9}, 3)[4 * 9 + 4], 500);
  // The 16 background pixels outnumber the 9 of the spot, so the middle one of the 25 is 1.
  EXPECT_EQ(Filter(image, {0, 0, 9, 9}, 5)[4 * 9 + 4], 1);
}

TEST(MedianFilterLine, RefusesBadArgumentsWithoutWriting) {
  Image image{4, 4, std::vector<int16_t>(16, 1)};
  std::vector<int16_t> out(16, kSentinel);
  // Each call below changes one argument of an otherwise valid request on a 4 x 4 image, so the
  // refusal can be traced to that argument.
  const auto refused = [&](int16_t* target, const int16_t* source, TOvelRegion region, uint16_t wx, uint16_t wy,
                           int32_t bytes) {
    return !Ovel_MedianFilterLine(target, source, 4, 4, region, wx, wy, bytes);
  };
  const TOvelRegion all{0, 0, 4, 4};
  EXPECT_TRUE(refused(nullptr, image.digits.data(), all, 3, 3, 2));
  EXPECT_TRUE(refused(out.data(), nullptr, all, 3, 3, 2));
  // Filtering in place is refused: windows further on would read pixels already replaced.
  EXPECT_TRUE(refused(image.digits.data(), image.digits.data(), all, 3, 3, 2));
  EXPECT_TRUE(refused(out.data(), image.digits.data(), {0, 0, 5, 4}, 3, 3, 2));
  EXPECT_TRUE(refused(out.data(), image.digits.data(), {-1, 0, 4, 4}, 3, 3, 2));
  // Left beyond Right is an error, unlike Left equal to Right, which is an empty region and
  // accepted.
  EXPECT_TRUE(refused(out.data(), image.digits.data(), {3, 0, 2, 4}, 3, 3, 2));
  EXPECT_TRUE(refused(out.data(), image.digits.data(), all, 4, 3, 2));
  // 257 is odd, so here the size of the window is refused, not its parity.
  EXPECT_TRUE(refused(out.data(), image.digits.data(), all, 3, 257, 2));
  EXPECT_TRUE(refused(out.data(), image.digits.data(), all, 3, 3, 1));
  EXPECT_EQ(out, std::vector<int16_t>(16, kSentinel));
  // An empty region leaves a plain copy.
  EXPECT_EQ(Filter(image, {2, 2, 2, 2}), image.digits);
}

}  // namespace
