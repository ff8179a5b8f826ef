#include "api/valid_array.h"

#include <limits>
#include <new>

bool TValidArray::Resize(int32_t width, int32_t height) noexcept {
  const int64_t count = static_cast<int64_t>(width) * height;
  if (Data && count == static_cast<int64_t>(Width) * Height) return true;
  Width = 0;
  Height = 0;
  Data.reset();
  // A side below 1 would make a product that is positive by accident; the host only
  // ever asks for the result profile's sides, which are both at least 2.
  if (width < 1 || height < 1 || count > std::numeric_limits<int32_t>::max()) return false;
  Data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count)]);
  if (!Data) return false;
  Width = width;
  Height = height;
  return true;
}
