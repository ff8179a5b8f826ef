#include "imaging/gap_filling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "base/rounding.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"

namespace {

constexpr int kRounds = 3;

// One line of the region: n pixels `stride` apart in the digits and the mask.
struct TGapLine {
  int16_t* digits;
  uint8_t* valid;
  int32_t n;
  ptrdiff_t stride;
  int16_t& Digit(int32_t i) const { return digits[i * stride]; }
  uint8_t& Valid(int32_t i) const { return valid[i * stride]; }
};

int16_t FloorToShort(double v) {
  return static_cast<int16_t>(std::clamp<int32_t>(FloorToInt(v), std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// The pixels strictly between the valid pixels a and b, from a towards b: the value
// grows by a constant step by repeated addition and each digit is its floor.
void Interpolate(const TGapLine& line, int32_t a, int32_t b) {
  const double step = (static_cast<double>(line.Digit(b)) - line.Digit(a)) / (b - a);
  double v = line.Digit(a);
  for (int32_t i = a + 1; i < b; ++i) {
    v = v + step;
    line.Digit(i) = FloorToShort(v);
    line.Valid(i) = 1;
  }
}

// Pixel i of a line is valid: fills the gap that it closes, and it becomes the last
// valid pixel seen (before: -1 while there was none).
void CloseGap(const TGapLine& line, int32_t i, int32_t maxGap, int32_t& before) {
  const int32_t gap = i - before - 1;
  if (before >= 0 && gap >= 1 && gap <= maxGap) Interpolate(line, before, i);
  before = i;
}

void FillRow(const TGapLine& row, int32_t maxGap) {
  int32_t before = -1;
  for (int32_t i = 0; i < row.n; ++i) {
    if (row.Valid(i) != 0) CloseGap(row, i, maxGap, before);
  }
}

// All columns at once, row after row, so that memory is read in order. A fill
// changes only its own column, above the current row, so every column gets the
// fills it would get walked on its own.
void FillColumns(const TGapLine& firstColumn, int32_t columns, int32_t maxGap, int32_t* before) {
  std::fill_n(before, columns, -1);
  for (int32_t i = 0; i < firstColumn.n; ++i) {
    const uint8_t* valid = &firstColumn.Valid(i);
    for (int32_t x = 0; x < columns; ++x) {
      if (valid[x] == 0) continue;
      const TGapLine column{firstColumn.digits + x, firstColumn.valid + x, firstColumn.n, firstColumn.stride};
      CloseGap(column, i, maxGap, before[x]);
    }
  }
}

}  // namespace

void ImBufFillGaps(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int maxGapX, int maxGapY) {
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    TImBuf* target = SelectTarget(src, dst, DestinationCopy::Whole);
    TValidField* valid = InputMask(mask, *src);
    if (!valid) return;

    const ptrdiff_t stride = target->SizeX;
    const auto width = static_cast<int32_t>(r->Width()), height = static_cast<int32_t>(r->Height());
    auto at = [&](int32_t x, int32_t y) { return static_cast<ptrdiff_t>(y) * stride + x; };
    auto row = [&](int32_t y) { return TGapLine{target->Data + at(r->Left, y), valid->Data + at(r->Left, y), width, 1}; };
    const TGapLine firstColumn{target->Data + at(r->Left, r->Top), valid->Data + at(r->Left, r->Top), height, stride};
    std::unique_ptr<int32_t[]> lastValidRow(NewBlock<int32_t>(width));
    for (int round = 0; round < kRounds; ++round) {
      if (maxGapX >= 1) {
        for (int32_t y = r->Top; y < r->Bottom; ++y) FillRow(row(y), maxGapX);
      }
      if (maxGapY >= 1) FillColumns(firstColumn, width, maxGapY, lastValidRow.get());
    }
    MarkDigitsWritten(*target);
  });
}
