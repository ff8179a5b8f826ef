// Spreading blocks of landings, runs of neighbouring pixels several at a time,
// against spreading each point on its own: random paths of landings that run along
// a row, repeat a pixel, jump, change rows, miss the image and reach the region's
// last column and row, over several blocks into the same sums.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/bilinear_sums.h"
#include "imaging/height_image.h"
#include "imaging/vector_loops.h"
#include "reference/random_images.h"

namespace {

struct TPoint {
  double qx, qy, value;
};

// The landing of a point, with the weights and shares that Spread forms.
void Land(const TPoint& point, int32_t p, TLandings& landings) {
  const auto i = static_cast<int32_t>(point.qx), j = static_cast<int32_t>(point.qy);
  const float fx = static_cast<float>(point.qx - i), fy = static_cast<float>(point.qy - j);
  const float weights[] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  landings.i[p] = i;
  landings.j[p] = j;
  for (int corner = 0; corner < TLandings::kCorners; ++corner) {
    landings.weight[corner][p] = weights[corner];
    landings.share[corner][p] = weights[corner] * point.value;
  }
}

// A path of count points (missing ones have qx < 0) on a sizeX x sizeY image.
std::vector<TPoint> RandomPath(std::mt19937& random, int32_t count, int sizeX, int sizeY) {
  std::uniform_int_distribution<int> move(0, 19), column(0, sizeX - 1), row(0, sizeY - 1);
  std::uniform_real_distribution<double> fraction(0, 1), value(-3000, 3000);
  std::vector<TPoint> path;
  int i = column(random), j = row(random);
  for (int32_t p = 0; p < count; ++p) {
    const int m = move(random);
    if (m == 0) {
      i = column(random);
      j = row(random);
    } else if (m == 1) {
      j = std::min(sizeY - 1, j + 1);
    } else if (m == 2) {
      j = std::max(0, j - 1);
    } else if (m == 3) {
      i = std::min(sizeX - 1, i + 2);
    } else if (m > 4) {
      i = i + 1 < sizeX ? i + 1 : 0;  // m == 4 stays on the pixel
    }
    const double fx = m == 6 ? 0 : fraction(random), fy = m == 7 ? 0 : fraction(random);
    path.push_back({m == 8 ? -1.0 : std::min(i + fx, sizeX - 0.25), j + fy, value(random)});
  }
  return path;
}

// The mean of every pixel (its bits) and whether it received anything.
struct TMeans {
  std::vector<uint64_t> bits;
  std::vector<uint8_t> received;
};

TMeans Means(TBilinearSums& sums, int32_t count) {
  TMeans out;
  out.received.resize(count);
  std::vector<int16_t> digits(count);
  sums.ResolveBy(
      [&](double mean) {
        uint64_t b;
        std::memcpy(&b, &mean, sizeof b);
        out.bits.push_back(b);
        return int16_t{0};
      },
      digits.data(), out.received.data());
  return out;
}

TEST(BilinearSumsTest, BlocksOfLandingsSpreadAsThePointsOneByOne) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> side(2, 40), blockSize(1, TLandings::kCapacity);
  TLandings landings;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const int sizeX = side(random), sizeY = std::max(2, side(random) / 4);
    TImBuf img;
    img.Alloc(sizeX, sizeY, 1);
    // The spreading looks at the region's right and bottom sides only.
    const bool whole = trial % 2 == 0;
    const TRoi region{0, 0, whole ? sizeX : std::uniform_int_distribution<int>(1, sizeX)(random),
                      whole ? sizeY : std::uniform_int_distribution<int>(1, sizeY)(random)};
    reference::WithAndWithoutVectorLoops([&] {
      TBilinearSums blocks(img, region), points(img, region);
      for (int block = 0; block < 3; ++block) {
        const int32_t count = blockSize(random);
        const std::vector<TPoint> path = RandomPath(random, count, sizeX, sizeY);
        for (int32_t p = 0; p < count; ++p) {
          if (path[p].qx < 0) {
            landings.j[p] = -1;
            continue;
          }
          Land(path[p], p, landings);
          points.Spread(path[p].qx, path[p].qy, path[p].value);
        }
        blocks.SpreadLandings(landings, count);
      }
      const TMeans expected = Means(points, img.Count), actual = Means(blocks, img.Count);
      EXPECT_EQ(actual.received, expected.received);
      EXPECT_EQ(actual.bits, expected.bits);
    });
    if (::testing::Test::HasFailure()) return;
  }
}

// Means close to the midpoints between two digits, as heights of many scales, with
// and without an offset, and beyond the digit range: each pixel receives one point
// of weight 1 (landing on the pixel itself), so its mean is the point's value in
// single precision. The vector loops must round every one as the plain division.
TEST(BilinearSumsTest, HeightDigitsOfMeansNearMidpointsAsTheDivision) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int> digit(-34000, 34000), smallDigit(-80, 80), pick(0, 4);
  std::uniform_real_distribution<double> jitter(-0.5, 0.5);
  const double nudges[] = {0, 1e-12, -1e-9, 1e-7, -1e-5};
  constexpr int kSizeX = 64, kSizeY = 16;
  TImBuf img;
  img.Alloc(kSizeX, kSizeY, 1);
  const TRoi region{0, 0, kSizeX, kSizeY};
  for (const double scale : {1.0, 0.5, 0.1, 0.001, 0.0001, 1.0 / 3, 0.002, -0.01, 3e-310, 1e301}) {
    for (const bool withOffset : {false, true}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << (withOffset ? " with offset" : ""));
      const TBilinearSums::TDigitRule rule{TBilinearSums::TDigitRule::Kind::Height, scale, 0.37, withOffset};
      std::vector<double> values;
      for (int k = 0; k < img.Count; ++k) {
        const int p = pick(random);
        const double level = (p < 2 ? smallDigit(random) : digit(random)) + (p == 4 ? jitter(random) : 0.5);
        values.push_back((level + nudges[k % 5]) * scale + (withOffset ? 0.37 : 0));
      }
      std::vector<int16_t> expected, actual;
      for (const bool vector : {false, true}) {
        EnableVectorLoops(vector);
        TBilinearSums sums(img, region);
        for (int k = 0; k < img.Count; ++k) sums.Spread(k % kSizeX, k / kSizeX, values[k]);
        std::vector<int16_t>& digits = vector ? actual : expected;
        digits.resize(img.Count);
        sums.Resolve(rule, digits.data(), nullptr);
      }
      EXPECT_EQ(actual, expected);
    }
  }
}

}  // namespace
