#include "imaging/erosion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/raw_block.h"
#include "imaging/row_blocks.h"

// A row step clears a pixel when a neighbour in its row is invalid, and keeps its
// byte otherwise; n row steps therefore keep a byte exactly when every pixel within
// n columns of it (inside the row) is valid, and likewise for the column steps.
// Both are erosions by a line clipped at the mask border, and such erosions commute
// and add up: n row steps and m column steps, interleaved in any order, keep a byte
// exactly when the (2n + 1) x (2m + 1) window around it, clipped at the border, holds
// no invalid pixel. That is computed here in one pass over the rows:
// - each row is eroded along X on its own, by an OR of the invalid flags over the
//   window built by doubling (log2 of the window passes over a row in cache);
// - down the columns a byte counter per column holds the number of invalid pixels of
//   the eroded rows inside the window, updated by the row that enters and the row
//   that leaves it, so a pixel costs the same whatever the window height.
// The eroded rows of the window wait in a ring, since the mask is written in place.
// Every loop is a row kernel of row_blocks.h, which the compiler vectorizes 16 bytes
// at a time.

namespace {

// Column counters are bytes: a window of at most 2 x 127 + 1 rows. Taller windows
// are eroded in several passes, which add up.
constexpr int32_t kMaxColumnRadius = 127;

// 0xFF where the byte marks an invalid pixel, else 0.
[[gnu::noinline]] void InvalidFlags(const uint8_t* __restrict row, int32_t n, uint8_t* __restrict flags) {
  ForEachInRow(n, [&](int32_t i) { flags[i] = row[i] == 0 ? 0xFF : 0; });
}

// to[i] = from[i] | from[i + span]: an OR over span pixels becomes one over 2 span.
[[gnu::noinline]] void WidenOr(const uint8_t* __restrict from, int32_t n, int32_t span, uint8_t* __restrict to) {
  ForEachInRow(n, [&](int32_t i) { to[i] = from[i] | from[i + span]; });
}

// out[i] = row[i], or 0 where either flag is set.
[[gnu::noinline]] void ClearFlagged(const uint8_t* __restrict row, const uint8_t* __restrict first,
                                    const uint8_t* __restrict second, int32_t n, uint8_t* __restrict out) {
  ForEachInRow(n, [&](int32_t i) { out[i] = static_cast<uint8_t>(row[i] & ~(first[i] | second[i])); });
}

// One step along a row, inside it: out[i] = in[i] where in[i - 1] and in[i + 1] are
// valid, else 0 (in and out point at the row's second pixel).
[[gnu::noinline]] void ErodeInner(const uint8_t* __restrict in, int32_t n, uint8_t* __restrict out) {
  ForEachInRow(n, [&](int32_t i) {
    const uint8_t neighbours = (in[i - 1] != 0) & (in[i + 1] != 0) ? 0xFF : 0;
    out[i] = static_cast<uint8_t>(in[i] & neighbours);
  });
}

// One step down the columns: out = row where the rows above and below are valid.
[[gnu::noinline]] void KeepBetweenValid(const uint8_t* __restrict above, const uint8_t* __restrict row,
                                        const uint8_t* __restrict below, int32_t n, uint8_t* __restrict out) {
  ForEachInRow(n, [&](int32_t i) {
    const uint8_t neighbours = (above[i] != 0) & (below[i] != 0) ? 0xFF : 0;
    out[i] = static_cast<uint8_t>(row[i] & neighbours);
  });
}

// The column counters of the rows that enter and leave the window.
[[gnu::noinline]] void CountInvalid(const uint8_t* __restrict entering, int32_t n, uint8_t* __restrict counts) {
  ForEachInRow(n, [&](int32_t i) { counts[i] = static_cast<uint8_t>(counts[i] + (entering[i] == 0)); });
}

[[gnu::noinline]] void UncountInvalid(const uint8_t* __restrict leaving, int32_t n, uint8_t* __restrict counts) {
  ForEachInRow(n, [&](int32_t i) { counts[i] = static_cast<uint8_t>(counts[i] - (leaving[i] == 0)); });
}

[[gnu::noinline]] void ShiftCounts(const uint8_t* __restrict entering, const uint8_t* __restrict leaving, int32_t n,
                                   uint8_t* __restrict counts) {
  ForEachInRow(n, [&](int32_t i) {
    counts[i] = static_cast<uint8_t>(counts[i] + (entering[i] == 0) - (leaving[i] == 0));
  });
}

// out[i] = row[i] where no invalid pixel is counted in the column's window, else 0.
[[gnu::noinline]] void KeepUncounted(const uint8_t* __restrict row, const uint8_t* __restrict counts, int32_t n,
                                     uint8_t* __restrict out) {
  // Both bytes read in every lane: a byte read only on a condition is not vectorized.
  ForEachInRow(n, [&](int32_t i) { out[i] = static_cast<uint8_t>(row[i] & (counts[i] == 0 ? 0xFF : 0)); });
}

// Erodes rows of one width along X by a radius: out[x] = in[x] when every byte of in
// within radius columns of x is non-zero, else 0. The invalid flags sit in a buffer
// padded by radius clear flags on either side, so the window needs no clipping.
class TRowEroder {
 public:
  // radius 0 to width - 1 (a wider window reaches no further pixel).
  TRowEroder(int32_t width, int32_t radius)
      : width_(width),
        radius_(radius),
        padded_(PaddedWidth(width, radius)),
        flags_(NewBlock<uint8_t>(radius > 0 ? padded_ : 0)),
        wider_(NewBlock<uint8_t>(radius > 0 ? padded_ : 0)) {}

