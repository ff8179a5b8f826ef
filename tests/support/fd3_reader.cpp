/*
 * Loads the whole file into one string, then decodes a 32-byte little-endian header, the 16-bit
 * digits and the remaining bytes by fixed offsets.
 */
#include "support/fd3_reader.h"

#include <cstring>

#include "support/temp_folder.h"

namespace {

// The casts to uint8_t keep bytes from 0x80 up from being sign-extended; bytes 34 12 (hex) give
// 0x1234.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

float F32(const std::string& b, size_t at) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(b[at + i]);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

void PrintTo(const Fd3File& f, std::ostream* out) {
  *out << "{" << f.magic << " v" << f.version << " header " << f.headerSize << ", " << f.width << " x " << f.height
       << ", scales " << f.scaleX << " " << f.scaleY << " " << f.scaleZ << ", mask flag " << int{f.hasMask} << ", "
       << f.mask.size() << " mask bytes, " << f.size << " bytes, digits";
  for (const int16_t digit : f.digits) *out << " " << digit;
  *out << "}";
}

Fd3File ReadFd3(const std::filesystem::path& file) {
  const std::string b = ReadBytes(file);
  Fd3File f;
  f.size = b.size();
  if (b.size() < 32) return f;
  f.magic = b.substr(0, 4);
  f.version = U16(b, 4);
  f.headerSize = U16(b, 6);
  f.width = U16(b, 8);
  f.height = U16(b, 10);
  f.scaleX = F32(b, 12);
  f.scaleY = F32(b, 16);
  f.scaleZ = F32(b, 20);
  f.hasMask = static_cast<uint8_t>(b[24]);
  const size_t count = size_t{f.width} * f.height;
  // An image of 2 x 3 has 6 digits in bytes 32 to 43, so its mask starts at 44. In a file cut
  // short, the bound stops before a digit that lacks its second byte.
  for (size_t i = 0; i < count && 32 + 2 * i + 1 < b.size(); ++i) f.digits.push_back(static_cast<int16_t>(U16(b, 32 + 2 * i)));
  for (size_t i = 32 + 2 * count; i < b.size(); ++i) f.mask.push_back(static_cast<uint8_t>(b[i]));
  return f;
}
