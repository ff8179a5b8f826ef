#pragma once
// TRoi: the rectangular region of interest every image function works on, in whole
// pixels. Right and Bottom are exclusive: the region holds the columns Left ...
// Right - 1 and the rows Top ... Bottom - 1. A field of -1 stands for the full
// extent (0 for Left and Top, the image width and height for Right and Bottom).
//
// Regions come from hosts and from world rectangles, so any int32 value can arrive:
// the checks of TImBuf (NormRect, ClipRect, CheckRoi) are what make a region safe to
// index with, and the extents below are 64-bit so that no difference can wrap.
// The record is shared with hosts (four int32, this order) and is pinned below.

#include <cstddef>
#include <cstdint>

#include "base/layout_pins.h"

struct TRoi {
  static constexpr int32_t kFullExtent = -1;

  // The whole image, whatever its size.
  static constexpr TRoi Full() { return TRoi{kFullExtent, kFullExtent, kFullExtent, kFullExtent}; }

  int64_t Width() const { return static_cast<int64_t>(Right) - Left; }
  int64_t Height() const { return static_cast<int64_t>(Bottom) - Top; }

  bool operator==(const TRoi&) const = default;

  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

SARVELS_LAYOUT_PINS_BEGIN
static_assert(sizeof(TRoi) == 16 && offsetof(TRoi, Left) == 0 && offsetof(TRoi, Top) == 4 &&
              offsetof(TRoi, Right) == 8 && offsetof(TRoi, Bottom) == 12);
SARVELS_LAYOUT_PINS_END
