#include "steps/evaluation/form_deviation_pairs.h"

#include <cmath>

double LargestMagnitudePlain(const double* values, int32_t count) {
  double largest = -1;
  for (int32_t i = 0; i < count; ++i) {
    const double v = std::fabs(values[i]);
    if (v > largest) largest = v;
  }
  return largest;
}

// GCC keeps the running largest of the plain loop in memory, a store and a load on
// every element's dependency chain. The maximum of numbers does not depend on their
// order (the magnitudes hold no -0), and _mm_max_pd(v, m) keeps m when v is NaN, as
// the comparison does.
double LargestMagnitude(const double* values, int32_t count) {
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  __m128d largest = _mm_set1_pd(-1);
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) largest = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(values + i), magnitude), largest);
  alignas(16) double lanes[2];
  _mm_store_pd(lanes, largest);
  double result = lanes[1] > lanes[0] ? lanes[1] : lanes[0];
  for (; i < count; ++i) {
    const double v = std::fabs(values[i]);
    if (v > result) result = v;
  }
  return result;
}
