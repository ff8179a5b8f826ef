#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "ovel/float_narrowing.h"
#include "ovel/ovel.h"
#include "ovel/radix2_fft.h"

namespace {

bool Fail(float* values, uint16_t n) {
  if (values != nullptr) std::fill(values, values + n, 0.0f);
  return false;
}

// The values less the straight line through the first and the last one: zero at
// both ends, so the odd mirror images continue them without a jump.
std::vector<double> Detrended(const float* values, size_t n) {
  std::vector<double> rest(n);
  const double first = values[0], slope = (double{values[n - 1]} - first) / static_cast<double>(n - 1);
  for (size_t i = 0; i < n; ++i) rest[i] = values[i] - (first + slope * static_cast<double>(i));
  return rest;
}

// Lays the values out for a circular transform of length m >= 2n: the values, then
// their odd mirror image after the last one, zeros, and the odd mirror image before
// the first one at the end of the buffer (which the transform sees as its left
// neighbour). Each mirror reaches at least n / 2 samples out.
void LayOutWithMirrors(const std::vector<double>& rest, std::vector<double>& re) {
  const size_t n = rest.size(), m = re.size();
  const size_t reach = std::min(n - 1, (m - n) / 2);
  std::copy(rest.begin(), rest.end(), re.begin());
  for (size_t j = 1; j <= reach; ++j) {
    re[n - 1 + j] = -rest[n - 1 - j];
    re[m - j] = -rest[j];
  }
}

}  // namespace

bool Ovel_FourierLorenzFilter2D(float* values, uint16_t n, uint16_t width) {
  if (values == nullptr || width == 0) return Fail(values, n);
  if (!std::all_of(values, values + n, [](float v) { return std::isfinite(v); })) return Fail(values, n);
  if (n < 3) {  // the line through the ends passes every value: nothing is short-wave
    std::fill(values, values + n, 0.0f);
    return true;
  }
  try {
    size_t m = 4;
    while (m < 2 * size_t{n}) m *= 2;
    std::vector<double> re(m, 0.0), im(m, 0.0), cosines(m / 2), sines(m / 2);
    LayOutWithMirrors(Detrended(values, n), re);

    FillTwiddleTables(cosines.data(), sines.data(), m, -1);
    TransformRadix2(re.data(), im.data(), cosines.data(), sines.data(), m);
    // Index k holds the frequency min(k, m - k) cycles per m samples, which is
    // that times n / m cycles over the values.
    for (size_t k = 0; k < m; ++k) {
      const double cycles = static_cast<double>(std::min(k, m - k)) * n / static_cast<double>(m) / width;
      const double shortWave = cycles * cycles / (1 + cycles * cycles);  // 1 - Lorentzian low pass
      re[k] *= shortWave;
      im[k] *= shortWave;
    }
    FillTwiddleTables(cosines.data(), sines.data(), m, 1);
    TransformRadix2(re.data(), im.data(), cosines.data(), sines.data(), m);
    for (size_t i = 0; i < n; ++i) values[i] = NarrowToFloat(re[i] / static_cast<double>(m));
  } catch (const std::bad_alloc&) {
    return Fail(values, n);
  }
  return true;
}
