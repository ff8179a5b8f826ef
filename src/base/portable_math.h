#pragma once
// Elementary functions that give the same bits on every target.
//
// The C libraries of Linux (glibc) and Windows (mingw-w64) round sin, exp, log and
// the like differently in the last bit, and several results of this library are
// truncated or compared exactly. These functions use only IEEE additions,
// multiplications, divisions, square roots and exact bit and integer operations,
// which are exactly rounded on both targets (the build forbids FMA contraction and
// fast-math), so each gives the same bits everywhere. Use them instead of std::sin,
// std::exp...; std::sqrt, std::floor and std::fabs are exact and need no stand-in.
//
// Accuracy: every function is within 1 ulp of the true value over the whole double
// range, subnormals included; they are evaluated in double-double and rounded once,
// and the largest error measured over millions of arguments is 0.6 ulp (Sin, Cos,
// Tan), 0.53 (Exp, Pow) and 0.50 (the others). Sin, Cos and Tan reduce every finite
// argument exactly, so the bound holds for huge |x| as well.
//
// Special values follow C99 Annex F: a NaN argument gives NaN (Pow(x, 0) and
// Pow(1, y) give 1 even then), Sin/Cos/Tan of ±inf, Log of x < 0, Asin/Acos beyond
// [-1, 1] and Pow of a negative base with a non-integer exponent give NaN; overflow
// gives ±inf, underflow ±0 or a subnormal; signed zeros are kept (Sin(-0) = -0,
// Atan2(±0, -0) = ±pi, Log(±0) = -inf). errno is never set.
//
// For a hypotenuse call Hypot: it neither overflows nor underflows in between and is
// within 1 ulp, where sqrt(x * x + y * y) is not.

#include <numbers>

namespace pmath {

// The double nearest pi: the one copy of the constant in the library.
inline constexpr double kPi = std::numbers::pi;

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Asin(double x);
double Acos(double x);
double Atan(double x);
double Atan2(double y, double x);  // angle of the point (x, y), in [-pi, pi]
double Exp(double x);
double Log(double x);
double Log10(double x);
double Pow(double x, double y);
double Hypot(double x, double y);

}  // namespace pmath
