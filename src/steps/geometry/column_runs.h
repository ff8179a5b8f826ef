#pragma once
// Runs of marked pixels down the columns of a mask, for the flank mask: the longest
// run of one surface class in every column, the clearing of short runs beside it,
// and the order that the surfaces keep down a column around their main runs.
//
// Every walk goes down the columns one after the other with the row stride: the
// rows of a column block stay in the cache for the neighbouring columns.

#include <cstdint>
#include <memory>

#include "imaging/height_image.h"
#include "imaging/valid_field.h"

// The longest run of consecutive marked (non-zero) pixels in every column of a
// mask, the topmost one where several are equally long; a column without a marked
// pixel has none. Two int arrays of the mask width (no memory: -2).
class TColumnRuns {
 public:
  explicit TColumnRuns(const TValidField& mask);

  int32_t Columns() const { return columns_; }
  bool Has(int32_t x) const { return length_[x] > 0; }
  int32_t First(int32_t x) const { return first_[x]; }
  int32_t Last(int32_t x) const { return first_[x] + length_[x] - 1; }
  int32_t Length(int32_t x) const { return length_[x]; }

 private:
  int32_t columns_;
  std::unique_ptr<int32_t[]> first_;
  std::unique_ptr<int32_t[]> length_;
};

// In every column that has a run, clears the runs of mask that are at most
// floor(floor(b / 2) / 8) pixels long, b that column's longest run (which is always
// longer and stays). runs must come from a mask of this one's size.
void ClearShortRuns(TValidField& mask, const TColumnRuns& runs);

// Forces the order of the classes down the columns around the runs of the class
// whose digit is `digit` (runs found on that class's pixels): below the first row of
// a column's run no member pixel may hold a larger digit, above its last row none a
// smaller one. A member that breaks the order gets removedDigit and leaves members.
// classes and members have the size of the runs' mask.
void ForceClassOrder(TImBuf& classes, TValidField& members, const TColumnRuns& runs, int16_t digit,
                     int16_t removedDigit);
