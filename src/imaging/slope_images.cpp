#include "imaging/slope_images.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/debug_check.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/row_blocks.h"
#include "imaging/slope_tables.h"

namespace {

constexpr int16_t kSignedInvalid = -32768;

// Which neighbours a slope reads.
enum class SlopeAxes { X, Y, Both };

bool ReadsX(SlopeAxes axes) { return axes != SlopeAxes::Y; }
bool ReadsY(SlopeAxes axes) { return axes != SlopeAxes::X; }

// The pixels that can get a result: the region less its edge columns along X and
// its edge rows along Y where the slope reads those neighbours. Possibly empty.
struct TComputedBox {
  TComputedBox(const TRoi& r, SlopeAxes axes)
      : left(r.Left + ReadsX(axes)),
        right(r.Right - ReadsX(axes)),
        top(r.Top + ReadsY(axes)),
        bottom(r.Bottom - ReadsY(axes)) {}
  bool Empty() const { return left >= right || top >= bottom; }
  int32_t Width() const { return right - left; }

  int32_t left, right, top, bottom;
};

// What a kernel reads and writes for one row of the box, each pointer at the
// row's first pixel.
struct TSlopeRow {
  const int16_t* z;      // the source digits
  ptrdiff_t down;        // the distance of one image row
  const uint8_t* valid;  // the input mask, or a row of ones
  ptrdiff_t validDown;   // down, or 0 over the row of ones
  int32_t width;
  int16_t* digits;    // the result digits
  uint8_t* validity;  // the result mask, or null
};

// Marks every pixel outside the box invalid; the box itself is written by a kernel.
void MarkOutsideInvalid(const TImBuf& img, const TComputedBox& box, int16_t invalid, int16_t* digits,
                        uint8_t* validity) {
  auto mark = [&](int32_t y, int32_t from, int32_t to) {
    if (from >= to) return;
    const ptrdiff_t first = PixelIndex(img.SizeX, from, y);
    FillDigits(digits + first, to - from, invalid);
    if (validity) std::memset(validity + first, 0, static_cast<size_t>(to - from));
  };
  for (int32_t y = 0; y < img.SizeY; ++y) {
    if (box.Empty() || y < box.top || y >= box.bottom) {
      mark(y, 0, img.SizeX);
    } else {
      mark(y, 0, box.left);
      mark(y, box.right, img.SizeX);
    }
  }
}

// A result is computed where the pixel and its neighbours at -step and +step are
// valid: 1, else 0.
inline int32_t ValidAround(const uint8_t* valid, int32_t i, ptrdiff_t step) {
  return (valid[i - step] != 0) & (valid[i] != 0) & (valid[i + step] != 0);
}

// after - before in 16 bits, wrapped around where it leaves -32768 ... 32767.
inline int16_t WrappedDifference(int16_t after, int16_t before) { return static_cast<int16_t>(after - before); }

// Whether WrappedDifference wrapped: the operands' signs differ and the result's
// is not the first operand's.
inline bool Wrapped(int16_t after, int16_t before, int16_t difference) {
  return static_cast<int16_t>((after ^ before) & (after ^ difference)) < 0;
}

// The rows below come in two widths. 16-bit indices, where the reaches allow them,
// halve the work per pixel: the differences are taken in 16-bit lanes, and one
// that wraps around lies beyond 32767, so beyond a reach that allows 16 bits, and
// is invalid.

// The table index of each pixel of a row: its neighbours' difference, or the
// invalid entry 0 where it is not computed.
template <class Index>
[[gnu::noinline, gnu::flatten]] void SignedIndexRow(const int16_t* __restrict z, const uint8_t* __restrict valid,
                                                    ptrdiff_t step, ptrdiff_t validStep, int32_t width, int32_t reach,
                                                    Index* __restrict index) {
  if constexpr (sizeof(Index) == sizeof(int16_t)) {
    const int16_t limit = static_cast<int16_t>(reach);
    const int16_t lowest = static_cast<int16_t>(-reach);
    ForEachInRow(width, [&](int32_t i) {
      const int16_t after = z[i + step], before = z[i - step];
      const int16_t dz = WrappedDifference(after, before);
      const int16_t limited = dz < lowest ? lowest : dz > limit ? limit : dz;
      const Index entry = static_cast<Index>(limited + limit);
      const bool computed = ValidAround(valid, i, validStep) & !Wrapped(after, before, dz);
      index[i] = computed ? entry : Index{0};
    });
  } else {
    ForEachInRow(width, [&](int32_t i) {
      const int32_t entry = TSignedSlopeTable::Index(z[i + step] - z[i - step], reach);
      index[i] = ValidAround(valid, i, validStep) ? entry : 0;
    });
  }
}

// The magnitude cache's cell of each pixel of a row, InvalidCell where it is not
// computed or either difference lies beyond its reach.
template <class Cell>
[[gnu::noinline, gnu::flatten]] void MagnitudeCellRow(const int16_t* __restrict z, const uint8_t* __restrict valid,
                                                      ptrdiff_t down, ptrdiff_t validDown, int32_t width,
                                                      const TSlopeMagnitudeTable& table, Cell* __restrict cell) {
  const Cell invalidCell = static_cast<Cell>(table.InvalidCell());
  const int32_t shift = table.CellShift();
  if constexpr (sizeof(Cell) == sizeof(int16_t)) {
    // Every value stays 16 bits wide: limits as 16-bit constants, the cell's row
    // by a product (a variable shift would be widened to 32 bits).
    const int16_t highX = static_cast<int16_t>(table.ReachX()), lowX = static_cast<int16_t>(-table.ReachX());
    const int16_t highY = static_cast<int16_t>(table.ReachY()), lowY = static_cast<int16_t>(-table.ReachY());
    const Cell rowLength = static_cast<Cell>(1 << shift);
    // |d| as (d ^ sign) - sign, which the vectorizer takes where it refuses a
    // 16-bit abs; only used on differences inside the reach.
    auto magnitude = [](int16_t d) { return static_cast<Cell>((d ^ (d >> 15)) - (d >> 15)); };
    ForEachInRow(width, [&](int32_t i) {
      const int16_t right = z[i + 1], left = z[i - 1], below = z[i + down], above = z[i - down];
      const int16_t dx = WrappedDifference(right, left);
      const int16_t dy = WrappedDifference(below, above);
      const bool inReach = (dx > lowX) & (dx < highX) & (dy > lowY) & (dy < highY) & !Wrapped(right, left, dx) &
                           !Wrapped(below, above, dy);
      const bool computed = ValidAround(valid, i, 1) & ValidAround(valid, i, validDown);
      const Cell found = static_cast<Cell>(magnitude(dx) * rowLength + magnitude(dy));
      cell[i] = (computed & inReach) ? found : invalidCell;
    });
  } else {
    const int32_t reachX = table.ReachX(), reachY = table.ReachY();
    ForEachInRow(width, [&](int32_t i) {
      const int32_t dx = z[i + 1] - z[i - 1];
      const int32_t dy = z[i + down] - z[i - down];
      const int32_t ax = dx < 0 ? -dx : dx;
      const int32_t ay = dy < 0 ? -dy : dy;
      const bool inReach = (ax < reachX) & (ay < reachY);
      const bool computed = ValidAround(valid, i, 1) & ValidAround(valid, i, validDown);
      cell[i] = computed & inReach ? (ax << shift) | ay : invalidCell;
    });
  }
}

// Signed slopes where every digit is factor x dz for dz in lowest ... highest (and
// the difference did not wrap): one pass, no table. The differences and products
// stay 16 bits wide; a product that wraps lies outside the valid differences.
struct TLinearSlope {
  int16_t factor, lowest, highest;
};

template <bool kWithValidity>
[[gnu::noinline, gnu::flatten]] void LinearSlopeRow(const int16_t* __restrict z, const uint8_t* __restrict valid,
                                                    ptrdiff_t step, ptrdiff_t validStep, int32_t width,
                                                    TLinearSlope slope, int16_t* __restrict digits,
                                                    uint8_t* __restrict validity) {
  ForEachInRow(width, [&](int32_t i) {
    const int16_t after = z[i + step], before = z[i - step];
    const int16_t dz = WrappedDifference(after, before);
    const bool computed = ValidAround(valid, i, validStep) & !Wrapped(after, before, dz) & (dz >= slope.lowest) &
                          (dz <= slope.highest);
    const auto product = static_cast<int16_t>(slope.factor * dz);
    digits[i] = computed ? product : kSignedInvalid;
    if constexpr (kWithValidity) validity[i] = computed;
  });
}

// The result mask of a row where the invalid digit marks exactly the pixels
// without a result.
[[gnu::noinline]] void ValidityRow(const int16_t* __restrict digits, int32_t width, int16_t invalid,
                                   uint8_t* __restrict validity) {
  ForEachInRow(width, [&](int32_t i) { validity[i] = digits[i] != invalid; });
}

[[gnu::noinline]] void MagnitudeValidityRow(const int16_t* __restrict digits, int32_t width,
                                            uint8_t* __restrict validity) {
  ForEachInRow(width, [&](int32_t i) { validity[i] = digits[i] >= 0; });
}

// Signed slope along the axis whose neighbours lie step apart.
template <class Index>
void SignedSlopeKernel(const TSlopeRow& row, ptrdiff_t step, ptrdiff_t validStep, const TSignedSlopeTable& table,
                       std::vector<Index>& index) {
  if (sizeof(Index) == sizeof(int16_t) && table.Linear()) {
    // A reach within 16 bits keeps the valid differences and their digits in 16 bits.
    SARVELS_DCHECK(table.LowestValid() >= INT16_MIN && table.HighestValid() <= INT16_MAX);
    SARVELS_DCHECK(table.Factor() * table.LowestValid() >= INT16_MIN && table.Factor() * table.HighestValid() <= INT16_MAX);
    const TLinearSlope slope{static_cast<int16_t>(table.Factor()), static_cast<int16_t>(table.LowestValid()),
                             static_cast<int16_t>(table.HighestValid())};
    if (row.validity) {
      LinearSlopeRow<true>(row.z, row.valid, step, validStep, row.width, slope, row.digits, row.validity);
    } else {
      LinearSlopeRow<false>(row.z, row.valid, step, validStep, row.width, slope, row.digits, nullptr);
    }
    return;
  }
  SignedIndexRow(row.z, row.valid, step, validStep, row.width, table.Reach(), index.data());
  const int16_t* entries = table.Digits();
  for (int32_t i = 0; i < row.width; ++i) row.digits[i] = entries[index[static_cast<size_t>(i)]];
  if (!row.validity) return;
  uint8_t* validity = row.validity;
  ValidityRow(row.digits, row.width, kSignedInvalid, validity);
  if (!table.InvalidDigitCanBeValid()) return;
  for (int32_t i = 0; i < row.width; ++i) validity[i] = table.Valid(index[static_cast<size_t>(i)]);
}

template <class Cell>
void MagnitudeKernel(const TSlopeRow& row, TSlopeMagnitudeTable& table, std::vector<Cell>& cell) {
  int16_t* digits = row.digits;
  if (table.Cached()) {
    MagnitudeCellRow(row.z, row.valid, row.down, row.validDown, row.width, table, cell.data());
    for (int32_t i = 0; i < row.width; ++i) digits[i] = table.OfCell(cell[static_cast<size_t>(i)]);
  } else {
    const int16_t* z = row.z;
    const ptrdiff_t down = row.down;
    for (int32_t i = 0; i < row.width; ++i) {
      const bool computed = ValidAround(row.valid, i, 1) && ValidAround(row.valid, i, row.validDown);
      digits[i] = computed ? table.Of(z[i + 1] - z[i - 1], z[i + down] - z[i - down]) : TSlopeMagnitudeTable::kInvalid;
    }
  }
  if (row.validity) MagnitudeValidityRow(digits, row.width, row.validity);
}

void SlopeImage(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, SlopeAxes axes) {
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    // Every pixel gets a result, so a separate destination takes no digits.
    TResultDigits result(src, dst, DestinationCopy::SizesOnly);
    // Taken after the destination is set up: the mask may be the destination's own.
    const TValidField* input = InputMask(mask, *src);
    TValidField validity;
    if (mask) validity.AllocLike(src, -1);  // every byte is written below

    const TComputedBox box(*r, axes);
    const int16_t invalid = axes == SlopeAxes::Both ? TSlopeMagnitudeTable::kInvalid : kSignedInvalid;
    MarkOutsideInvalid(*src, box, invalid, result.Digits(), validity.Data);
    if (!box.Empty()) {
      // Without an input mask every neighbour is valid: one row of ones, with a
      // byte before and after the box's width, serves every row.
      std::vector<uint8_t> ones(input ? 0 : static_cast<size_t>(box.Width()) + 2, 1);
      const ptrdiff_t validDown = input ? src->SizeX : 0;
      auto rowAt = [&](int32_t y) {
        const ptrdiff_t first = PixelIndex(src->SizeX, box.left, y);
        return TSlopeRow{src->Data + first,
                        src->SizeX,
                        input ? input->Data + first : ones.data() + 1,
                        validDown,
                        box.Width(),
                        result.Digits() + first,
                        validity.Data ? validity.Data + first : nullptr};
      };
      if (axes == SlopeAxes::Both) {
        TSlopeMagnitudeTable table(src->ScaleZ, src->ScaleX, src->ScaleY);
        auto run = [&](auto cellType) {
          std::vector<decltype(cellType)> cells(static_cast<size_t>(box.Width()));
          for (int32_t y = box.top; y < box.bottom; ++y) MagnitudeKernel(rowAt(y), table, cells);
        };
        if (table.Cached() && table.InvalidCell() <= UINT16_MAX) {
          run(uint16_t{});
        } else {
          run(int32_t{});
        }
      } else {
        const bool alongX = axes == SlopeAxes::X;
        const TSignedSlopeTable table(src->ScaleZ, alongX ? src->ScaleX : src->ScaleY, kSignedInvalid);
        const ptrdiff_t step = alongX ? 1 : src->SizeX;
        const ptrdiff_t validStep = alongX ? 1 : validDown;
        auto run = [&](auto indexType) {
          std::vector<decltype(indexType)> index(static_cast<size_t>(box.Width()));
          for (int32_t y = box.top; y < box.bottom; ++y) SignedSlopeKernel(rowAt(y), step, validStep, table, index);
        };
        if (table.Reach() <= INT16_MAX) {
          run(uint16_t{});
        } else {
          run(int32_t{});
        }
      }
    }

    if (mask) mask->Assign(&validity);
    SetResultScaleZ(result.Target(), kSlopeUnit);
    result.Commit();
  });
}

}  // namespace

void ImBufSlope(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask) {
  SlopeImage(src, dst, r, mask, SlopeAxes::Both);
}

void ImBufSlopeX(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask) { SlopeImage(src, dst, r, mask, SlopeAxes::X); }

void ImBufSlopeY(TImBuf* img, TRoi* r, TValidField* mask) { SlopeImage(img, nullptr, r, mask, SlopeAxes::Y); }
