#pragma once
// Everything of the cut-line model as steps 23 to 25 leave it, read out of the engine
// for comparing runs bit by bit and for pinning a checksum of it.

#include <cstdint>
#include <vector>

struct TCutLineModelState {
  // Per cut line: heights, raw heights, validity, classes.
  std::vector<std::vector<uint64_t>> Heights, Raw;
  std::vector<std::vector<uint8_t>> Valid;
  std::vector<std::vector<int32_t>> Classes;
  // Per cut line and element: x, y, direction, length, validity, segment low and high.
  std::vector<std::vector<uint64_t>> Envelope;
  // Per cut line: zero move, valid range, usable flag, tilt; then the segment ranges
  // and the result parameters.
  std::vector<int64_t> PerLine;
  std::vector<uint64_t> Ranges;

  static TCutLineModelState Read();
  bool operator==(const TCutLineModelState&) const = default;
  // FNV-1a over every value above.
  uint64_t Checksum() const;
};
