#pragma once
// Allocation of the raw element blocks that images and masks own. Sizes arrive as
// 64-bit counts, so a product of two sides never wraps before it is checked; a
// failed allocation is reported as -2 rather than as a foreign exception.

#include <cstddef>
#include <cstdint>
#include <new>

#include "base/error.h"
#include "base/error_codes.h"

template <class T>
T* NewBlock(int64_t count) {
  if (count < 0 || static_cast<uint64_t>(count) > SIZE_MAX / sizeof(T)) Fail(ErrorCode::OutOfMemory);
  T* block = new (std::nothrow) T[static_cast<size_t>(count)];
  if (!block) Fail(ErrorCode::OutOfMemory);
  return block;
}
