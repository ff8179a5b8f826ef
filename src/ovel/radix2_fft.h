#pragma once
// Radix-2 transform of any power-of-two length, shared by the transform functions
// and the Fourier-Lorentz filter.

#include <cstddef>

// cosines[k] = cos(2 pi k / m), sines[k] = sign * sin(2 pi k / m), k < m / 2; sign
// -1 gives the forward kernel e^-i, +1 the inverse one.
void FillTwiddleTables(double* cosines, double* sines, size_t m, int sign);

// In place, not normalised; m a power of two of at least 2.
void TransformRadix2(double* re, double* im, const double* cosines, const double* sines, size_t m);

inline bool IsPowerOfTwo(size_t m) { return m != 0 && (m & (m - 1)) == 0; }
