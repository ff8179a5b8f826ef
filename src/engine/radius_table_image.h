#pragma once
// The byte layout shared by the radius table file ("Radius.sys") and the memory image
// handed to and taken from the host: little-endian, no padding, no trailer.
//
//   offset 0    20 bytes       header field, "Res rad V1.0" and a NUL in its first 13
//   offset 20   int32          R, the number of reference radii
//   offset 24   int32          S, the number of resolutions
//   offset 28   R doubles      reference radii
//   then        S doubles      resolutions
//   then        R x S doubles  measured radii, row by row (reference 0 first)
//
// Every field is assembled byte by byte, so the layout is the same on every host.

#include <cstddef>
#include <cstdint>
#include <vector>

// The content of a table: its two axes and the measured radii, row by row, at
// index ref x Resolutions.size() + res.
struct TRadiusTableData {
  std::vector<double> RefRadii;
  std::vector<double> Resolutions;
  std::vector<double> Values;
};

namespace RadiusImage {

inline constexpr std::size_t HeaderSize = 20;
inline constexpr std::size_t PrefixSize = 28;  // header field and the two counts
inline constexpr char HeaderText[] = "Res rad V1.0";
inline constexpr std::size_t HeaderTextSize = sizeof(HeaderText);  // with its NUL

struct TCounts {
  int32_t Ref = 0;
  int32_t Res = 0;
};

// 28 + 8 x (R + S + R x S), computed in 64 bits. -1 when a count is negative or the
// image would not fit the int32 sizes that describe images and tables everywhere.
int64_t Size(int64_t refCount, int64_t resCount);

// The text of the 20-byte header field up to its first NUL (all 20 bytes when there
// is none) equals "Res rad V1.0".
bool HeaderTextMatches(const char* header);

TCounts ReadCounts(const uint8_t* image);  // bytes 20 to 27
// Bytes 0 to 27: the 20 header bytes as they stand, then both counts.
void WritePrefix(const char* header, TCounts counts, uint8_t* image);

// The doubles of an image whose size the caller has checked against `counts`
// (both >= 0). Throws std::bad_alloc when memory runs out.
TRadiusTableData ReadTable(const uint8_t* image, TCounts counts);
// Writes the doubles of `table` from byte 28 on; the image holds Size() bytes.
void WriteTable(const TRadiusTableData& table, uint8_t* image);

}  // namespace RadiusImage
