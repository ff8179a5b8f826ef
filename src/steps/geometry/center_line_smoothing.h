#pragma once
// The smoothing of the centre line's Y: a two-pass 5-point mean, then by the low-pass
// setting p a median smoother (p = 0), a polynomial fit of degree 2 (p = -1, -2) or 3
// (p = -3), or the short-wave part of a Lorentzian Fourier filter subtracted from the
// line (p = 1 .. 4, stronger for larger p) over the line continued linearly at
// both ends.

#include <cstdint>
#include <span>

inline constexpr int32_t kLowPassMin = -3;
inline constexpr int32_t kLowPassMax = 4;

// The samples added at each end of the line for low-pass p (0 for p <= 0).
int32_t LowPassPadding(int32_t lowPass);

// -104 when p lies outside -3 .. 4, or when a line of `samples` values with its
// padding is longer than the mathematics library's 16-bit lengths can pass.
void CheckLowPass(int32_t lowPass, int64_t samples);

// Smooths the line in place; it needs at least two values. -104 as CheckLowPass, -2
// when the padded copy cannot be allocated.
void SmoothCenterLineY(std::span<double> y, int32_t lowPass);
