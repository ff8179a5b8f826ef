#pragma once
// Layout of our ".fd3" height-image file. All numbers little-endian.
//
//   offset  size  field
//        0     4  magic "FD3V"
//        4     2  uint16 format version, 1
//        6     2  uint16 header size in bytes, 32 (the digits start there)
//        8     2  uint16 width (pixels per row)
//       10     2  uint16 height (rows)
//       12     4  float32 scale X (pixel pitch along a row)
//       16     4  float32 scale Y (pixel pitch between rows)
//       20     4  float32 scale Z (height per digit)
//       24     1  uint8 1 when a validity mask follows the digits, else 0
//       25     7  zero
//       32        width x height int16 digits, row by row
//                 then, with a mask, width x height bytes (0 = invalid), row by row

#include <cstddef>
#include <cstdint>

namespace fd3 {
inline constexpr char kMagic[4] = {'F', 'D', '3', 'V'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
}  // namespace fd3
