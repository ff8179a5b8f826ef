#include "imaging/moving_mean.h"

#include <algorithm>
#include <cstring>

#include "base/debug_check.h"
#include "imaging/raw_block.h"

// Both builds target x86-64, where SSE2 belongs to the base instruction set; the
// passes use it for eight samples at a time.
#if !defined(__SSE2__)
#error "the moving-mean passes need SSE2"
#endif
#include <emmintrin.h>

namespace {

constexpr int32_t kLanes = 8;  // int16 samples in one vector

__m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void Store(int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Sign-extended 32-bit lanes of the lower and upper four samples.
__m128i WidenLow(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
__m128i WidenHigh(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// enter - leave in 32-bit lanes: each (enter, leave) pair multiplied by (1, -1) and
// added, which cannot overflow.
struct TDifference {
  __m128i low, high;
};
TDifference Subtract(__m128i enter, __m128i leave) {
  const __m128i plusMinus = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0001u));
  return {_mm_madd_epi16(_mm_unpacklo_epi16(enter, leave), plusMinus),
          _mm_madd_epi16(_mm_unpackhi_epi16(enter, leave), plusMinus)};
}

// Means of eight sums (lower and upper four); they lie in the int16 range.
__m128i Means(const TTruncatingDivider& divider, __m128i low, __m128i high) {
  return _mm_packs_epi32(divider.Divide(low), divider.Divide(high));
}

// Inlined so that the block stays in registers.
[[gnu::always_inline]] inline void Transpose8x8(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// columns[j * 8 + k] := rows[k][j] for the first `width` samples of eight rows.
void GatherColumns(const int16_t* const* rows, int32_t width, int16_t* columns) {
  int32_t j = 0;
  for (; j + kLanes <= width; j += kLanes) {
    __m128i block[kLanes];
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) block[k] = Load(rows[k] + j);
    Transpose8x8(block);
#pragma GCC unroll 8
    for (int m = 0; m < kLanes; ++m) Store(columns + (j + m) * kLanes, block[m]);
  }
  for (; j < width; ++j) {
    for (int k = 0; k < kLanes; ++k) columns[j * kLanes + k] = rows[k][j];
  }
}

// rows[k][j] := columns[j * 8 + k] for the first rowCount rows.
void ScatterColumns(const int16_t* columns, int32_t width, int16_t* const* rows, int32_t rowCount) {
  SARVELS_DCHECK(rowCount >= 1 && rowCount <= kLanes);
  int32_t j = 0;
  for (; j + kLanes <= width; j += kLanes) {
    __m128i block[kLanes];
#pragma GCC unroll 8
    for (int m = 0; m < kLanes; ++m) block[m] = Load(columns + (j + m) * kLanes);
    Transpose8x8(block);
    if (rowCount == kLanes) {
#pragma GCC unroll 8
      for (int k = 0; k < kLanes; ++k) Store(rows[k] + j, block[k]);
    } else {
      for (int k = 0; k < rowCount; ++k) Store(rows[k] + j, block[k]);
    }
  }
  for (; j < width; ++j) {
    for (int k = 0; k < rowCount; ++k) rows[k][j] = columns[j * kLanes + k];
  }
}

}  // namespace

TRowMeanPass::TRowMeanPass(int32_t window, int32_t width)
    : width_(width),
      half_((window - 1) / 2),
      divider_(window),
      columns_(NewBlock<int16_t>(int64_t{width} * kBand)),
      means_(NewBlock<int16_t>(int64_t{width} * kBand)) {
  SARVELS_DCHECK(width >= 1);
}

void TRowMeanPass::Run(TDigitRows in, TDigitRows out, int32_t rows) {
  static_assert(kBand == kLanes);
  for (int32_t first = 0; first < rows; first += kBand) {
    const int32_t bandRows = std::min(kBand, rows - first);
    // A short last band repeats its last row in the lanes it does not write.
    const int16_t* inRows[kBand];
    int16_t* outRows[kBand];
    for (int32_t k = 0; k < kBand; ++k) {
      const int32_t row = first + std::min(k, bandRows - 1);
      inRows[k] = in.Row(row);
      outRows[k] = out.Row(row);
    }
    RunBand(inRows, outRows, bandRows);
  }
}

// The band's columns become vectors of eight samples, one per row, so that the
// running sums of eight rows advance together; the whole band is read before any
// of it is written.
void TRowMeanPass::RunBand(const int16_t* const* in, int16_t* const* out, int32_t rows) {
  SARVELS_DCHECK(rows >= 1 && rows <= kBand);
  GatherColumns(in, width_, columns_.get());
  // Locals, so that the stores below cannot be taken to change them.
  const TTruncatingDivider divider = divider_;
  const int32_t half = half_, last = width_ - 1;
  const int16_t* columns = columns_.get();
  int16_t* means = means_.get();
  auto column = [columns](int32_t j) { return Load(columns + j * kLanes); };

  __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
  for (int32_t t = -half; t <= half; ++t) {
    const __m128i v = column(std::clamp(t, 0, last));
    low = _mm_add_epi32(low, WidenLow(v));
    high = _mm_add_epi32(high, WidenHigh(v));
  }
  // Writes mean j, then moves the window on by one column.
  auto step = [&](int32_t j, int32_t entering, int32_t leaving) {
    Store(means + j * kLanes, Means(divider, low, high));
    const TDifference d = Subtract(column(entering), column(leaving));
    low = _mm_add_epi32(low, d.low);
    high = _mm_add_epi32(high, d.high);
  };
  int32_t j = 0;
  for (; j < last && j < half; ++j) step(j, std::min(j + half + 1, last), 0);
  for (; j + half + 1 <= last; ++j) step(j, j + half + 1, j - half);
  for (; j < last; ++j) step(j, last, std::max(j - half, 0));
  Store(means + last * kLanes, Means(divider, low, high));
  ScatterColumns(means, width_, out, rows);
}

TColumnMeanPass::TColumnMeanPass(int32_t window, int32_t width, bool inPlace)
    : window_(window),
      width_(width),
      divider_(window),
      sums_(NewBlock<int32_t>(width)),
      kept_(inPlace ? NewBlock<int16_t>(int64_t{window + 1} * width) : nullptr) {
  SARVELS_DCHECK(width >= 1);
}

const int16_t* TColumnMeanPass::Keep(const int16_t* row, int32_t index) {
  if (!kept_) return row;
  int16_t* slot = kept_.get() + static_cast<ptrdiff_t>(index % (window_ + 1)) * width_;
  std::memcpy(slot, row, static_cast<size_t>(width_) * sizeof(int16_t));
  return slot;
}

const int16_t* TColumnMeanPass::Kept(int32_t index) const {
  return kept_.get() + static_cast<ptrdiff_t>(index % (window_ + 1)) * width_;
}

void TColumnMeanPass::Run(TDigitRows in, TDigitRows out, int32_t count) {
  SARVELS_DCHECK(count >= 1);
  const int32_t half = (window_ - 1) / 2, last = count - 1;
  int32_t* sums = sums_.get();
  std::fill_n(sums, width_, 0);
  for (int32_t t = -half; t <= half; ++t) {
    const int16_t* row = in.Row(std::clamp(t, 0, last));
    for (int32_t x = 0; x < width_; ++x) sums[x] += row[x];
  }
  for (int32_t t = 0; t <= std::min(half, last); ++t) Keep(in.Row(t), t);

  for (int32_t y = 0; y <= last; ++y) {
    int16_t* output = out.Row(y);
    if (y == last) {
      EmitMeans(output, nullptr, nullptr);
      break;
    }
    // The entering row lies below y, so in place it still holds its input.
    const int32_t entering = y + half + 1;
    const int16_t* enter = entering <= last ? Keep(in.Row(entering), entering) : in.Row(last);
    const int32_t leaving = std::max(y - half, 0);
    // In place, the kept copies of `window + 1` rows hold both ends of the window.
    SARVELS_DCHECK(entering - leaving <= window_);
    const int16_t* leave = kept_ ? Kept(leaving) : in.Row(leaving);
    EmitMeans(output, enter, leave);
  }
}

// Writes the means of the current sums, then moves the window on by one row when
// enter and leave are given.
void TColumnMeanPass::EmitMeans(int16_t* output, const int16_t* enter, const int16_t* leave) {
  int32_t* sums = sums_.get();
  const TTruncatingDivider divider = divider_;
  const int32_t width = width_;
  int32_t x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const __m128i low = Load(sums + x), high = Load(sums + x + 4);
    Store(output + x, Means(divider, low, high));
    if (!enter) continue;
    const TDifference d = Subtract(Load(enter + x), Load(leave + x));
    Store(sums + x, _mm_add_epi32(low, d.low));
    Store(sums + x + 4, _mm_add_epi32(high, d.high));
  }
  for (; x < width; ++x) {
    output[x] = static_cast<int16_t>(divider.Divide(sums[x]));
    if (enter) sums[x] += enter[x] - leave[x];
  }
}