  // in and out hold width bytes and do not overlap.
  void Erode(const uint8_t* in, uint8_t* out) {
    if (radius_ == 0) {
      std::memcpy(out, in, static_cast<size_t>(width_));
      return;
    }
    if (radius_ == 1) {  // the common step, in one pass; width >= 2
      out[0] = in[1] != 0 ? in[0] : 0;
      ErodeInner(in + 1, width_ - 2, out + 1);
      out[width_ - 1] = in[width_ - 2] != 0 ? in[width_ - 1] : 0;
      return;
    }
    // The widening below overwrites the padding as well.
    const auto pad = static_cast<size_t>(padded_ - width_) / 2;  // radius_, as a size
    std::memset(flags_.get(), 0, pad);
    InvalidFlags(in, width_, flags_.get() + radius_);
    std::memset(flags_.get() + radius_ + width_, 0, pad);
    // flags[i] becomes the OR over span flags from i on, span doubling while it fits
    // the window of length 2 radius + 1; two such ORs, at x and at the window's end
    // less span, then cover the window of x exactly.
    const int32_t window = 2 * radius_ + 1;
    uint8_t* from = flags_.get();
    uint8_t* to = wider_.get();
    int32_t span = 1;
    for (; 2 * span <= window; span *= 2) {
      WidenOr(from, padded_ - 2 * span + 1, span, to);
      std::swap(from, to);
    }
    ClearFlagged(in, from, from + (window - span), width_, out);
  }

 private:
  // The flags' length; a mask row can be far wider than an image row, and a length
  // beyond int32 is more memory than there is (-2).
  static int32_t PaddedWidth(int32_t width, int32_t radius) {
    SARVELS_DCHECK(width >= 1 && radius >= 0 && radius < width);
    const int64_t padded = static_cast<int64_t>(width) + 2 * static_cast<int64_t>(radius);
    if (padded > INT32_MAX) Fail(ErrorCode::OutOfMemory);
    return static_cast<int32_t>(padded);
  }

