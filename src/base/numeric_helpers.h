#pragma once
// Small numeric helpers shared by the steps.

#include <cstdint>

// x to the power n by repeated squaring; the reciprocal for n < 0; 1 for n = 0.
double IntPower(double x, int32_t n);

// The angle in [0, 2 pi): the remainder of a / 2 pi (quotient truncated), plus 2 pi
// when negative.
double NormAngle(double angle);

// Clamps *value into [lo, hi]: -1 when it was below lo, 1 when above hi, else 0.
int32_t LimitValue(double* value, double lo, double hi);
