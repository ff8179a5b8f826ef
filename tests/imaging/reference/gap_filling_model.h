/*
 * Closes runs of invalid pixels inside a region by drawing a straight line between the valid
 * pixels at both ends, changing digits and validity bytes in place. Each round runs along the rows
 * first and then down the columns, so the column pass already builds on what the row pass filled.
 * Later rounds can use those pixels as new ends. Both passes view their pixels through the same
 * strided line type.
 */
#pragma once
// Gap filling as it was first written: every pixel of every line visited, three
// rounds always. The reference model that the faster passes must match bit for bit,
// and the "before" of their benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/rounding.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"

namespace reference {

namespace gap_detail {

struct TLine {
  int16_t* digits;
  uint8_t* valid;
  int32_t n;
  ptrdiff_t stride;
  int16_t& Digit(int32_t i) const { return digits[i * stride]; }
  uint8_t& Valid(int32_t i) const { return valid[i * stride]; }
};

inline int16_t FloorToShort(double v) {
  return static_cast<int16_t>(std::clamp<int32_t>(FloorToInt(v), std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// Needs b > a + 1 to write anything; the ends keep their digits. The sum grows by repeated
// addition, so its rounding is part of the result: digits 10 and 20 four apart give step 2.5 and
// the values 12.5, 15, 17.5, stored as 12, 15, 17.
inline void Interpolate(const TLine& line, int32_t a, int32_t b) {
  const double step = (static_cast<double>(line.Digit(b)) - line.Digit(a)) / (b - a);
  double v = line.Digit(a);
  for (int32_t i = a + 1; i < b; ++i) {
    v = v + step;
    line.Digit(i) = FloorToShort(v);
    line.Valid(i) = 1;
  }
}

// With before = 2 and i = 6 the gap is 3 pixels. A before of -1 means no valid pixel yet, so a
// leading run stays open; before advances even when the gap is too wide.
inline void CloseGap(const TLine& line, int32_t i, int32_t maxGap, int32_t& before) {
  const int32_t gap = i - before - 1;
  if (before >= 0 && gap >= 1 && gap <= maxGap) Interpolate(line, before, i);
  before = i;
}

}  // namespace gap_detail

inline void ImBufFillGaps(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int maxGapX, int maxGapY) {
  using gap_detail::CloseGap;
  using gap_detail::TLine;
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    TImBuf* target = SelectTarget(src, dst, DestinationCopy::Whole);
    TValidField* valid = InputMask(mask, *src);
    if (!valid) return;
    const ptrdiff_t stride = target->SizeX;
    const auto width = static_cast<int32_t>(r->Width()), height = static_cast<int32_t>(r->Height());
    auto at = [&](int32_t x, int32_t y) { return static_cast<ptrdiff_t>(y) * stride + x; };
    std::vector<int32_t> before(static_cast<size_t>(width));
    for (int round = 0; round < 3; ++round) {
      if (maxGapX >= 1) {
        for (int32_t y = r->Top; y < r->Bottom; ++y) {
          const TLine row{target->Data + at(r->Left, y), valid->Data + at(r->Left, y), width, 1};
          int32_t last = -1;
          for (int32_t i = 0; i < width; ++i) {
            if (row.Valid(i) != 0) CloseGap(row, i, maxGapX, last);
          }
        }
      }
      if (maxGapY >= 1) {
        // The columns are walked row by row, so each needs its own last valid index, restarted
        // every round.
        std::fill(before.begin(), before.end(), -1);
        for (int32_t i = 0; i < height; ++i) {
          for (int32_t x = 0; x < width; ++x) {
            const TLine column{target->Data + at(r->Left + x, r->Top), valid->Data + at(r->Left + x, r->Top), height,
                               stride};
            if (column.Valid(i) != 0) CloseGap(column, i, maxGapY, before[static_cast<size_t>(x)]);
          }
        }
      }
    }
    MarkDigitsWritten(*target);
  });
}

}  // namespace reference
