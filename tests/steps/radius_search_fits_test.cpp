// The search fits of the radius evaluation, built for all cut lines of a window at
// once, against the plain per-line fit (TRadiusRun::FitCircle) bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "steps/evaluation/radius_run.h"

namespace {

uint64_t Bits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A run of `lines` cut lines of `samples` heights each, the apex at the middle.
struct TSearchRun {
  TSearchRun(int32_t lines, int32_t samples, double step) {
    run.Settings.LineCount = lines;
    run.Settings.SampleCount = samples;
    run.Settings.ZeroId = samples / 2;
    run.Settings.Step = step;
    run.AllocateAbscissae();
    heights.resize(static_cast<size_t>(lines), std::vector<double>(static_cast<size_t>(samples)));
    valid.resize(static_cast<size_t>(lines), std::vector<char>(static_cast<size_t>(samples), 1));
    for (int32_t k = 0; k < lines; ++k) run.CutLines.push_back({heights[k].data(), valid[k].data()});
  }

  void ExpectSearchRadiiOfFitCircle(int32_t length) const {
    for (bool paired : {true, false}) {
      std::vector<double> radii;
      run.SearchRadii(0, length, radii, paired);
      ASSERT_EQ(radii.size(), heights.size());
      for (int32_t k = 0; k < run.Settings.LineCount; ++k) {
        const double plain = run.FitCircle(k, run.SearchWindow(0, k, length)).Radius;
        EXPECT_EQ(Bits(radii[k]), Bits(plain)) << "length " << length << ", line " << k << ", paired " << paired;
      }
    }
  }

  TRadiusRun run;
  std::vector<std::vector<double>> heights;
  std::vector<std::vector<char>> valid;
};

// Roundings of random radii 3 mm above zero with a few digits of roughness, and lines
// of pure noise (fits of any radius, or none), over windows from too short for a
// circle to longer than the line; an odd number of lines leaves one for the plain lane.
// Then the same over random valid samples.
TEST(RadiusSearchFits, GiveTheRadiiOfThePlainFitBitForBit) {
  TSearchRun search(7, 401, 0.002);
  std::mt19937 random(20261227);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int32_t k = 0; k < 7; ++k) {
    const double radius = 0.05 + 0.3 * unit(random);
    for (int32_t i = 0; i < 401; ++i) {
      const double x = search.run.X[i];
      const double rounding = std::fabs(x) < radius ? std::sqrt(radius * radius - x * x) - radius : -std::fabs(x);
      const double noise = 0.001 * std::floor(8 * unit(random));
      search.heights[k][i] = k == 3 ? unit(random) : 3.0 + rounding + noise;
    }
  }
  for (int32_t length : {0, 2, 5, 6, 7, 40, 151, 400, 401, 1000}) search.ExpectSearchRadiiOfFitCircle(length);
  // The validity fits: each line over its own valid samples, a few of them too few.
  search.run.ValidityFits = true;
  for (int32_t k = 0; k < 7; ++k) {
    for (int32_t i = 0; i < 401; ++i) search.valid[k][i] = unit(random) < (k == 5 ? 0.01 : 0.8) ? 1 : 0;
  }
  for (int32_t length : {0, 6, 20, 151, 1000}) search.ExpectSearchRadiiOfFitCircle(length);
}

// Collinear heights have no circle: every lane fails as the plain fit does.
TEST(RadiusSearchFits, FailWhereThePlainFitFails) {
  TSearchRun search(2, 101, 0.01);
  for (int32_t k = 0; k < 2; ++k) {
    for (int32_t i = 0; i < 101; ++i) search.heights[k][i] = 0.5 * search.run.X[i] + k;
  }
  search.ExpectSearchRadiiOfFitCircle(60);
  std::vector<double> radii;
  search.run.SearchRadii(0, 60, radii);
  EXPECT_EQ(radii, std::vector<double>(2, 0.0));
}

}  // namespace