  int32_t width_;
  int32_t radius_;
  int32_t padded_;
  std::unique_ptr<uint8_t[]> flags_;
  std::unique_ptr<uint8_t[]> wider_;
};

// One pass: the rows eroded along X by radiusX, then the columns by radiusY
// (at most kMaxColumnRadius). The radii are clipped to the mask's sides.
void ErodePass(TValidField& mask, int32_t radiusX, int32_t radiusY) {
  const int32_t width = mask.SizeX, height = mask.SizeY;
  SARVELS_DCHECK(radiusX >= 0 && radiusX < width && radiusY >= 0 && radiusY < height);
  SARVELS_DCHECK(radiusY <= kMaxColumnRadius);
  auto maskRow = [&](int32_t y) { return mask.Data + PixelIndex(width, 0, y); };
  // Every block is taken before the first byte changes.
  TRowEroder rows(width, radiusX);
  if (radiusY == 0) {
    const std::unique_ptr<uint8_t[]> eroded(NewBlock<uint8_t>(width));
    for (int32_t y = 0; y < height; ++y) {
      rows.Erode(maskRow(y), eroded.get());
      std::memcpy(maskRow(y), eroded.get(), static_cast<size_t>(width));
    }
    return;
  }
  // The eroded rows y - radiusY ... y + radiusY + 1 (the next to enter): the row
  // that enters never takes the slot of the one that leaves.
  const int32_t ringRows = 2 * radiusY + 2;
  const std::unique_ptr<uint8_t[]> ring(NewBlock<uint8_t>(static_cast<int64_t>(ringRows) * width));
  const std::unique_ptr<uint8_t[]> counts(NewBlock<uint8_t>(width));
  auto ringRow = [&](int32_t y) { return ring.get() + PixelIndex(width, 0, y % ringRows); };
  if (radiusY == 1) {  // the common step: the rows above and below, no counters
    rows.Erode(maskRow(0), ringRow(0));
    rows.Erode(maskRow(1), ringRow(1));  // height >= 2
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* above = ringRow(y > 0 ? y - 1 : y);
      const uint8_t* below = ringRow(y + 1 < height ? y + 1 : y);  // the row itself stands for a missing one
      KeepBetweenValid(above, ringRow(y), below, width, maskRow(y));
      if (y + 2 < height) rows.Erode(maskRow(y + 2), ringRow(y + 2));
    }
    return;
  }
  std::memset(counts.get(), 0, static_cast<size_t>(width));
  for (int32_t y = 0; y <= radiusY; ++y) {  // radiusY < height
    rows.Erode(maskRow(y), ringRow(y));
    CountInvalid(ringRow(y), width, counts.get());
  }
  for (int32_t y = 0; y < height; ++y) {
    KeepUncounted(ringRow(y), counts.get(), width, maskRow(y));
    // The entering row lies below y, so the mask still holds it unchanged.
    const int32_t entering = y + radiusY + 1, leaving = y - radiusY;
    const bool enters = entering < height, leaves = leaving >= 0;
    if (enters) rows.Erode(maskRow(entering), ringRow(entering));
    if (enters && leaves) {
      ShiftCounts(ringRow(entering), ringRow(leaving), width, counts.get());
    } else if (enters) {
      CountInvalid(ringRow(entering), width, counts.get());
    } else if (leaves) {
      UncountInvalid(ringRow(leaving), width, counts.get());
    }
  }
}

// nX row steps and nY column steps (negative counts: none), in as many passes as the
// column counters need.
void Erode(TValidField& mask, int nX, int nY) {
  int32_t radiusX = std::clamp(nX, 0, mask.SizeX - 1);
  int32_t radiusY = std::clamp(nY, 0, mask.SizeY - 1);
  if (radiusX == 0 && radiusY == 0) return;  // a step along a side of one pixel changes nothing
  do {
    const int32_t passY = std::min(radiusY, kMaxColumnRadius);
    ErodePass(mask, radiusX, passY);
    radiusX = 0;
    radiusY -= passY;
  } while (radiusY > 0);
}

void CheckMask(const TValidField* mask) {
  if (!mask) Fail(ErrorCode::NullPointer);
  mask->CheckData();
}

}  // namespace

void ValidErode(TValidField* mask, bool rows, bool columns) {
  CheckMask(mask);
  Erode(*mask, rows ? 1 : 0, columns ? 1 : 0);
}

void ValidErodeN(TValidField* mask, int nX, int nY) {
  if (std::max(nX, nY) <= 0) return;  // no round: nothing is checked either
  CheckMask(mask);  // the same in every round, so made once
  Erode(*mask, nX, nY);
}
