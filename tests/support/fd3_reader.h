#pragma once
// Reads a ".fd3" height-image file by its byte layout, written out here on its own
// rather than taken from the library, so that tests check the writer against it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct Fd3File {
  std::string magic;
  uint16_t version = 0, headerSize = 0, width = 0, height = 0;
  float scaleX = 0, scaleY = 0, scaleZ = 0;
  uint8_t hasMask = 0;
  std::vector<int16_t> digits;
  std::vector<uint8_t> mask;  // whatever follows the digits
  size_t size = 0;            // of the whole file

  bool operator==(const Fd3File&) const = default;
};

// For test failures: the header fields, the sizes and the digits.
void PrintTo(const Fd3File& file, std::ostream* out);

// Fields stay at their defaults where the file is too short for them.
Fd3File ReadFd3(const std::filesystem::path& file);
