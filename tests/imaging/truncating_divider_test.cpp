// The division of window sums, against the language's own truncating division.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/truncating_divider.h"

namespace {

// The largest sums that windows of `divisor` digits can reach, the multiples of the
// divisor around them and around 0, where a wrong multiplier is off first.
std::vector<int32_t> HardSums(int32_t divisor) {
  const int32_t top = divisor * 32768;  // magnitude of divisor digits of -32768
  std::vector<int32_t> sums;
  for (int32_t base : {0, divisor, top - divisor, top}) {
    for (int32_t delta = -2; delta <= 2; ++delta) {
      sums.push_back(base + delta);
      sums.push_back(-(base + delta));
    }
  }
  std::mt19937 random(static_cast<uint32_t>(divisor));
  std::uniform_int_distribution<int32_t> any(-top, top);
  for (int i = 0; i < 2000; ++i) sums.push_back(any(random));
  return sums;
}

TEST(TruncatingDividerTest, MatchesTruncatingDivisionForEveryOddWindow) {
  for (int32_t divisor = 3; divisor <= TTruncatingDivider::kMaxDivisor; divisor += 2) {
    const TTruncatingDivider divider(divisor);
    for (int32_t sum : HardSums(divisor)) {
      if (sum > divisor * 32767 || sum < -divisor * 32768) continue;  // no window reaches it
      ASSERT_EQ(divider.Divide(sum), sum / divisor) << sum << " / " << divisor;
    }
  }
}

TEST(TruncatingDividerTest, VectorLanesAgreeWithTheScalarForm) {
  for (int32_t divisor : {3, 31, 71, 255}) {
    const TTruncatingDivider divider(divisor);
    const std::vector<int32_t> sums = HardSums(divisor);
    for (size_t i = 0; i + 4 <= sums.size(); i += 4) {
      alignas(16) int32_t lanes[4] = {sums[i], sums[i + 1], sums[i + 2], sums[i + 3]};
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), divider.Divide(_mm_load_si128(reinterpret_cast<__m128i*>(lanes))));
      for (int k = 0; k < 4; ++k) ASSERT_EQ(lanes[k], sums[i + k] / divisor) << sums[i + k] << " / " << divisor;
    }
  }
}

#if defined(SARVELS_DEBUG_CHECKS)
// The build with debug checks stops at a divisor the error bound does not cover
// and at a sum beyond the bound, instead of dividing wrongly.
TEST(TruncatingDividerDeathTest, RefusesWhatTheCallerMustNotPass) {
  EXPECT_DEATH(TTruncatingDivider{4}, "debug check failed");
  EXPECT_DEATH(TTruncatingDivider{257}, "debug check failed");
  const TTruncatingDivider divider(3);
  EXPECT_DEATH(divider.Divide(int32_t{1} << 24), "debug check failed");
}
#endif

}  // namespace
