// The slope functions against a direct model of their formula: random images,
// scales, masks and regions, every pixel and every mask byte compared exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imaging/slope_images.h"
#include "imaging/valid_image.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Digits = std::vector<int16_t>;

enum class TSlope { Magnitude, AlongX, AlongY };

struct TScales {
  double x, y, z;
};

struct TModelResult {
  Digits digits;
  Bytes valid;
};

// Computed straight from the formula, pixel by pixel: the central differences of the
// neighbours that the slope reads, scaled in this order, in double precision; a pixel
// gets a value only when it and those neighbours lie in the image and are valid in
// the working mask (the input mask, or every pixel, less everything outside the
// region), and the value lies in -32768 ... 32767 (NaN, from a zero scale, does not);
// it is then truncated toward zero.
TModelResult Model(TSlope slope, const Digits& z, int sizeX, int sizeY, const TScales& s, const Bytes& mask,
                   const TRoi& r) {
  auto working = [&](int x, int y) {
    const bool inRegion = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    const bool valid = mask.empty() || mask[static_cast<size_t>(y) * sizeX + x] != 0;
    return inRegion && valid;
  };
  auto digit = [&](int x, int y) { return static_cast<int32_t>(z[static_cast<size_t>(y) * sizeX + x]); };
  const bool readsX = slope != TSlope::AlongY, readsY = slope != TSlope::AlongX;
  const int16_t invalid = slope == TSlope::Magnitude ? -1 : -32768;

  TModelResult result{Digits(z.size(), invalid), Bytes(z.size(), 0)};
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < sizeX; ++x) {
      if (readsX && (x == 0 || x == sizeX - 1)) continue;
      if (readsY && (y == 0 || y == sizeY - 1)) continue;
      if (!working(x, y)) continue;
      if (readsX && !(working(x - 1, y) && working(x + 1, y))) continue;
      if (readsY && !(working(x, y - 1) && working(x, y + 1))) continue;
      double value = 0;
      if (slope == TSlope::Magnitude) {
        const double gx = (digit(x + 1, y) - digit(x - 1, y)) * s.z / (2 * s.x);
        const double gy = (digit(x, y + 1) - digit(x, y - 1)) * s.z / (2 * s.y);
        value = std::sqrt(gx * gx + gy * gy) / 0.001;
      } else if (slope == TSlope::AlongX) {
        value = (digit(x + 1, y) - digit(x - 1, y)) * s.z / (2 * s.x) / 0.001;
      } else {
        value = (digit(x, y + 1) - digit(x, y - 1)) * s.z / (2 * s.y) / 0.001;
      }
      if (!(value >= -32768 && value <= 32767)) continue;
      const size_t i = static_cast<size_t>(y) * sizeX + x;
      result.digits[i] = static_cast<int16_t>(std::trunc(value));
      result.valid[i] = 1;
    }
  }
  return result;
}

// Heights of a rough surface: a random walk along both axes with a few steps far
// beyond any slope that fits, so that values in range, out of range and close to
// the range's ends all occur.
Digits RoughSurface(std::mt19937& random, int sizeX, int sizeY, int roughness) {
  std::uniform_int_distribution<int> step(-roughness, roughness);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> percent(0, 99);
  Digits z(static_cast<size_t>(sizeX) * sizeY);
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < sizeX; ++x) {
      const size_t i = static_cast<size_t>(y) * sizeX + x;
      int v = 0;
      if (percent(random) < 2) {
        v = any(random);
      } else {
        const int left = x > 0 ? z[i - 1] : 0;
        const int above = y > 0 ? z[i - sizeX] : left;
        v = (x > 0 ? (left + above) / 2 : above) + step(random);
      }
      z[i] = static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
  }
  return z;
}

// Every other round scales whose slopes are whole numbers of thousandths, where the
// order of the formula's operations decides the truncated digit (0.003 / 0.001 is
// just below 3), and a zero scale along each axis; random scales in between.
TScales RandomScales(std::mt19937& random, int round) {
  static const TScales kExact[] = {{0.5, 0.5, 0.001},      {0.001, 0.002, 0.001}, {0.05, 0.005, 0.0001},
                                   {0.0005, 0.0005, 0.0001}, {0.25, 0.125, 0.0005}, {0.003, 0.007, 0.0003},
                                   {0, 0.01, 0.001},        {0.01, 0, 0.001}};
  if (round % 2 == 0) return kExact[(round / 2) % std::size(kExact)];
  // Height scales a little below the pixel scales, so that most slopes fit.
  std::uniform_real_distribution<double> exponent(-4, -1), ratio(-3, 0);
  const double x = std::pow(10.0, exponent(random)), y = x * std::pow(10.0, ratio(random) + 1);
  return {x, y, std::min(x, y) * std::pow(10.0, ratio(random) - 1)};
}

