/*
 * Runs the height prefilter over one-row images and compares each pixel's digit and validity flag
 * with a table, one row per load mode. The filter takes its mode and Z range from the shared
 * PreFilterSettings, so these are set before each call, and it turns heights into digits through
 * the image's ScaleZ. An image without samples and a null image must pass through without effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/evaluation.h"
#include "api/fixed_parameters.h"

namespace {

// The lowest int16_t value marks an invalid pixel, both in the input digits and in the filtered
// image.
constexpr int16_t kOut = -32768;

struct PrefilterCase {
  const char* what;
  int32_t loadMode;
  double zLow;
  double zHigh;
  std::vector<int16_t> digits;
  std::vector<int16_t> expected;  // kOut where the pixel becomes invalid
};

// Height of one digit 0.01: ZRange -2 to 2 is the band of digits -200 to 200.
TEST(PrefilterHeightImageTest, BandsOfEachLoadMode) {
  // The lowest level is sought in the whole image: in mode 3 the digit -300 is the lowest and
  // already outside the band, so -120 stays. In mode 4 a gap of 20 digits (-100 to -80) removes
  // the lowest level, while gaps of 5 and 10 keep it.
  const PrefilterCase cases[] = {
      {"0: every digit above the lowest", 0, -2, 2, {kOut, -32767, 0, 32767}, {kOut, -32767, 0, 32767}},
      {"8: no band bit, the whole range", 8, -2, 2, {kOut, -32767, 500, 32767}, {kOut, -32767, 500, 32767}},
      {"1: the Z range", 1, -2, 2, {-201, -200, 0, 200, 201}, {kOut, -200, 0, 200, kOut}},
      {"1: a range beyond the digits saturates", 1, -1e9, 1e9, {kOut, -32767, 32767}, {kOut, -32767, 32767}},
      {"2: the lowest level goes", 2, -2, 2, {-100, -100, 0, 50}, {kOut, kOut, 0, 50}},
      {"3: the Z range above the lowest level", 3, -2, 2, {-150, -120, 0, 300}, {kOut, -120, 0, kOut}},
      {"3: a lowest level below the band changes nothing", 3, -2, 2, {-300, -120, 0}, {kOut, -120, 0}},
      {"4: an isolated lowest level goes", 4, -2, 2, {-100, -80, 0}, {kOut, -80, 0}},
      {"4: a lowest level 5 below the next stays", 4, -2, 2, {-100, -95, 0}, {-100, -95, 0}},
      {"4: 10 below the next stays", 4, -2, 2, {-100, -90, 0}, {-100, -90, 0}},
      {"6: bit 2 decides", 6, -2, 2, {-100, -95, 0}, {-100, -95, 0}},
  };
  for (const PrefilterCase& c : cases) {
    PreFilterSettings() = {c.loadMode, c.zLow, c.zHigh};
    TImBufValid img;
    img.Alloc(static_cast<int>(c.digits.size()), 1, 1);
    img.ScaleZ = 0.01;
    img.SetData(c.digits.data());
    PrefilterHeightImage(&img);
    // The loop below indexes Valid.Data by pixel, so the map must be as long as the image.
    ASSERT_EQ(img.Valid.Count, img.Count) << c.what;
    for (size_t i = 0; i < c.digits.size(); ++i) {
      EXPECT_EQ(img.Data[i], c.expected[i]) << c.what << ", pixel " << i;
      EXPECT_EQ(img.Valid.Data[i] != 0, c.expected[i] != kOut) << c.what << ", pixel " << i;
    }
  }
  PreFilterSettings() = TPreFilterSettings();
}

TEST(PrefilterHeightImageTest, NothingForAnImageWithoutSamples) {
  TImBufValid empty;
  PrefilterHeightImage(&empty);
  PrefilterHeightImage(nullptr);
  EXPECT_FALSE(empty.Valid.HasData());
}

}  // namespace
