#include "imaging/image_statistics.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/row_blocks.h"

namespace {

constexpr int16_t kHighestDigit = std::numeric_limits<int16_t>::max();
constexpr int16_t kLowestDigit = std::numeric_limits<int16_t>::min();

template <class T>
void RequireOutput(const T* output) {
  if (!output) Fail(ErrorCode::NullPointer);
}

// The first index of a region row in the image's (and its mask's) row order.
ptrdiff_t RowStart(const TImBuf& img, const TRoi& r, int32_t y) { return PixelIndex(img.SizeX, r.Left, y); }

// Smallest and largest digit of the selected pixels, and how many there are.
struct TExtremes {
  int16_t min = kHighestDigit;
  int16_t max = kLowestDigit;
  int64_t selected = 0;
};

// The extremes of one row: all pixels, or with kMasked those whose byte is not 0.
template <bool kMasked>
[[gnu::noinline]] TExtremes RowExtremes(const int16_t* __restrict digits, const uint8_t* __restrict bytes,
                                       int32_t width) {
  std::array<int16_t, kRowBlock> low, high, taken;  // a lane takes at most 2048 pixels of a row
  low.fill(kHighestDigit);
  high.fill(kLowestDigit);
  taken.fill(0);
  ForEachInRowByLane(width, [&](int32_t i, int32_t lane) {
    const int16_t digit = digits[i];
    const int16_t take = kMasked ? bytes[i] != 0 : 1;
    const int16_t forMin = take ? digit : kHighestDigit;
    const int16_t forMax = take ? digit : kLowestDigit;
    low[lane] = forMin < low[lane] ? forMin : low[lane];
    high[lane] = forMax > high[lane] ? forMax : high[lane];
    taken[lane] = static_cast<int16_t>(taken[lane] + take);
  });
  TExtremes row;
  for (int32_t lane = 0; lane < kRowBlock; ++lane) {
    row.min = std::min(row.min, low[lane]);
    row.max = std::max(row.max, high[lane]);
    row.selected += taken[lane];
  }
  return row;
}

TExtremes RowExtremesOf(const TImBuf& img, const TRoi& r, const TValidField* mask, int32_t y) {
  const ptrdiff_t first = RowStart(img, r, y);
  const int32_t width = static_cast<int32_t>(r.Width());
  return mask ? RowExtremes<true>(img.Data + first, mask->Data + first, width)
              : RowExtremes<false>(img.Data + first, nullptr, width);
}

// Where the maximum of the scan lies: the first pixel in row order holding it.
struct TExtremesWithPosition : TExtremes {
  int32_t maxX = -1;
  int32_t maxY = -1;
};

TExtremesWithPosition ScanExtremes(const TImBuf& img, const TRoi& r, const TValidField* mask) {
  TExtremesWithPosition found;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const TExtremes row = RowExtremesOf(img, r, mask, y);
    found.min = std::min(found.min, row.min);
    found.selected += row.selected;
    if (row.max <= found.max) continue;  // an earlier pixel holds the maximum so far
    found.max = row.max;
    const ptrdiff_t first = RowStart(img, r, y);
    int32_t i = 0;
    while (img.Data[first + i] != row.max || (mask && !mask->Data[first + i])) ++i;
    found.maxX = r.Left + i;
    found.maxY = y;
  }
  return found;
}

// How often each digit occurs among the selected pixels of the region. Two partial
// counts taken in turn keep a run of equal digits, common on a smooth surface, from
// waiting on its own previous increment; a masked pixel adds its selection (0 or
// 1), which costs less than a branch on the mask.
class TDigitCounts {
 public:
  TDigitCounts(const TImBuf& img, const TRoi& r, const TValidField* mask) {
    std::vector<uint32_t> partial(2 * kPartialStride, 0);
    uint32_t* even = partial.data();
    uint32_t* odd = even + kPartialStride;
    const int32_t width = static_cast<int32_t>(r.Width());
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const ptrdiff_t first = RowStart(img, r, y);
      const int16_t* digits = img.Data + first;
      const uint8_t* bytes = mask ? mask->Data + first : nullptr;
      auto countSelected = [&](int32_t i, uint32_t* counts) { counts[LevelOf(digits[i])] += bytes[i] != 0; };
      auto countAll = [&](int32_t i, uint32_t* counts) { ++counts[LevelOf(digits[i])]; };
      if (mask) {
        CountRow(width, countSelected, even, odd);
      } else {
        CountRow(width, countAll, even, odd);
      }
    }
    counts_.resize(kDigitLevels);
    for (size_t level = 0; level < kDigitLevels; ++level) counts_[level] = even[level] + odd[level];
  }

  // The extremes and number of the counted digits (32767 and -32768 when none).
  TExtremes Range() const {
    TExtremes range;
    const auto nonZero = [](uint32_t n) { return n != 0; };
    const auto lowest = std::find_if(counts_.begin(), counts_.end(), nonZero);
    if (lowest == counts_.end()) return range;
    const auto highest = std::find_if(counts_.rbegin(), counts_.rend(), nonZero);
    range.min = DigitOf(lowest - counts_.begin());
    range.max = DigitOf(counts_.rend() - highest - 1);
    for (uint32_t n : counts_) range.selected += n;
    return range;
  }
  uint32_t Of(int32_t digit) const { return counts_[LevelOf(static_cast<int16_t>(digit))]; }

 private:
  static constexpr size_t kDigitLevels = 65536;
  // One cache line more than the levels: partial counts a multiple of 4 KiB apart
  // would make every increment wait on the other's store (4K aliasing).
  static constexpr size_t kPartialStride = kDigitLevels + 16;

  static size_t LevelOf(int16_t digit) { return static_cast<size_t>(digit - kLowestDigit); }
  static int16_t DigitOf(ptrdiff_t level) { return static_cast<int16_t>(level + kLowestDigit); }

  template <class CountPixel>
  static void CountRow(int32_t width, CountPixel countPixel, uint32_t* even, uint32_t* odd) {
    int32_t i = 0;
    for (; i + 2 <= width; i += 2) {
      countPixel(i, even);
      countPixel(i + 1, odd);
    }
    if (i < width) countPixel(i, even);
  }

  std::vector<uint32_t> counts_;  // by level, digit + 32768
};

