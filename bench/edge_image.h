#pragma once
// A realistic height image for the benchmarks: the rounded edge of a cutting tool
// seen from above, 2000 x 1500 digits of 1 um at a pixel pitch of 2 um. Two flanks
// rising at 45 degrees meet in an edge of 0.2 mm radius that runs slightly oblique
// to the columns, with a few digits of surface roughness; about 4 % of the pixels
// are invalid (digit -32768, mask 0): 2 % scattered drop-outs and the unlit strips
// at the outer ends of the flanks. Deterministic: every run sees the same image.

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/rounding.h"
#include "imaging/valid_image.h"

namespace edge_image {

inline constexpr int kSizeX = 2000;
inline constexpr int kSizeY = 1500;
inline constexpr int16_t kInvalidDigit = -32768;

// A small deterministic hash of a pixel to 0 ... 2^32 - 1.
inline uint32_t PixelHash(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Height in mm below the edge's crest of a point at distance u (mm) across the edge.
inline double EdgeDepth(double u) {
  constexpr double kRadius = 0.2;
  const double half = std::sqrt(0.5);  // sin and cos of 45 degrees
  const double tangent = kRadius * half;
  if (std::fabs(u) <= tangent) return kRadius - std::sqrt(kRadius * kRadius - u * u);
  return kRadius - kRadius * half + (std::fabs(u) - tangent);  // the flank continues the arc
}

inline void Fill(TImBufValid& img, int sizeX = kSizeX, int sizeY = kSizeY) {
  img.Alloc(sizeX, sizeY, 1);
  img.ScaleX = img.ScaleY = 0.002;
  img.ScaleZ = 0.001;
  img.UpdateOrigin();
  img.Valid.Alloc(sizeX, sizeY, 1);
  const double obliquity = 0.05;  // radians between the edge and the columns
  std::vector<int16_t> digits(static_cast<size_t>(sizeX) * sizeY);
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < sizeX; ++x) {
      const size_t i = static_cast<size_t>(y) * sizeX + x;
      const double u =
          (x - sizeX / 2) * img.ScaleX * std::cos(obliquity) + (y - sizeY / 2) * img.ScaleY * std::sin(obliquity);
      const uint32_t hash = PixelHash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      const double roughness = static_cast<int>(hash % 7) - 3;  // digits
      const double depth = EdgeDepth(u);
      const bool dropOut = hash % 1000 < 20;  // 2 % scattered
      const bool unlit = std::fabs(u) > 0.98 * (sizeX / 2) * img.ScaleX;
      if (dropOut || unlit) {
        digits[i] = kInvalidDigit;
        img.Valid.Data[i] = 0;
      } else {
        digits[i] = static_cast<int16_t>(RoundToInt(3000 - depth / img.ScaleZ + roughness));
      }
    }
  }
  img.SetData(digits.data());
}

}  // namespace edge_image
