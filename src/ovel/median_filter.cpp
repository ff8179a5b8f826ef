#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "ovel/ovel.h"

namespace {

constexpr int kMaxWindow = 255;

// The compare-exchange steps of a 19-step median-of-9 network: after them,
// element 4 holds the median.
constexpr std::array<std::pair<int, int>, 19> kMedian9Network = {{
    {1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2}, {4, 5}, {7, 8}, {0, 3},
    {5, 8}, {4, 7}, {3, 6}, {1, 4}, {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2},
}};

int16_t MedianOf3x3(const int16_t* center, size_t stride) {
  int16_t p[9];
  for (int row = 0; row < 3; ++row) {
    const int16_t* line = center + (row - 1) * static_cast<std::ptrdiff_t>(stride) - 1;
    p[3 * row] = line[0];
    p[3 * row + 1] = line[1];
    p[3 * row + 2] = line[2];
  }
  for (const auto& [a, b] : kMedian9Network) {
    if (p[a] > p[b]) std::swap(p[a], p[b]);
  }
  return p[4];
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

}  // namespace

bool Ovel_MedianFilterLine(int16_t* out, const int16_t* digits, uint16_t sizeX, uint16_t sizeY,
                           TOvelRegion region, uint16_t windowX, uint16_t windowY, int32_t sampleBytes) {
  if (out == nullptr || digits == nullptr || out == digits || sampleBytes != 2) return false;
  if (!RegionFits(region, sizeX, sizeY) || !IsWindowSize(windowX) || !IsWindowSize(windowY)) return false;
  const size_t stride = sizeX;
  std::memcpy(out, digits, stride * sizeY * sizeof(int16_t));

  const int halfX = windowX / 2, halfY = windowY / 2;
  const bool is3x3 = windowX == 3 && windowY == 3;
  std::vector<int16_t> window;
  if (!is3x3) window.reserve(size_t{windowX} * windowY);
  for (int y = region.Top + halfY; y < region.Bottom - halfY; ++y) {
    for (int x = region.Left + halfX; x < region.Right - halfX; ++x) {
      const int16_t* center = digits + y * stride + x;
      out[y * stride + x] = is3x3 ? MedianOf3x3(center, stride) : MedianOfWindow(center, stride, halfX, halfY, window);
    }
  }
  return true;
}
