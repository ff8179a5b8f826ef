#include "imaging/peak_finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_fixtures.h"

namespace {

using Indices = std::vector<int32_t>;

std::vector<int32_t> ElementsOf(const TIntAr& array) {
  return std::vector<int32_t>(array.GetData(), array.GetData() + array.Count);
}

struct PeakCase {
  std::vector<double> profile;
  double threshold;
  Indices maxima;
  Indices minima;
};

TEST(ProfileFindPeaksTest, Profiles) {
  const PeakCase cases[] = {
      {{0, 1, 2, 1, 0, 1, 3, 1, 0}, 0.5, {2, 6}, {0, 4, 8}},
      // The maximum at 2 is 2 above both valleys and not higher than the one at 6:
      // pruned, with the valley at 4.
      {{0, 1, 2, 1, 0, 1, 3, 1, 0}, 2.5, {6}, {0, 8}},
      {{0, 1, 2, 1, 0, 1, 3, 1, 0}, 0, {2, 6}, {}},  // every maximum, no minima
      {{0, 2, 2, 2, 0, 1, 0}, 0.5, {2, 5}, {0, 4, 6}},  // a plateau counts at trunc((1 + 3) / 2)
      {{3, 1, 1, 2, 0, 1, 1, 1, 0, 0}, 0.5, {3, 6}, {1, 4, 9}},  // the first lowest sample of the descent
      {{2, 0, 1, 1, 0, 0, 2, 0}, 0.5, {2, 6}, {1, 4, 7}},     // a bottom plateau at its midpoint
      {{0, 1, 2, 3, 2, 3, 4, 5}, 0.5, {3}, {}},               // one maximum: kept, no minima
      {{0, 1, 2, 3, 2.8, 3, 4, 5}, 0.5, {}, {}},              // one maximum, 0.2 above a valley: dropped
      {{5, 4, 3, 2, 1}, 1, {}, {}},                            // falling only
      {{1, 1, 1, 1, 1}, 1, {}, {}},
      {{3, 2, 1, 2, 1}, 0.5, {}, {}},  // the descent ends too late for a peak to count
      // Pruning the maximum at 1 leaves the one at 3 alone, 0.2 above its right valley:
      // a lone maximum left by pruning is kept.
      {{0, 1, 0.5, 3, 2.8}, 1, {3}, {0, 4}},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << ", " << c.profile.size() << " samples");
    TdLBuffer line;
    line.SetSize(static_cast<int>(c.profile.size()));
    for (size_t i = 0; i < c.profile.size(); ++i) line.Set(static_cast<int>(i), c.profile[i]);
    TIntAr maxima, minima;
    minima.SetSize(3);  // stale contents are cleared
    ProfileFindPeaks(&line, &maxima, &minima, c.threshold);
    EXPECT_EQ(ElementsOf(maxima), c.maxima);
    EXPECT_EQ(ElementsOf(minima), c.minima);
    TIntAr maximaOnly;
    ProfileFindPeaks(&line, &maximaOnly, nullptr, c.threshold);
    EXPECT_EQ(ElementsOf(maximaOnly), c.maxima);
  }
}

TEST(ProfileFindPeaksTest, FailuresCarryModule20) {
  TdLBuffer four, five;
  four.SetSize(4);
  five.SetSize(5);
  TIntAr maxima;
  struct Case {
    TdLBuffer* line;
    TIntAr* maxima;
    int32_t code;
  };
  const Case cases[] = {{nullptr, &maxima, -100}, {&four, &maxima, -27}, {&five, nullptr, -100}};
  for (const Case& c : cases) {
    const TErr err = ErrorOf([&] { ProfileFindPeaks(c.line, c.maxima, nullptr, 1); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, 20);
  }
}

}  // namespace
