#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/debug_check.h"
#include "ovel/ovel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxWindow = 255;

int16_t Min(int16_t a, int16_t b) { return b < a ? b : a; }
int16_t Max(int16_t a, int16_t b) { return a < b ? b : a; }
int16_t Median3(int16_t a, int16_t b, int16_t c) { return Max(Min(a, b), Min(Max(a, b), c)); }

#if defined(__SSE2__)
__m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i Median3(__m128i a, __m128i b, __m128i c) {
  return _mm_max_epi16(_mm_min_epi16(a, b), _mm_min_epi16(_mm_max_epi16(a, b), c));
}
#endif

// 3 x 3 medians of one row, columns left + 1 .. right - 2. Each column's three
// digits are sorted once into (low, middle, high); the median of a window is then
// the median of the largest low, the middle middle and the smallest high of its
// three columns. Both loops are branch-free: with SSE2 eight columns go at once,
// and the columns that remain take the same steps one by one.
void MedianRow3x3(const int16_t* above, const int16_t* row, const int16_t* below, int16_t* out, int left,
                  int right, std::vector<int16_t>& low, std::vector<int16_t>& middle, std::vector<int16_t>& high) {
  int x = left;
#if defined(__SSE2__)
  for (; x + 8 <= right; x += 8) {
    const __m128i up = Load(above + x), center = Load(row + x), down = Load(below + x);
    const __m128i a = _mm_min_epi16(up, center), b = _mm_max_epi16(up, center);
    Store(&low[x], _mm_min_epi16(a, down));
    Store(&high[x], _mm_max_epi16(b, down));
    Store(&middle[x], _mm_max_epi16(a, _mm_min_epi16(b, down)));
  }
#endif
  for (; x < right; ++x) {
    const int16_t a = Min(above[x], row[x]), b = Max(above[x], row[x]);
    low[x] = Min(a, below[x]);
    high[x] = Max(b, below[x]);
    middle[x] = Max(a, Min(b, below[x]));
  }
  x = left + 1;
#if defined(__SSE2__)
  for (; x + 8 <= right - 1; x += 8) {
    const __m128i largestLow = _mm_max_epi16(_mm_max_epi16(Load(&low[x - 1]), Load(&low[x])), Load(&low[x + 1]));
    const __m128i smallestHigh =
        _mm_min_epi16(_mm_min_epi16(Load(&high[x - 1]), Load(&high[x])), Load(&high[x + 1]));
    const __m128i middleMiddle = Median3(Load(&middle[x - 1]), Load(&middle[x]), Load(&middle[x + 1]));
    Store(out + x, Median3(largestLow, middleMiddle, smallestHigh));
  }
#endif
  for (; x < right - 1; ++x) {
    const int16_t largestLow = Max(Max(low[x - 1], low[x]), low[x + 1]);
    const int16_t smallestHigh = Min(Min(high[x - 1], high[x]), high[x + 1]);
    out[x] = Median3(largestLow, Median3(middle[x - 1], middle[x], middle[x + 1]), smallestHigh);
  }
}

int16_t MedianOfWindow(const int16_t* center, size_t stride, int halfX, int halfY, std::vector<int16_t>& window) {
  window.clear();
  for (int dy = -halfY; dy <= halfY; ++dy) {
    const int16_t* line = center + dy * static_cast<std::ptrdiff_t>(stride);
    window.insert(window.end(), line - halfX, line + halfX + 1);
  }
  const auto middle = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
  std::nth_element(window.begin(), middle, window.end());
  return *middle;
}

bool RegionFits(const TOvelRegion& r, uint16_t sizeX, uint16_t sizeY) {
  return r.Left >= 0 && r.Top >= 0 && r.Left <= r.Right && r.Top <= r.Bottom && r.Right <= sizeX &&
         r.Bottom <= sizeY;
}

bool IsWindowSize(uint16_t size) { return size % 2 == 1 && size <= kMaxWindow; }

// out = digits outside the box of the pixels whose windows lie in the region (all
// of out when the box is empty); the box itself is left for the filter.
void CopyFrame(int16_t* out, const int16_t* digits, uint16_t sizeX, uint16_t sizeY, const TOvelRegion& box) {
  const size_t stride = sizeX;
  auto copy = [&](size_t from, size_t to) {
    if (from < to) std::memcpy(out + from, digits + from, (to - from) * sizeof(int16_t));
  };
  if (box.Left >= box.Right || box.Top >= box.Bottom) return copy(0, stride * sizeY);
  SARVELS_DCHECK(box.Left >= 0 && box.Top >= 0 && box.Right <= sizeX && box.Bottom <= sizeY);
  copy(0, box.Top * stride + box.Left);
  for (int y = box.Top; y + 1 < box.Bottom; ++y) copy(y * stride + box.Right, (y + 1) * stride + box.Left);
  copy((box.Bottom - 1) * stride + box.Right, stride * sizeY);
}

// Every element of out is written once, and only after the work arrays exist, so a
// failure leaves out unwritten.
void FilterInto(int16_t* out, const int16_t* digits, uint16_t sizeX, uint16_t sizeY, const TOvelRegion& region,
                uint16_t windowX, uint16_t windowY) {
  const size_t stride = sizeX;
  const int halfX = windowX / 2, halfY = windowY / 2;
  const TOvelRegion box{region.Left + halfX, region.Top + halfY, region.Right - halfX, region.Bottom - halfY};
  if (windowX == 3 && windowY == 3) {
    std::vector<int16_t> low(sizeX), middle(sizeX), high(sizeX);
    CopyFrame(out, digits, sizeX, sizeY, box);
    for (int y = box.Top; y < box.Bottom; ++y) {
      const int16_t* row = digits + y * stride;
      MedianRow3x3(row - stride, row, row + stride, out + y * stride, region.Left, region.Right, low, middle, high);
    }
    return;
  }
  std::vector<int16_t> window;
  window.reserve(size_t{windowX} * windowY);
  CopyFrame(out, digits, sizeX, sizeY, box);
  for (int y = box.Top; y < box.Bottom; ++y) {
    for (int x = box.Left; x < box.Right; ++x) {
      out[y * stride + x] = MedianOfWindow(digits + y * stride + x, stride, halfX, halfY, window);
    }
  }
}

}  // namespace

bool Ovel_MedianFilterLine(int16_t* out, const int16_t* digits, uint16_t sizeX, uint16_t sizeY,
                           TOvelRegion region, uint16_t windowX, uint16_t windowY, int32_t sampleBytes) {
  if (out == nullptr || digits == nullptr || out == digits || sampleBytes != 2) return false;
  if (!RegionFits(region, sizeX, sizeY) || !IsWindowSize(windowX) || !IsWindowSize(windowY)) return false;
  try {
    FilterInto(out, digits, sizeX, sizeY, region, windowX, windowY);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
