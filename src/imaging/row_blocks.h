#pragma once
// The loop shape of the streaming image functions. At -O2 GCC vectorizes a loop
// only when its trip count is a whole number of vectors, so a row is run in fixed
// blocks of kRowBlock pixels, each a loop of constant length that the compiler turns
// into vector operations, and the rest of the row one pixel at a time.
//
// A row kernel vectorizes when it is a function of its own, kept out of line
// ([[gnu::noinline]]: inlined, its __restrict parameters no longer tell the compiler
// that the rows do not overlap), every pointer it writes through is such a
// parameter, it reads each input once into a value, and it picks values by ?: on
// plain values rather than by branches or std::min/max of references.

#include <cstddef>
#include <cstdint>

#include "base/debug_check.h"

// The index of pixel (x, y) in a raster sizeX wide, in the width of pointers. x may
// be sizeX, the end of a row.
inline ptrdiff_t PixelIndex(int32_t sizeX, int32_t x, int32_t y) {
  SARVELS_DCHECK(x >= 0 && x <= sizeX && y >= 0);
  return static_cast<ptrdiff_t>(y) * sizeX + x;
}

inline constexpr int32_t kRowBlock = 16;

// body(i) for i = 0 ... count - 1.
template <class Body>
inline void ForEachInRow(int32_t count, Body&& body) {
  SARVELS_DCHECK(count >= 0);
  int32_t i = 0;
  for (; i + kRowBlock <= count; i += kRowBlock) {
    for (int32_t j = 0; j < kRowBlock; ++j) body(i + j);
  }
  for (; i < count; ++i) body(i);
}

// body(i, lane) for i = 0 ... count - 1, with lane = i mod kRowBlock: a reduction
// keeps one accumulator per lane, which the blocks update as one vector.
template <class Body>
inline void ForEachInRowByLane(int32_t count, Body&& body) {
  SARVELS_DCHECK(count >= 0);
  int32_t i = 0;
  for (; i + kRowBlock <= count; i += kRowBlock) {
    for (int32_t lane = 0; lane < kRowBlock; ++lane) body(i + lane, lane);
  }
  for (int32_t lane = 0; i < count; ++i, ++lane) body(i, lane);
}

// Writes value into count digits (out of line, so it vectorizes like a row kernel).
void FillDigits(int16_t* __restrict digits, int32_t count, int16_t value);
