/*
 * Produces a height image either from a file or from the synthetic edge generator, and in both
 * cases folds the validity mask into the digits. Reading takes the whole file into memory, checks
 * the fixed header fields, then the length that the header implies, and only then fills the
 * caller's image, so a refused file leaves that image as it was.
 */
#include "height_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/edge_image/edge_image.h"

namespace {

// The ".fd3" layout: "FD3V", uint16 version 1, uint16 header size, uint16 width and
// height, float32 scales X, Y, Z, a mask flag byte; then the int16 digits row by
// row and, with the flag, one mask byte per pixel. Little-endian.
constexpr size_t kMinHeader = 32;
// The edge generator clamps its digits to -32767 and above, so none of its heights can be mistaken
// for this marker.
constexpr int16_t kInvalidDigit = -32768;

uint16_t U16(const std::string& b, size_t at) {
  // The casts to uint8_t stop a signed char of 0x80 or more from spreading its sign bit over the
  // other byte.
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

bool ReadHeightFile(const std::string& path, THeightImage* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < kMinHeader || b.compare(0, 4, "FD3V") != 0 || U16(b, 4) != 1) {
    *error = path + " is no .fd3 height image";
    return false;
  }
  const size_t header = U16(b, 6);
  // Widened before multiplying, because two sides of 65535 would overflow an int.
  const size_t count = size_t{U16(b, 8)} * U16(b, 10);
  const bool hasMask = b[24] != 0;
  // A 4 x 4 image with a 32-byte header needs 64 bytes, or 80 with a mask; extra bytes at the end
  // are accepted.
  if (header < kMinHeader || b.size() < header + 2 * count + (hasMask ? count : 0)) {
    *error = path + " is shorter than its header says";
    return false;
  }
  image->SizeX = U16(b, 8);
  image->SizeY = U16(b, 10);
  image->ScaleX = F32(b, 12);
  image->ScaleY = F32(b, 16);
  image->ScaleZ = F32(b, 20);
  image->Digits.resize(count);
  for (size_t i = 0; i < count; ++i) {
    image->Digits[i] = static_cast<int16_t>(U16(b, header + 2 * i));
    if (hasMask && b[header + 2 * count + i] == 0) image->Digits[i] = kInvalidDigit;
  }
  return true;
}

THeightImage BuiltInEdge() {
  TEdgeShape shape;
  shape.SizeX = 800;
  shape.SizeY = 600;
  shape.ScaleX = shape.ScaleY = 0.001;
  shape.ScaleZ = 0.0001;
  shape.Radius = 0.02;
  shape.FlankAngleLo = shape.FlankAngleHi = 45;
  shape.TopZ = 0.3;
  shape.Noise = 2;
  shape.InvalidShare = 0.005;
  const TEdgeImage edge = MakeEdgeImage(shape);
  THeightImage image;
  image.SizeX = edge.SizeX;
  image.SizeY = edge.SizeY;
  image.ScaleX = shape.ScaleX;
  image.ScaleY = shape.ScaleY;
  image.ScaleZ = shape.ScaleZ;
  image.Digits = edge.Digits;
  for (size_t i = 0; i < image.Digits.size(); ++i) {
    if (edge.Valid[i] == 0) image.Digits[i] = kInvalidDigit;
  }
  return image;
}
