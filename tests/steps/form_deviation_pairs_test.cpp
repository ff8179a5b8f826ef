// The two-samples-at-a-time SSE2 forms of the form deviation's per-sample
// arithmetic against their plain forms, bit for bit, on random points of a cut
// line and on the values where a lane could go its own way: none markers, a point
// at the circle's centre, quotients at halves, at -0, beyond the int32 range, NaN.

#include "steps/evaluation/form_deviation_pairs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/plane_geometry.h"
#include "steps/evaluation/form_deviation_cut.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

TFDvGrid Grid(int32_t samples, double step, int32_t zero) {
  TFDvGrid grid;
  grid.Samples = samples;
  grid.Step = step;
  grid.ZeroId = zero;
  return grid;
}

// Pairs of points: random ones around a ridge of a few tenths of a millimetre, then
// the awkward ones.
std::vector<double> Xs(std::mt19937_64& random) {
  std::uniform_real_distribution<double> x(-2.0, 2.0);
  std::vector<double> xs(4000);
  for (double& v : xs) v = x(random);
  for (double v : {0.0, -0.0, 1e300, -1e300, kNaN, 0.25, kNoneMarker, 3.0}) xs.push_back(v);
  return xs;
}

std::vector<double> Zs(std::mt19937_64& random, size_t count) {
  std::uniform_real_distribution<double> z(-0.5, 3.5);
  std::vector<double> zs(count - 8);
  for (double& v : zs) v = z(random);
  for (double v : {kNoneMarker, 0.0, 1.0, -1e300, 2.0, kNaN, 0.1, kNoneMarker}) zs.push_back(v);
  return zs;
}

class FormDeviationPairs : public ::testing::Test {
 protected:
  std::mt19937_64 random{20261227};
  std::vector<double> x = Xs(random);
  std::vector<double> z = Zs(random, x.size());
  TFDvGrid grid = Grid(6300, 0.002 / 3, 3150);
};

TEST_F(FormDeviationPairs, FeetOnALineMatchThePlainForm) {
  for (const TdLine2D& line : {TdLine2D(TdPoint2D(-1, 2.5), TdPoint2D(-0.1, 3.1)),
                               TdLine2D(TdPoint2D(0.1, 3.1), TdPoint2D(1.2, 2.2)), TdLine2D(0.0, 0.25, 1e8)}) {
    for (size_t i = 0; i + 1 < x.size(); i += 2) {
      TFDvFeet pair, plain;
      FeetOnLinePair(grid, line, &x[i], &z[i], pair);
      FeetOnLinePlain(grid, line, x[i], z[i], plain, 0);
      FeetOnLinePlain(grid, line, x[i + 1], z[i + 1], plain, 1);
      for (int lane = 0; lane < 2; ++lane) {
        ASSERT_EQ(Bits(pair.Position[lane]), Bits(plain.Position[lane])) << i + lane;
        ASSERT_EQ(Bits(pair.Dx[lane]), Bits(plain.Dx[lane])) << i + lane;
        ASSERT_EQ(Bits(pair.Dz[lane]), Bits(plain.Dz[lane])) << i + lane;
        ASSERT_EQ(Bits(pair.Distance[lane]), Bits(plain.Distance[lane])) << i + lane;
      }
    }
  }
}

TEST_F(FormDeviationPairs, RaysFromTheCenterMatchThePlainForm) {
  // The centre is one of the points: its ray has length 0.
  const TdPoint2D center(0.25, 0.1);
  x.insert(x.end(), {center.x, 0.5});
  z.insert(z.end(), {center.y, 2.5});
  for (size_t i = 0; i + 1 < x.size(); i += 2) {
    TFDvRays pair, plain;
    RaysFromCenterPair(grid, center, 0.2, &x[i], &z[i], pair);
    RaysFromCenterPlain(grid, center, 0.2, x[i], z[i], plain, 0);
    RaysFromCenterPlain(grid, center, 0.2, x[i + 1], z[i + 1], plain, 1);
    for (int lane = 0; lane < 2; ++lane) {
      ASSERT_EQ(Bits(pair.Position[lane]), Bits(plain.Position[lane])) << i + lane;
      ASSERT_EQ(Bits(pair.Length[lane]), Bits(plain.Length[lane])) << i + lane;
    }
  }
  EXPECT_EQ(0.0, [&] {
    TFDvRays rays;
    RaysFromCenterPair(grid, center, 0.2, &x[x.size() - 2], &z[z.size() - 2], rays);
    return rays.Length[0];
  }());
}

TEST_F(FormDeviationPairs, TurnedSamplesMatchThePlainForm) {
  // Turned abscissae at exact halves of a step and at -0 round as the plain form
  // rounds them; a large zero sample makes the sum saturate.
  const double step = 0.5;
  for (double v : {0.25, -0.25, 0.75, -0.75, -0.0, 1.25, 5e8, -5e8, 6e8, 1e12}) {
    x.push_back(v);
    z.push_back(0);
  }
  for (double s : {0.0, 0.01, -0.3, 1.2}) {
    const TFDvTurn turn(s);
    for (const TFDvGrid& g : {grid, Grid(6300, step, 10), Grid(100, step, 2147483000)}) {
      for (size_t i = 0; i + 1 < x.size(); i += 2) {
        TFDvTurned pair, plain;
        TurnSamplePair(g, turn, &x[i], &z[i], pair);
        TurnSamplePlain(g, turn, x[i], z[i], plain, 0);
        TurnSamplePlain(g, turn, x[i + 1], z[i + 1], plain, 1);
        for (int lane = 0; lane < 2; ++lane) {
          ASSERT_EQ(pair.Sample[lane], plain.Sample[lane]) << s << " " << i + lane;
          ASSERT_EQ(Bits(pair.Height[lane]), Bits(plain.Height[lane])) << s << " " << i + lane;
        }
      }
    }
  }
  // A hand-computed case: unturned, x = -0.75 at step 0.5 is -1.5 steps, rounded
  // away from zero to -2 from sample 10.
  TFDvTurned turned;
  const double xs[2] = {-0.75, 0.25}, zs[2] = {1, 2};
  TurnSamplePair(Grid(100, step, 10), TFDvTurn(0), xs, zs, turned);
  EXPECT_EQ(8, turned.Sample[0]);
  EXPECT_EQ(11, turned.Sample[1]);
}

TEST(FormDeviationLargest, MagnitudesMatchThePlainLoop) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-3, 3);
  const std::vector<std::vector<double>> cases = {
      {}, {kNaN}, {-0.5}, {-0.0, kNaN, 0.0}, {kNaN, 2, -7, kNaN, 1}, {1, 2, 3}, {-3, 2, 1, kNaN, -3}};
  for (const std::vector<double>& values : cases) {
    EXPECT_EQ(Bits(LargestMagnitude(values.data(), static_cast<int32_t>(values.size()))),
              Bits(LargestMagnitudePlain(values.data(), static_cast<int32_t>(values.size()))));
  }
  EXPECT_EQ(-1, LargestMagnitude(nullptr, 0));
  EXPECT_EQ(7, LargestMagnitude(cases[4].data(), 5));
  for (int32_t count : {1, 2, 3, 1000, 1001}) {
    std::vector<double> values(static_cast<size_t>(count));
    for (double& v : values) v = value(random);
    EXPECT_EQ(Bits(LargestMagnitude(values.data(), count)), Bits(LargestMagnitudePlain(values.data(), count)));
  }
}

}  // namespace