// The axis of the histogram: classes of equal width from the smallest height on,
// each sample at the centre of its class.
void SetHistogramAxis(TdLBuffer& out, int bins, int16_t min, int16_t max, double scaleZ) {
  out.SetSize(bins);
  out.FillAll(0);
  out.SetScaleX((max * scaleZ - min * scaleZ) / (bins - 1));
  out.SetOffsetX(out.ScaleX / 2 + min * scaleZ);
  out.SetScaleZ(1);
  out.SetOffsetZ(0);
}

}  // namespace

void ImBufHistogram(TImBufValid* img, TRoi* r, TValidField* mask, int bins, TdLBuffer* out) {
  RunImageFunction([&] {
    ImBufCheckArgs(img, r, &mask);
    RequireOutput(out);
    // One class would divide its axis by zero, none would write before the samples.
    if (bins < 2) Fail(ErrorCode::InvalidArgument);
    out->Clear();
    // The extremes follow from the counts: one pass over the image.
    const TDigitCounts counts(*img, *r, mask);
    const TExtremes range = counts.Range();
    if (range.min >= range.max) Fail(ErrorCode::UnusableValue);
    SetHistogramAxis(*out, bins, range.min, range.max, img->ScaleZ);

    double* samples = out->GetData();
    const double perDigit = static_cast<double>(bins) / (range.max - range.min + 1);
    for (int32_t digit = range.min; digit <= range.max; ++digit) {
      const int32_t bin = std::min(bins - 1, FloorToInt((digit - range.min) * perDigit));
      samples[bin] += counts.Of(digit);
    }
    const int64_t counted = mask ? range.selected : r->Width() * r->Height();
    if (counted <= 0) return;
    const double percentPerPixel = 100.0 / static_cast<double>(counted);
    for (int32_t i = 0; i < bins; ++i) samples[i] *= percentPerPixel;
  });
}

void ImBufMinMax(TImBufValid* img, TRoi* r, int16_t* min, int16_t* max, TValidField* mask, int16_t* maxX, int16_t* maxY,
                 int32_t* count) {
  RunImageFunction([&] {
    ImBufCheckArgs(img, r, &mask);
    RequireOutput(min);
    RequireOutput(max);
    const TExtremesWithPosition found = ScanExtremes(*img, *r, mask);
    *min = found.min;
    *max = found.max;
    // Positions are below 32767, the largest image side.
    if (maxX) *maxX = static_cast<int16_t>(found.maxX);
    if (maxY) *maxY = static_cast<int16_t>(found.maxY);
    if (count) *count = mask ? static_cast<int32_t>(found.selected) : -1;
  });
}

void ImBufMean(TImBufValid* img, TRoi* r, double* mean, TValidField* mask) {
  RunImageFunction([&] {
    ImBufCheckArgs(img, r, &mask);
    RequireOutput(mean);
    *mean = 0;
    // Integer sums are exact: at most 32767^2 pixels of at most 2^15 each.
    int64_t sum = 0;
    int64_t selected = 0;
    const int32_t width = static_cast<int32_t>(r->Width());
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
      const ptrdiff_t first = RowStart(*img, *r, y);
      const int16_t* digits = img->Data + first;
      if (mask) {
        const uint8_t* chosen = mask->Data + first;
        for (int32_t i = 0; i < width; ++i) {
          const bool take = chosen[i] != 0;
          sum += take ? digits[i] : 0;
          selected += take;
        }
      } else {
        for (int32_t i = 0; i < width; ++i) sum += digits[i];
      }
    }
    if (!mask) {
      *mean = static_cast<double>(sum) / static_cast<double>(r->Width()) / static_cast<double>(r->Height());
      return;
    }
    if (selected == 0) Fail(ErrorCode::UnusableValue);
    *mean = static_cast<double>(sum) / static_cast<double>(selected);
  });
}

void ImBufCenterOfGravity(TImBuf* img, TRoi* r, TValidField* mask, int16_t threshold, double* meanX, double* meanY,
                          int32_t* count) {
  RunImageFunction([&] {
    ImBufCheckArgs(img, r, &mask);
    RequireOutput(meanX);
    RequireOutput(meanY);
    RequireOutput(count);
    *meanX = *meanY = 0;
    *count = 0;
    int64_t sumX = 0, sumY = 0, found = 0;
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
      const ptrdiff_t first = PixelIndex(img->SizeX, 0, y);
      for (int32_t x = r->Left; x < r->Right; ++x) {
        if (mask && !mask->Data[first + x]) continue;
        if (img->Data[first + x] > threshold) continue;
        sumX += x;
        sumY += y;
        ++found;
      }
    }
    if (found == 0) return;
    *meanX = static_cast<double>(sumX) / static_cast<double>(found);
    *meanY = static_cast<double>(sumY) / static_cast<double>(found);
    *count = static_cast<int32_t>(found);
  });
}
