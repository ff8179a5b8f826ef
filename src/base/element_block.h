#pragma once
// Owned element blocks of the dynamic arrays, the profile line and the value list of
// a statistic. A block remembers its own length in a header in front of the first
// element, so a block can be released, destroyed element by element and checked
// against a count without trusting the counts that its owner keeps in public fields.
// Elements of a new block are value-initialised (zero for numbers and bytes).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "base/error.h"
#include "base/error_codes.h"

namespace element_block {

// The header keeps the elements at the alignment operator new gives.
struct alignas(16) TBlockHeader {
  int64_t length;
};

template <class T>
T* New(int64_t length) {
  static_assert(alignof(T) <= alignof(TBlockHeader));
  static_assert(std::is_nothrow_default_constructible_v<T>);
  if (length <= 0) Fail(ErrorCode::UnusableValue);
  // 64-bit byte count; no block may exceed what size_t can address.
  if (static_cast<uint64_t>(length) > (SIZE_MAX - sizeof(TBlockHeader)) / sizeof(T)) Fail(ErrorCode::OutOfMemory);
  const size_t bytes = sizeof(TBlockHeader) + static_cast<size_t>(length) * sizeof(T);
  void* raw = ::operator new(bytes, std::nothrow);
  if (raw == nullptr) Fail(ErrorCode::OutOfMemory);
  TBlockHeader* header = static_cast<TBlockHeader*>(raw);
  header->length = length;
  T* elements = reinterpret_cast<T*>(header + 1);
  std::uninitialized_value_construct_n(elements, static_cast<size_t>(length));
  return elements;
}

template <class T>
int64_t Length(const T* elements) {
  if (elements == nullptr) return 0;
  return (reinterpret_cast<const TBlockHeader*>(elements) - 1)->length;
}

// Destroys the elements (through their virtual destructors where they have one) and
// releases the block; a null block is ignored.
template <class T>
void Delete(T* elements) noexcept {
  if (elements == nullptr) return;
  TBlockHeader* header = reinterpret_cast<TBlockHeader*>(elements) - 1;
  std::destroy_n(elements, static_cast<size_t>(header->length));
  ::operator delete(header);
}

// True when [first, first + count) lies inside the block (a null block holds only
// empty ranges at 0).
template <class T>
bool Holds(const T* elements, int64_t first, int64_t count) {
  return first >= 0 && count >= 0 && first + count <= Length(elements);
}

// The block, after the check that it holds count elements (-1 otherwise): the
// counts in an owner's public fields may have been written by a host.
template <class T>
T* Checked(T* elements, int64_t count) {
  if (!Holds(elements, 0, count)) Fail(ErrorCode::Internal);
  return elements;
}

}  // namespace element_block
