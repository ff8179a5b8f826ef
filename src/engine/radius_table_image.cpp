/*
 * Converts between a table in memory and its byte image, and computes how long that image is.
 * Callers read the counts, have Size check them, and only then let ReadTable walk the doubles; it
 * makes no length check of its own. ReadDoubles and WriteDoubles return the position after the
 * last double, which chains the two axes and the cells in their fixed order.
 */
#include "engine/radius_table_image.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace RadiusImage {
namespace {

// The bits of a double are copied as they are, so the host's format has to be the one in the
// image.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

// A 32-bit integer or an IEEE double, least significant byte first.
template <class Value>
using BitsOf = std::conditional_t<sizeof(Value) == 4, uint32_t, uint64_t>;

template <class Value>
Value ReadLittleEndian(const uint8_t* bytes) {
  // Starts at the highest byte and shifts it up: the bytes 2, 1, 0, 0 give 1 x 256 + 2 = 258 on
  // any host.
  BitsOf<Value> bits = 0;
  for (int i = static_cast<int>(sizeof(Value)) - 1; i >= 0; --i) bits = (bits << 8) | bytes[i];
  Value value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <class Value>
void WriteLittleEndian(Value value, uint8_t* bytes) {
  BitsOf<Value> bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (std::size_t i = 0; i < sizeof(Value); ++i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
}

const uint8_t* ReadDoubles(const uint8_t* bytes, std::vector<double>& values, std::size_t count) {
  values.resize(count);
  for (double& value : values) {
    value = ReadLittleEndian<double>(bytes);
    bytes += sizeof(double);
  }
  return bytes;
}

uint8_t* WriteDoubles(const std::vector<double>& values, uint8_t* bytes) {
  for (double value : values) {
    WriteLittleEndian(value, bytes);
    bytes += sizeof(double);
  }
  return bytes;
}

}  // namespace

int64_t Size(int64_t refCount, int64_t resCount) {
  constexpr int64_t limit = std::numeric_limits<int32_t>::max();
  // Each count is below 2^28 past this test, so their product fits 64 bits.
  constexpr int64_t countLimit = (limit - static_cast<int64_t>(PrefixSize)) / 8;
  if (refCount < 0 || resCount < 0 || refCount > countLimit || resCount > countLimit) return -1;
  // Two references and three resolutions make 2 + 3 + 6 = 11 doubles, hence 28 + 88 = 116 bytes.
  const int64_t doubles = refCount + resCount + refCount * resCount;
  if (doubles > countLimit) return -1;
  return static_cast<int64_t>(PrefixSize) + 8 * doubles;
}

bool HeaderTextMatches(const char* header) {
  std::size_t length = 0;
  while (length < HeaderSize && header[length] != '\0') ++length;
  // Comparing the length first refuses a longer text that merely begins the same way; bytes after
  // the NUL do not matter.
  return length == HeaderTextSize - 1 && std::memcmp(header, HeaderText, length) == 0;
}

TCounts ReadCounts(const uint8_t* image) {
  return {ReadLittleEndian<int32_t>(image + HeaderSize), ReadLittleEndian<int32_t>(image + HeaderSize + 4)};
}

void WritePrefix(const char* header, TCounts counts, uint8_t* image) {
  std::memcpy(image, header, HeaderSize);
  WriteLittleEndian(counts.Ref, image + HeaderSize);
  WriteLittleEndian(counts.Res, image + HeaderSize + 4);
}

TRadiusTableData ReadTable(const uint8_t* image, TCounts counts) {
  const auto refs = static_cast<std::size_t>(counts.Ref);
  const auto resolutions = static_cast<std::size_t>(counts.Res);
  TRadiusTableData table;
  const uint8_t* bytes = image + PrefixSize;
  bytes = ReadDoubles(bytes, table.RefRadii, refs);
  bytes = ReadDoubles(bytes, table.Resolutions, resolutions);
  ReadDoubles(bytes, table.Values, refs * resolutions);
  return table;
}

void WriteTable(const TRadiusTableData& table, uint8_t* image) {
  uint8_t* bytes = image + PrefixSize;
  bytes = WriteDoubles(table.RefRadii, bytes);
  bytes = WriteDoubles(table.Resolutions, bytes);
  WriteDoubles(table.Values, bytes);
}

}  // namespace RadiusImage
