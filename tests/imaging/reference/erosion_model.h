#pragma once
// The mask erosion as it was first written, step by step and byte by byte: the
// reference model that the separable erosion must match bit for bit, and the
// "before" of its benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/valid_field.h"

namespace reference {

inline void ErodeRowsStep(TValidField& mask) {
  for (int32_t y = 0; y < mask.SizeY; ++y) {
    uint8_t* row = mask.Data + static_cast<size_t>(y) * mask.SizeX;
    bool before = row[0] != 0;  // the left neighbour's validity before the step
    for (int32_t j = 1; j < mask.SizeX; ++j) {
      const bool current = row[j] != 0;
      if (current != before) row[j - 1] = row[j] = 0;
      before = current;
    }
  }
}

// The row above is compared as it stood before the step.
inline void ErodeColumnsStep(TValidField& mask) {
  const size_t width = static_cast<size_t>(mask.SizeX);
  std::vector<uint8_t> above(mask.Data, mask.Data + width), current(width);
  for (int32_t y = 1; y < mask.SizeY; ++y) {
    uint8_t* upper = mask.Data + (y - 1) * width;
    uint8_t* lower = mask.Data + y * width;
    std::memcpy(current.data(), lower, width);
    for (size_t x = 0; x < width; ++x) {
      if ((above[x] != 0) != (current[x] != 0)) upper[x] = lower[x] = 0;
    }
    above.swap(current);
  }
}

inline void ValidErode(TValidField* mask, bool rows, bool columns) {
  if (!mask) Fail(ErrorCode::NullPointer);
  mask->CheckData();
  if (rows && mask->SizeX > 1) ErodeRowsStep(*mask);
  if (columns && mask->SizeY > 1) ErodeColumnsStep(*mask);
}

inline void ValidErodeN(TValidField* mask, int nX, int nY) {
  const int rounds = std::max(nX, nY);
  for (int i = 0; i < rounds; ++i) reference::ValidErode(mask, i < nX, i < nY);
}

// Every byte 0 <-> 1, as the opening of the pre-processing inverts its mask.
inline void InvertMask(TValidField& mask) {
  for (int32_t i = 0; i < mask.Count; ++i) mask.Data[i] = mask.Data[i] == 0 ? 1 : 0;
}

inline void AndMasks(TValidField& mask, const TValidField& other) {
  mask.CheckSameSize(&other);
  for (int32_t i = 0; i < mask.Count; ++i) {
    if (other.Data[i] == 0) mask.Data[i] = 0;
  }
}

}  // namespace reference