// An input mask: none (empty), or random bytes of which about one in eight is 0;
// valid bytes are not always 1.
Bytes RandomMask(std::mt19937& random, size_t count, bool withBytes) {
  if (!withBytes) return {};
  std::uniform_int_distribution<int> byte(0, 15);
  Bytes mask(count);
  for (uint8_t& b : mask) {
    const int v = byte(random);
    b = static_cast<uint8_t>(v < 2 ? 0 : v < 14 ? 1 : v);
  }
  return mask;
}

// The whole image, or a region that mostly covers it, now and then reaching past its
// edges, now and then only a few pixels; at least one pixel wide and high after
// clipping.
TRoi RandomRegion(std::mt19937& random, int sizeX, int sizeY) {
  std::uniform_int_distribution<int> percent(0, 99);
  if (percent(random) < 20) return TRoi::Full();
  const bool small = percent(random) < 20;
  auto sides = [&](int size, int32_t& low, int32_t& high) {
    std::uniform_int_distribution<int> first(-2, small ? size - 1 : size / 3);
    low = first(random);
    std::uniform_int_distribution<int> last(small ? std::max(low, 0) + 1 : std::max(low + 1, 2 * size / 3), size + 2);
    high = last(random);
  };
  TRoi r;
  sides(sizeX, r.Left, r.Right);
  sides(sizeY, r.Top, r.Bottom);
  return r;
}

void RunSlope(TSlope slope, TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask) {
  switch (slope) {
    case TSlope::Magnitude: ImBufSlope(src, dst, r, mask); break;
    case TSlope::AlongX: ImBufSlopeX(src, dst, r, mask); break;
    case TSlope::AlongY: ImBufSlopeY(src, r, mask); break;
  }
}

struct TSlopeCase {
  TSlope slope;
  const char* name;
};

class SlopeReferenceTest : public ::testing::TestWithParam<TSlopeCase> {};

TEST_P(SlopeReferenceTest, AgreesWithTheFormulaOnRandomImages) {
  const TSlope slope = GetParam().slope;
  std::mt19937 random(static_cast<uint32_t>(slope) + 101);
  std::uniform_int_distribution<int> side(3, 45);
  std::uniform_int_distribution<int> roughness(0, 60);
  for (int round = 0; round < 60; ++round) {
    // Widths past two row blocks of 16, and a few images only three pixels across.
    const int sizeX = round % 10 == 9 ? 3 : side(random), sizeY = round % 10 == 8 ? 3 : side(random);
    const Digits z = RoughSurface(random, sizeX, sizeY, roughness(random));
    const TScales scales = RandomScales(random, round);
    // No mask argument, a mask without bytes (all valid, receives the result's
    // validity), or a mask with bytes.
    const bool maskArgument = round % 3 != 0;
    const Bytes maskIn = RandomMask(random, z.size(), round % 3 == 2);
    const bool intoDestination = slope != TSlope::AlongY && round % 2 == 1;
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << sizeX << " x " << sizeY << ", scales "
                                      << scales.x << " " << scales.y << " " << scales.z);

    TImBufValid src, dst;
    src.Alloc(sizeX, sizeY, 1);
    src.SetData(z.data());
    src.ScaleX = scales.x;
    src.ScaleY = scales.y;
    src.ScaleZ = scales.z;
    TValidField mask;
    if (!maskIn.empty()) {
      mask.Alloc(sizeX, sizeY, -1);
      std::copy(maskIn.begin(), maskIn.end(), mask.Data);
    }
    TRoi r = RandomRegion(random, sizeX, sizeY);
    RunSlope(slope, &src, intoDestination ? &dst : nullptr, &r, maskArgument ? &mask : nullptr);

    // The region the function used is in r now, normalised and clipped.
    const TModelResult expected = Model(slope, z, sizeX, sizeY, scales, maskIn, r);
    const TImBuf& result = intoDestination ? static_cast<const TImBuf&>(dst) : src;
    EXPECT_EQ(DigitsOf(result), expected.digits);
    EXPECT_EQ(result.ScaleZ, 0.001);
    if (maskArgument) {
      EXPECT_EQ(BytesOf(mask), expected.valid);
    } else {
      EXPECT_FALSE(mask.HasData());
    }
    if (intoDestination) {
      EXPECT_EQ(DigitsOf(src), z);
      EXPECT_EQ(src.ScaleZ, scales.z);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, SlopeReferenceTest,
                         ::testing::Values(TSlopeCase{TSlope::Magnitude, "Magnitude"},
                                           TSlopeCase{TSlope::AlongX, "AlongX"},
                                           TSlopeCase{TSlope::AlongY, "AlongY"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
