/*
 * Checks the arguments of the two exported transform functions and hands them to the shared
 * radix-2 code; when a check fails, the arrays stay untouched.
 */
#include "ovel/ovel.h"
#include "ovel/radix2_fft.h"

namespace {

// The lower bound is tested first, so a negative m never reaches the cast.
bool IsTransformLength(int32_t m) { return m >= 4 && m <= 32768 && IsPowerOfTwo(static_cast<size_t>(m)); }

}  // namespace

bool Ovel_CreateSinusCosinusTable(double* cosines, double* sines, int32_t m, bool forward) {
  if (cosines == nullptr || sines == nullptr || !IsTransformLength(m)) return false;
  FillTwiddleTables(cosines, sines, static_cast<size_t>(m), forward ? -1 : 1);
  return true;
}

bool Ovel_FastFourierTrafo(double* re, double* im, const double* cosines, const double* sines, int32_t m) {
  if (re == nullptr || im == nullptr || cosines == nullptr || sines == nullptr || !IsTransformLength(m)) return false;
  TransformRadix2(re, im, cosines, sines, static_cast<size_t>(m));
  return true;
}
