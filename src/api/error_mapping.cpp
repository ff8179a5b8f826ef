#include "api/error_mapping.h"

#include <cstddef>

namespace {

struct TCodeRange {
  int32_t First;  // the lower end, inclusive
  int32_t Last;   // the upper end, inclusive
};

// Internal codes of the interface's own ranges; each returns lowered by 10000.
constexpr TCodeRange kLoweredRanges[] = {
    {-2531, -2531}, {-2523, -2521}, {-2507, -2501}, {-2000, -2000}, {-1589, -1583}, {-1579, -1571},
};

// Return codes that are already mapped and pass unchanged.
constexpr TCodeRange kMappedRanges[] = {
    {-12603, -12603}, {-12601, -12601}, {-12531, -12531}, {-12527, -12521}, {-12507, -12501},
    {-12000, -12000}, {-11589, -11583}, {-11579, -11571}, {-10103, -10102}, {-10001, -10001},
};

template <std::size_t N>
bool InRanges(const TCodeRange (&ranges)[N], int32_t code) {
  for (const TCodeRange& range : ranges) {
    if (code >= range.First && code <= range.Last) return true;
  }
  return false;
}

}  // namespace

int32_t MapErrorCode(int32_t code, int32_t defaultCode) noexcept {
  if (code == 0) return 0;
  if (code == -1) return ReturnCode::Unexpected;
  if (code == -20 || code == -21) return ReturnCode::NotInitialised;
  if (code == -103) return ReturnCode::MissingObject;
  if (InRanges(kLoweredRanges, code)) return code - kMappedOffset;
  if (InRanges(kMappedRanges, code)) return code;
  return defaultCode < 0 ? defaultCode : ReturnCode::Unexpected;
}
