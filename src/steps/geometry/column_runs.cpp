/*
 * Measures the longest marked run per mask column once, in the constructor, and lets two later
 * passes rely on it. ClearShortRuns thins a mask, and ForceClassOrder takes pixels out of the
 * class image and the member mask together. Both edit in place while the stored runs stay as
 * measured.
 */
#include "steps/geometry/column_runs.h"

#include <cstddef>

#include "base/debug_check.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"

namespace {

// Pixel (x, y) of a row-major block of the given width.
ptrdiff_t At(int32_t sizeX, int32_t x, int32_t y) { return static_cast<ptrdiff_t>(y) * sizeX + x; }

// Runs no longer than this are cleared beside a longest run of b pixels.
int32_t ShortRunBound(int32_t b) { return b / 2 / 8; }

// Clears the marked pixels of column x in rows from ... to - 1.
void ClearRows(TValidField& mask, int32_t x, int32_t from, int32_t to) {
  for (int32_t y = from; y < to; ++y) mask.Data[At(mask.SizeX, x, y)] = 0;
}

}  // namespace

TColumnRuns::TColumnRuns(const TValidField& mask)
    : columns_(mask.SizeX), first_(NewBlock<int32_t>(mask.SizeX)), length_(NewBlock<int32_t>(mask.SizeX)) {
  for (int32_t x = 0; x < mask.SizeX; ++x) {
    int32_t best = 0, bestFirst = 0, run = 0;
    for (int32_t y = 0; y < mask.SizeY; ++y) {
      run = mask.Data[At(mask.SizeX, x, y)] != 0 ? run + 1 : 0;
      // The strict comparison keeps the upper of equal runs: for rows 0 1 1 0 1 1, best becomes 2
      // at y = 2 with bestFirst = 2 - 2 + 1 = 1, and the second run changes nothing.
      if (run > best) {
        best = run;
        bestFirst = y - run + 1;
      }
    }
    first_[x] = bestFirst;
    length_[x] = best;
  }
}

void ClearShortRuns(TValidField& mask, const TColumnRuns& runs) {
  SARVELS_DCHECK(runs.Columns() == mask.SizeX);
  for (int32_t x = 0; x < mask.SizeX; ++x) {
    const int32_t bound = runs.Has(x) ? ShortRunBound(runs.Length(x)) : 0;
    // A longest run of 40 gives 40 / 2 / 8 = 2; below 16 the bound is 0 and no run can be short
    // enough.
    if (bound == 0) continue;
    int32_t start = 0;
    // The extra pass at y = SizeY counts as unmarked, so a run touching the last row is closed
    // too.
    for (int32_t y = 0; y <= mask.SizeY; ++y) {
      const bool marked = y < mask.SizeY && mask.Data[At(mask.SizeX, x, y)] != 0;
      if (marked) continue;
      if (y - start <= bound) ClearRows(mask, x, start, y);
      start = y + 1;
    }
  }
}

void ForceClassOrder(TImBuf& classes, TValidField& members, const TColumnRuns& runs, int16_t digit,
                     int16_t removedDigit) {
  SARVELS_DCHECK(runs.Columns() == members.SizeX && classes.SizeX == members.SizeX);
  SARVELS_DCHECK(classes.SizeY == members.SizeY);
  const auto remove = [&](ptrdiff_t k) {
    classes.Data[k] = removedDigit;
    members.Data[k] = 0;
  };
  for (int32_t x = 0; x < members.SizeX; ++x) {
    if (!runs.Has(x)) continue;
    for (int32_t y = runs.First(x); y < members.SizeY; ++y) {
      const ptrdiff_t k = At(members.SizeX, x, y);
      // Testing members first keeps pixels already removed from being compared by their
      // removedDigit.
      if (members.Data[k] != 0 && classes.Data[k] > digit) remove(k);
    }
    for (int32_t y = runs.Last(x); y >= 0; --y) {
      const ptrdiff_t k = At(members.SizeX, x, y);
      if (members.Data[k] != 0 && classes.Data[k] < digit) remove(k);
    }
  }
  MarkDigitsWritten(classes);
}
