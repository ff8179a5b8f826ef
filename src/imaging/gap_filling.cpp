#include "imaging/gap_filling.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "base/debug_check.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"
#include "imaging/vector_loops.h"

// A line is walked for the valid pixels that end a gap: at each, the run of invalid
// pixels since the last valid one is filled when it is short enough. Nothing happens
// at a pixel whose validity equals its predecessor's, so each pass only looks at the
// places where the validity changes: a valid pixel after an invalid one closes the
// gap that an invalid pixel after a valid one opened (a gap open from the line's start
// has no valid pixel before it and is never filled). The vector loops find those
// places 16 pixels at a time; on a measurement, most blocks of 16 have none.

namespace {

constexpr int kRounds = 3;
constexpr int32_t kBlock = 16;

// One line of the region: n pixels `stride` apart in the digits and the mask.
struct TGapLine {
  int16_t* digits;
  uint8_t* valid;
  int32_t n;
  ptrdiff_t stride;
  int16_t& Digit(int32_t i) const { return digits[i * stride]; }
  uint8_t& Valid(int32_t i) const { return valid[i * stride]; }
};

// floor(v) limited to the digit range, for a v between two digits (give or take the
// rounding of the repeated addition): far inside the int32 range, so the whole part
// toward zero, less one below a negative non-integer, is the floor.
int16_t FloorToShort(double v) {
  SARVELS_DCHECK(v > -65536.0 && v < 65536.0);
  int32_t whole = static_cast<int32_t>(v);
  whole -= v < whole;
  return static_cast<int16_t>(std::clamp<int32_t>(whole, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// The pixels strictly between the valid pixels a and b, from a towards b: the value
// grows by a constant step by repeated addition and each digit is its floor.
void Interpolate(const TGapLine& line, int32_t a, int32_t b) {
  int16_t* const digits = line.digits;
  uint8_t* const valid = line.valid;
  const ptrdiff_t stride = line.stride;
  const double step = (static_cast<double>(digits[b * stride]) - digits[a * stride]) / (b - a);
  double v = digits[a * stride];
  for (int32_t i = a + 1; i < b; ++i) {
    v = v + step;
    digits[i * stride] = FloorToShort(v);
    valid[i * stride] = 1;
  }
}

// What a line's pass keeps between its changes of validity: the last valid pixel
// before the open gap (-1 while none was seen), and how many gaps were filled.
struct TGapState {
  int32_t maxGap;
  int32_t filled = 0;

  // Pixel i of line differs in validity from pixel i - 1.
  void Change(const TGapLine& line, int32_t i, bool valid, int32_t& before) {
    if (!valid) {
      before = i - 1;
      return;
    }
    if (before >= 0 && i - before - 1 <= maxGap) {
      Interpolate(line, before, i);
      ++filled;
    }
  }
};

// 16 bits, one per byte: the bytes that are 0.
int InvalidBits(const uint8_t* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
}

// Calls change(k, valid) for each k of 0 ... 15 where cur[k] and prev[k] differ in
// validity, in increasing k. The bits are taken before the first call, so a call
// may write bytes that the later ones do not read.
template <class Change>
void ChangesInBlock(const uint8_t* cur, const uint8_t* prev, Change change) {
  const int invalid = InvalidBits(cur);
  for (unsigned changes = static_cast<unsigned>(invalid ^ InvalidBits(prev)); changes != 0; changes &= changes - 1) {
    const int k = std::countr_zero(changes);
    change(k, ((invalid >> k) & 1) == 0);
  }
}

void FillRow(const TGapLine& row, TGapState& state) {
  SARVELS_DCHECK(row.stride == 1);
  const uint8_t* valid = row.valid;
  int32_t before = -1;
  int32_t i = 1;  // no gap ends at the first pixel
  // Hand-written: the compiler does not vectorize a loop that skips.
  if (VectorLoopsEnabled()) {
    for (; i + kBlock <= row.n; i += kBlock) {
      ChangesInBlock(valid + i, valid + i - 1,
                     [&](int k, bool isValid) { state.Change(row, i + k, isValid, before); });
    }
  }
  for (; i < row.n; ++i) {
    const bool isValid = valid[i] != 0;
    if (isValid != (valid[i - 1] != 0)) state.Change(row, i, isValid, before);
  }
}

// All columns at once, row after row, so that memory is read in order; before holds
// each column's last valid pixel. A fill changes only its own column, above the
// current row, so every column gets the fills it would get walked on its own, and
// the row above still holds the validity it had when the pass came to it.
void FillColumns(const TGapLine& firstColumn, int32_t columns, TGapState& state, int32_t* before) {
  std::fill_n(before, columns, -1);
  for (int32_t i = 1; i < firstColumn.n; ++i) {
    const uint8_t* cur = &firstColumn.Valid(i);
    const uint8_t* prev = cur - firstColumn.stride;
    auto change = [&](int32_t x, bool isValid) {
      const TGapLine column{firstColumn.digits + x, firstColumn.valid + x, firstColumn.n, firstColumn.stride};
      state.Change(column, i, isValid, before[x]);
    };
    int32_t x = 0;
    // Hand-written: the compiler does not vectorize a loop that skips.
    if (VectorLoopsEnabled()) {
      for (; x + kBlock <= columns; x += kBlock) {
        ChangesInBlock(cur + x, prev + x, [&](int k, bool isValid) { change(x + k, isValid); });
      }
    }
    for (; x < columns; ++x) {
      const bool isValid = cur[x] != 0;
      if (isValid != (prev[x] != 0)) change(x, isValid);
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
      TGapState rows{maxGapX}, columns{maxGapY};
      if (maxGapX >= 1) {
        for (int32_t y = r->Top; y < r->Bottom; ++y) FillRow(row(y), rows);
      }
      if (maxGapY >= 1) FillColumns(firstColumn, width, columns, lastValidRow.get());
      // A round that fills nothing leaves everything as the next round would find it.
      if (rows.filled + columns.filled == 0) break;
    }
    MarkDigitsWritten(*target);
  });
}
