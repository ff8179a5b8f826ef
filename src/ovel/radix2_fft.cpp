/*
 * Fills the twiddle tables and runs the transform on them in place. The input is first put into
 * bit-reversed order; butterflies then merge blocks of length 2, 4 and so on up to m, leaving the
 * result in natural order.
 */
#include "ovel/radix2_fft.h"

#include <utility>

#include "ovel/turn_trig.h"

void FillTwiddleTables(double* cosines, double* sines, size_t m, int sign) {
  for (size_t k = 0; k < m / 2; ++k) {
    const TTurnCosSin w = CosSinOfTurn(k, m);
    cosines[k] = w.cos;
    sines[k] = sign * w.sin;
  }
}

namespace {

void BitReversePermute(double* re, double* im, size_t m) {
  // j is i with its bits reversed, counted up by carrying from the top bit down: for m = 8 it
  // takes 4, 2, 6, 1, 5, 3, 7.
  for (size_t i = 1, j = 0; i < m; ++i) {
    size_t bit = m >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    // Swapping only when i < j exchanges each pair once; a second swap would undo it.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
}

}  // namespace

void TransformRadix2(double* re, double* im, const double* cosines, const double* sines, size_t m) {
  BitReversePermute(re, im, m);
  for (size_t length = 2; length <= m; length *= 2) {
    const size_t half = length / 2;
    const size_t stride = m / length;  // twiddle of butterfly j is w^(j * stride)
    for (size_t start = 0; start < m; start += length) {
      for (size_t j = 0; j < half; ++j) {
        const double wr = cosines[j * stride], wi = sines[j * stride];
        double* ar = re + start + j;
        double* ai = im + start + j;
        const double br = ar[half] * wr - ai[half] * wi;
        const double bi = ar[half] * wi + ai[half] * wr;
        ar[half] = *ar - br;
        ai[half] = *ai - bi;
        *ar += br;
        *ai += bi;
      }
    }
  }
}
