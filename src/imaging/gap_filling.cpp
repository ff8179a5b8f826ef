#include "imaging/gap_filling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/rounding.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"

namespace {

constexpr int kRounds = 3;

// One line of the region: n pixels `stride` apart in the digits and the mask.
struct Line {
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
void Interpolate(const Line& line, int32_t a, int32_t b) {
  const double step = (static_cast<double>(line.Digit(b)) - line.Digit(a)) / (b - a);
  double v = line.Digit(a);
  for (int32_t i = a + 1; i < b; ++i) {
    v = v + step;
    line.Digit(i) = FloorToShort(v);
    line.Valid(i) = 1;
  }
}

void FillLine(const Line& line, int32_t maxGap) {
  int32_t before = -1;  // the last valid pixel seen, none yet
  for (int32_t i = 0; i < line.n; ++i) {
    if (line.Valid(i) == 0) continue;
    const int32_t gap = i - before - 1;
    if (before >= 0 && gap >= 1 && gap <= maxGap) Interpolate(line, before, i);
    before = i;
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
    auto row = [&](int32_t y) { return Line{target->Data + at(r->Left, y), valid->Data + at(r->Left, y), width, 1}; };
    auto column = [&](int32_t x) {
      return Line{target->Data + at(x, r->Top), valid->Data + at(x, r->Top), height, stride};
    };
    for (int round = 0; round < kRounds; ++round) {
      if (maxGapX >= 1) {
        for (int32_t y = r->Top; y < r->Bottom; ++y) FillLine(row(y), maxGapX);
      }
      if (maxGapY >= 1) {
        for (int32_t x = r->Left; x < r->Right; ++x) FillLine(column(x), maxGapY);
      }
    }
    MarkDigitsWritten(*target);
  });
}
