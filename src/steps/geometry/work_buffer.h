#pragma once
// Temporary arrays of the geometry steps. Their sizes come from image sizes and
// host-settable parameters, so a failed allocation must be the library's -2 rather
// than a foreign exception.

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"

// n value-initialised elements; a negative n is a caller's fault (-104), memory
// running out -2.
template <class T>
std::vector<T> NewWorkBuffer(int64_t n) {
  if (n < 0) Fail(ErrorCode::UnusableValue);
  try {
    return std::vector<T>(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    Fail(ErrorCode::OutOfMemory);
  } catch (const std::length_error&) {
    Fail(ErrorCode::OutOfMemory);
  }
}
