/*
 * Overwrites a region's digits with one value, row by row, once the region is checked and the
 * target chosen; a mask sends each row through the selective fill, otherwise the plain one runs.
 */
#include "imaging/set_value.h"

#include <cstddef>

#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/row_blocks.h"

namespace {

// The pixels whose byte is `kept` keep their digit.
[[gnu::noinline]] void FillSelectedRow(int16_t* __restrict digits, const uint8_t* __restrict bytes, int32_t width,
                                       int16_t value, uint8_t kept) {
  // A kept digit is written back unchanged, so the loop body has no branch.
  ForEachInRow(width, [&](int32_t i) { digits[i] = bytes[i] != kept ? value : digits[i]; });
}

}  // namespace

void ImBufSetValue(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int16_t value, bool flag) {
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    TImBuf& target = *SelectTarget(src, dst, DestinationCopy::Whole);
    const TValidField* selection = InputMask(mask, *src);

    const int32_t width = static_cast<int32_t>(r->Width());
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
      const ptrdiff_t first = PixelIndex(target.SizeX, r->Left, y);
      if (selection) {
        // With flag true, mask bytes 1, 0, 2 keep the first digit and overwrite the other two.
        FillSelectedRow(target.Data + first, selection->Data + first, width, value, flag ? 1 : 0);
      } else {
        FillDigits(target.Data + first, width, value);
      }
    }
    MarkDigitsWritten(target);
  });
}
