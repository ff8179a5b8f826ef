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

}  // namespace
