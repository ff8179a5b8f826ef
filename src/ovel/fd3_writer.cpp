/*
 * Writes a height image as one stream of bytes: a header built in memory, the digits and, when a
 * mask is given, the mask. The exported function checks its arguments, opens the file and runs
 * these steps in that order, stopping at the first short write. Digits and header numbers are
 * split into bytes by shifts, so the output does not depend on the host's byte order.
 */
#include <cstring>
#include <new>
#include <vector>

#include "base/data_file.h"
#include "base/text_convert.h"
#include "ovel/fd3_format.h"
#include "ovel/ovel.h"
#include "platform/file_system.h"

namespace {

void PutU16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void PutF32(unsigned char* at, float value) {
  // Shifts need an integer, so the bit pattern is copied into one: 1.0f is 0x3F800000 and is
  // stored as 00 00 80 3F.
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::vector<unsigned char> Header(uint16_t width, uint16_t height, float scaleX, float scaleY, float scaleZ,
                                  bool hasMask) {
  // Zero-filled, so the unused bytes 25 to 31 need no write of their own.
  std::vector<unsigned char> header(fd3::kHeaderSize, 0);
  std::memcpy(header.data(), fd3::kMagic, sizeof fd3::kMagic);
  PutU16(&header[4], fd3::kVersion);
  PutU16(&header[6], static_cast<uint16_t>(fd3::kHeaderSize));
  PutU16(&header[8], width);
  PutU16(&header[10], height);
  PutF32(&header[12], scaleX);
  PutF32(&header[16], scaleY);
  PutF32(&header[20], scaleZ);
  header[24] = hasMask ? 1 : 0;
  return header;
}

bool WriteBytes(std::FILE* stream, const unsigned char* bytes, size_t count) {
  return std::fwrite(bytes, 1, count, stream) == count;
}

// The digits row by row in little-endian order, one row per write.
bool WriteDigits(std::FILE* stream, const int16_t* digits, uint16_t width, uint16_t height) {
  std::vector<unsigned char> row(size_t{width} * 2);
  for (size_t y = 0; y < height; ++y) {
    const int16_t* line = digits + y * width;
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t x = 0; x < width; ++x) PutU16(&row[2 * x], static_cast<uint16_t>(line[x]));
    if (!WriteBytes(stream, row.data(), row.size())) return false;
  }
  return true;
}

}  // namespace

bool Ovel_WriteDataFileFD3Valid(const char* fileName, const int16_t* digits, const uint8_t* mask, uint16_t width,
                                uint16_t height, float scaleX, float scaleY, float scaleZ, uint8_t overwrite) {
  if (fileName == nullptr || fileName[0] == 0 || digits == nullptr || width == 0 || height == 0) return false;
  const auto existing = overwrite == 1 ? platform::ExistingFile::Replace : platform::ExistingFile::Keep;
  try {
    CDataFile file(platform::OpenFileForWriting(AnsiToWide(fileName), platform::WriteMode::Binary, existing));
    if (!file.IsOpen()) return false;
    const std::vector<unsigned char> header = Header(width, height, scaleX, scaleY, scaleZ, mask != nullptr);
    bool ok = WriteBytes(file.Stream(), header.data(), header.size()) &&
              WriteDigits(file.Stream(), digits, width, height);
    // Multiplied as size_t, because 65535 x 65535 would overflow int.
    if (ok && mask != nullptr) ok = WriteBytes(file.Stream(), mask, size_t{width} * height);
    // Close stands first so that it also runs after a failed write; its own failure makes the
    // result false too, since buffered bytes may reach the file only then.
    return file.Close() && ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
