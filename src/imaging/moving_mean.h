#pragma once
// The two passes of the mean filter: a moving mean of an odd window of w samples
// along the rows and down the columns of a block of 16-bit digits. For each line,
// output i = trunc((sum of s(t) for t = i - h ... i + h) / w) with h = (w - 1) / 2,
// where s(t) repeats the line's first sample for t < 0 and its last one past the
// end. The sums are exact 32-bit integers and the division truncates toward zero,
// so the result does not depend on the order in which the lines are computed.
//
// Each pass keeps the input it still needs, so its output rows may be its input
// rows (in place), and it costs a fixed number of operations per sample whatever
// the window: a running sum gains the sample that enters and loses the one that
// leaves. Work storage is taken in the constructor (-2 when memory runs out),
// before anything is written.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/truncating_divider.h"

// Row i of a block of digits starts at base + i * stride.
struct TDigitRows {
  int16_t* base;
  ptrdiff_t stride;
  int16_t* Row(int32_t i) const { return base + i * stride; }
};

// Moving mean along every row of a block `width` samples wide.
class TRowMeanPass {
 public:
  TRowMeanPass(int32_t window, int32_t width);
  void Run(TDigitRows in, TDigitRows out, int32_t rows);

 private:
  static constexpr int32_t kBand = 8;  // rows filtered together, one per vector lane
  void RunBand(const int16_t* const* in, int16_t* const* out, int32_t rows);

  int32_t width_;
  int32_t half_;
  TTruncatingDivider divider_;
  // The band's columns as rows of kBand digits, before and after filtering.
  std::unique_ptr<int16_t[]> columns_;
  std::unique_ptr<int16_t[]> means_;
};

// Moving mean down every column of a block `width` samples wide.
class TColumnMeanPass {
 public:
  // inPlace: Run's output rows are its input rows.
  TColumnMeanPass(int32_t window, int32_t width, bool inPlace);
  void Run(TDigitRows in, TDigitRows out, int32_t count);

 private:
  void EmitMeans(int16_t* output, const int16_t* enter, const int16_t* leave);
  // In place, the copy of an input row as it enters the window (otherwise the row).
  const int16_t* Keep(const int16_t* row, int32_t index);
  const int16_t* Kept(int32_t index) const;

  int32_t window_;
  int32_t width_;
  TTruncatingDivider divider_;
  std::unique_ptr<int32_t[]> sums_;
  // In place: copies of the input rows as they enter the window, row i in slot
  // i % (window + 1). The row that enters lies at most `window` rows after the one
  // that leaves, so no row is overwritten while the window still holds it.
  std::unique_ptr<int16_t[]> kept_;
};
