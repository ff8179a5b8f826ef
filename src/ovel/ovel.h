#pragma once
// Our own implementation of the seven functions of the mathematics library that the
// rest of the library calls. They keep the library's argument order and results;
// none of them throws. Every result is computed with plain IEEE double operations
// only (no run-time library sine or cosine), so it is the same on every target.

#include <cstdint>

// A rectangle of pixels: columns Left .. Right - 1 and rows Top .. Bottom - 1. The
// image functions pass their normalised region of interest in this form.
struct TOvelRegion {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Median filter of a sizeX x sizeY image of 16-bit digits (row by row) into out,
// which receives all sizeX x sizeY elements: inside the region, each pixel whose
// windowX x windowY window (odd sizes up to 255) lies wholly in the region becomes
// the median of that window; every other element is a copy of the input, so the
// region's border pixels keep their digits. sampleBytes is the size of one digit and
// must be 2. False, with out unwritten, for null or equal arrays, a region outside
// the image, even or oversized windows, or another sample size.
bool Ovel_MedianFilterLine(int16_t* out, const int16_t* digits, uint16_t sizeX, uint16_t sizeY,
                           TOvelRegion region, uint16_t windowX, uint16_t windowY, int32_t sampleBytes);

// Inverse of a 3 x 3 matrix (row by row; order must be 3). False, with inverse
// unwritten, for an entry that is not finite, a zero row, a matrix singular relative
// to its size (its determinant below 1e-12 of the product of its row lengths, the
// determinant's largest possible magnitude: exactly singular matrices, whose
// rounding leaves a determinant of noise, included), and an inverse that overflows.
// The test does not depend on the scale of the rows: 1e-67 x I is inverted.
// a and inverse may be the same array.
bool Ovel_InverseMatrix(const double* a, double* inverse, int32_t order);

// Twiddle tables for a transform of length m (a power of two, 4 to 32768), m / 2
// entries each: cosines[k] = cos(2 pi k / m), sines[k] = -sin(2 pi k / m) for the
// forward transform (kernel e^-i) and +sin for the inverse one (e^+i).
bool Ovel_CreateSinusCosinusTable(double* cosines, double* sines, int32_t m, bool forward);

// In-place radix-2 transform of (re, im) of length m with tables from
// Ovel_CreateSinusCosinusTable for the same m: X[k] = sum_j x[j] w^(jk). Not
// normalised, so a forward then inverse pair returns the input times m. Index k
// holds frequency k, index m - k frequency -k.
bool Ovel_FastFourierTrafo(double* re, double* im, const double* cosines, const double* sines, int32_t m);

// Replaces values[0 .. n - 1] by the least-squares polynomial of the given degree (2
// or 3) over the index. mode must be 0. When work is not null it receives the
// polynomial: work[0..3] its coefficients in t = (i - work[4]) / work[5], the centre
// and half-width of the index range; work[6], work[7] are 0. With n at most the
// degree there is nothing to fit: the values stay and the result is false.
bool Ovel_Polynom2D(float* values, double* work, uint16_t n, uint16_t degree, uint8_t mode);

// Replaces values[0 .. n - 1] by their short-wave part: what a Lorentzian low pass of
// half-width `width` (in cycles over the n samples) removes. The caller subtracts the
// result from its line and keeps the smooth line. The straight line through the
// first and the last value counts as long-wave, so a straight line gives 0; the
// ends are continued by odd mirror images, so they need no padding of their own.
// On failure (null values, width 0, a value that is not finite) the values become
// 0, which leaves the caller's line as it was.
bool Ovel_FourierLorenzFilter2D(float* values, uint16_t n, uint16_t width);

// Writes a height image as a ".fd3" file (layout in fd3_format.h). mask may be null
// (every pixel valid); with a mask, its bytes follow the digits. overwrite = 1
// replaces an existing file; 0 leaves it and fails. The last component of the path
// is never followed as a symbolic link. False when nothing or not all was written.
bool Ovel_WriteDataFileFD3Valid(const char* fileName, const int16_t* digits, const uint8_t* mask, uint16_t width,
                                uint16_t height, float scaleX, float scaleY, float scaleZ, uint8_t overwrite);
