/*
 * Marks the pixels of an image region whose digits pass a threshold. The bounds are first reduced
 * to one band, so a single row kernel serves every form of the test. The mask is allocated without
 * initial bytes, so the row loop and the final clearing must together cover it.
 */
#include "imaging/threshold.h"

#include <cstddef>
#include <limits>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/image_args.h"
#include "imaging/row_blocks.h"

namespace {

// Every form of the test is a closed band [low, high], or the pixels outside it.
struct TDigitBand {
  int16_t low;
  int16_t high;
  bool outside;
};

// With one bound, invert picks the other half of the range instead of negating, so lo itself
// passes both ways: lo 10 gives -32768 ... 10 or 10 ... 32767.
TDigitBand BandOf(int16_t lo, bool invert, const int16_t* hi) {
  constexpr int16_t kLowest = std::numeric_limits<int16_t>::min();
  constexpr int16_t kHighest = std::numeric_limits<int16_t>::max();
  if (hi) return {lo, *hi, invert};
  return invert ? TDigitBand{lo, kHighest, false} : TDigitBand{kLowest, lo, false};
}

[[gnu::noinline]] void MarkBandRow(const int16_t* __restrict digits, uint8_t* __restrict marks, int32_t width,
                                   TDigitBand band) {
  const uint8_t outside = band.outside ? 1 : 0;
  ForEachInRow(width, [&](int32_t i) {
    // Both comparisons yield 0 or 1, so the XOR flips the result exactly: for 10 ... 20 with
    // outside set, digit 15 gives 1 ^ 1 = 0.
    const uint8_t inside = (digits[i] >= band.low) & (digits[i] <= band.high);
    marks[i] = inside ^ outside;
  });
}

}  // namespace

void ImBufThreshold(TImBuf* img, TValidField* out, TRoi* r, int16_t lo, bool invert, const int16_t* hi) {
  if (!img) Fail(ErrorCode::NullPointer);
  img->CheckData();
  if (!out) Fail(ErrorCode::NullPointer);
  CheckImageAndRoi(img, r);
  // Every byte is written once: the region's by the test, the others cleared.
  out->AllocLike(img, -1);

  const TDigitBand band = BandOf(lo, invert, hi);
  const int32_t width = static_cast<int32_t>(r->Width());
  for (int32_t y = r->Top; y < r->Bottom; ++y) {
    const ptrdiff_t first = PixelIndex(img->SizeX, r->Left, y);
    MarkBandRow(img->Data + first, out->Data + first, width, band);
  }
  out->ClearOutside(r);
}
