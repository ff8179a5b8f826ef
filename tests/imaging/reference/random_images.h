#pragma once
// Random inputs for the comparisons with the reference models: masks with invalid
// pixels scattered or in blobs, rough height images, regions anywhere in an image,
// and a switch that runs a body with the vector loops on and then off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"
#include "imaging/vector_loops.h"

namespace reference {

// A mask whose bytes are 0 with the given share, scattered or (blobs) in square
// clusters of a few pixels; valid bytes are 1, or any non-zero value when mixed.
inline void RandomMask(TValidField& mask, int sizeX, int sizeY, double invalidShare, std::mt19937& random,
                       bool blobs = false, bool mixed = false) {
  mask.Alloc(sizeX, sizeY, -1);
  std::bernoulli_distribution invalid(invalidShare);
  std::uniform_int_distribution<int> valueOf(1, 255);
  for (int i = 0; i < mask.Count; ++i) mask.Data[i] = static_cast<uint8_t>(mixed ? valueOf(random) : 1);
  if (!blobs) {
    for (int i = 0; i < mask.Count; ++i) {
      if (invalid(random)) mask.Data[i] = 0;
    }
    return;
  }
  std::uniform_int_distribution<int> side(1, 6), x(0, sizeX - 1), y(0, sizeY - 1);
  const int64_t blobCount = static_cast<int64_t>(invalidShare * mask.Count / 10) + 1;
  for (int64_t b = 0; b < blobCount; ++b) {
    const int left = x(random), top = y(random), w = side(random), h = side(random);
    for (int row = top; row < std::min(sizeY, top + h); ++row) {
      for (int col = left; col < std::min(sizeX, left + w); ++col) mask.Data[row * sizeX + col] = 0;
    }
  }
}

// Digits of a rough surface: a random walk along the rows with steps up to step,
// rows correlated with the one above.
inline void RandomHeights(TImBuf& img, int sizeX, int sizeY, int step, std::mt19937& random) {
  img.Alloc(sizeX, sizeY, 1);
  std::uniform_int_distribution<int> delta(-step, step);
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < sizeX; ++x) {
      const int base = y > 0 ? img.Data[(y - 1) * sizeX + x] : x > 0 ? img.Data[x - 1] : 0;
      img.Data[y * sizeX + x] = static_cast<int16_t>(std::clamp(base + delta(random), -32768, 32767));
    }
  }
  img.MinMaxValid = false;
}

// A non-empty region inside a sizeX x sizeY image, or the full extent.
inline TRoi RandomRegion(int sizeX, int sizeY, std::mt19937& random) {
  if (std::uniform_int_distribution<int>(0, 3)(random) == 0) return TRoi::Full();
  std::uniform_int_distribution<int> x(0, sizeX - 1), y(0, sizeY - 1);
  const int a = x(random), b = x(random), c = y(random), d = y(random);
  return TRoi{std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1};
}

inline std::vector<uint8_t> Bytes(const TValidField& mask) {
  return mask.Data ? std::vector<uint8_t>(mask.Data, mask.Data + mask.Count) : std::vector<uint8_t>();
}

inline std::vector<int16_t> Digits(const TImBuf& img) {
  return img.Data ? std::vector<int16_t>(img.Data, img.Data + img.Count) : std::vector<int16_t>();
}

// body() with the vector loops on, then with only their plain forms; the loops are
// on again afterwards.
template <class Body>
void WithAndWithoutVectorLoops(Body body) {
  struct TRestore {
    ~TRestore() { EnableVectorLoops(true); }
  } restore;
  for (const bool vector : {true, false}) {
    SCOPED_TRACE(vector ? "vector loops" : "plain loops");
    EnableVectorLoops(vector);
    body();
  }
}

}  // namespace reference
