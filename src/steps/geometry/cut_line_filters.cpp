#include "steps/geometry/cut_line_filters.h"

#include <algorithm>

#include "base/debug_check.h"
#include "imaging/profile_filters.h"

int32_t AveragingHalfWidth(int32_t setting, int32_t lines) {
  return std::min(std::clamp(setting, 0, kMaxAveragingHalfWidth), lines / 2);
}

void AverageNeighbourLines(std::span<const TAveragedLine> lines, int32_t samples, int32_t halfWidth) {
  const int32_t n = static_cast<int32_t>(lines.size());
  SARVELS_DCHECK(0 <= halfWidth && halfWidth <= kMaxAveragingHalfWidth);
  // The window's heights and validity bytes are gathered once per line as pointers;
  // each output sample then reads its sample of the window once, and no line is
  // looked up per sample.
  std::vector<const double*> heights(static_cast<size_t>(2 * halfWidth + 1));
  std::vector<const uint8_t*> valid(heights.size());
  for (int32_t i = 0; i < n; ++i) {
    const int32_t lo = std::max(i - halfWidth, 0), hi = std::min(i + halfWidth, n - 1);
    const size_t window = static_cast<size_t>(hi - lo + 1);
    for (size_t k = 0; k < window; ++k) {
      heights[k] = lines[static_cast<size_t>(lo) + k].Heights;
      valid[k] = lines[static_cast<size_t>(lo) + k].Valid;
    }
    const uint8_t* own = lines[static_cast<size_t>(i)].Valid;
    double* out = lines[static_cast<size_t>(i)].Out;
    for (int32_t j = 0; j < samples; ++j) {
      if (own[j] != 0) {
        double sum = 0;
        int32_t count = 0;
        for (size_t k = 0; k < window; ++k) {
          if (valid[k][j] == 0) continue;
          sum += heights[k][j];
          ++count;
        }
        out[j] = sum / count;  // count >= 1: the line's own sample is valid
      }
    }
  }
}

void LowPassValidRange(double* heights, int32_t first, int32_t last, int32_t filterSamples, TFourierTables& tables) {
  if (last <= first || filterSamples <= 0) return;
  const int32_t length = last - first + 1;
  ProfileFFTFilter(heights + first, length, std::max(1, length / filterSamples), false, tables);
}
