#include "base/portable_math.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// Every function reduces its argument exactly or in double-double, approximates the
// reduced function by a polynomial whose leading terms are also kept in
// double-double, and rounds once at the end: the error before that rounding is below
// 2^-56 of the result, so the result is within 0.5 + 2^-3 ulp (measured: 0.6 at most).
// Coefficients and tables are in portable_math.inc.

// The small helpers below are inlined by force: called through a function each, the
// double-double steps would cost more in calls than in arithmetic.
#define PMATH_INLINE [[gnu::always_inline]] inline

namespace pmath {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Exact bit operations ---------------------------------------------------------

PMATH_INLINE uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
PMATH_INLINE double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

// 2^n for -1022 <= n <= 1023.
PMATH_INLINE double Pow2(int n) { return FromBits(static_cast<uint64_t>(n + 1023) << 52); }

// x * 2^n for -1086 <= n <= 2046 in at most two steps, each exact while its result
// is normal: a subnormal result is rounded once, by the second step, when
// |x| 2^(n + 64) >= 2^-1022 (so for every caller here).
double ScaleByPow2(double x, int n) {
  if (n > 1023) return x * Pow2(1023) * Pow2(n - 1023);
  if (n < -1022) return x * Pow2(n + 64) * Pow2(-64);
  return x * Pow2(n);
}

// floor(log2 |x|) of a finite nonzero x.
PMATH_INLINE int Exponent(double x) {
  const uint64_t bits = Bits(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased != 0) return biased - 1023;
  return -1074 + (63 - std::countl_zero(bits & ((uint64_t{1} << 52) - 1)));  // subnormal
}

// x rounded to the nearest integer, ties to even, for |x| < 2^51.
PMATH_INLINE double RoundToIntegral(double x) {
  constexpr double kShifter = 0x1.8p52;
  return (x + kShifter) - kShifter;
}

// ---- Double-double arithmetic: a value held as the unevaluated sum hi + lo ----------

struct TDd {
  double hi;
  double lo;
};

PMATH_INLINE TDd Neg(TDd a) { return {-a.hi, -a.lo}; }
PMATH_INLINE double Round(TDd a) { return a.hi + a.lo; }

// a + b exactly (Knuth).
PMATH_INLINE TDd TwoSum(double a, double b) {
  const double s = a + b;
  const double b_part = s - a;
  return {s, (a - (s - b_part)) + (b - b_part)};
}

// a + b exactly when |a| >= |b| or a == 0 (Dekker).
PMATH_INLINE TDd FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a * b exactly (Dekker's splitting into 26-bit halves, no FMA), for |a|, |b| < 2^995
// and no underflow.
PMATH_INLINE TDd TwoProd(double a, double b) {
  constexpr double kSplitter = 0x1p27 + 1;
  const double a_big = a * kSplitter, b_big = b * kSplitter;
  const double a_hi = a_big - (a_big - a), a_lo = a - a_hi;
  const double b_hi = b_big - (b_big - b), b_lo = b - b_hi;
  const double p = a * b;
  return {p, (((a_hi * b_hi - p) + a_hi * b_lo) + a_lo * b_hi) + a_lo * b_lo};
}

PMATH_INLINE TDd Add(TDd a, TDd b) {
  const TDd s = TwoSum(a.hi, b.hi);
  return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

PMATH_INLINE TDd Mul(TDd a, TDd b) {
  const TDd p = TwoProd(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

PMATH_INLINE TDd Mul(double a, TDd b) {
  const TDd p = TwoProd(a, b.hi);
  return FastTwoSum(p.hi, p.lo + a * b.lo);
}

// The quotient is formed with one division, the reciprocal of b.hi: the remainder of
// the first approximation corrects it to double-double precision.
PMATH_INLINE TDd Div(TDd a, TDd b) {
  const double inverse = 1 / b.hi;
  const double q = a.hi * inverse;
  const TDd qb = TwoProd(q, b.hi);  // close to a.hi: the first subtraction is exact
  const double remainder = (((a.hi - qb.hi) - qb.lo) + a.lo) - q * b.lo;
  return FastTwoSum(q, remainder * inverse);
}

// The root of a.hi corrected by (a - root^2) / (2 root), where 1/root = root/a.hi so
// that the division runs beside the square root.
PMATH_INLINE TDd Sqrt(TDd a) {
  if (a.hi == 0) return {0.0, 0.0};
  const double half_inverse = 0.5 / a.hi;
  const double root = std::sqrt(a.hi);
  const TDd square = TwoProd(root, root);
  const double remainder = ((a.hi - square.hi) - square.lo) + a.lo;
  return FastTwoSum(root, remainder * (root * half_inverse));
}

// a * 2^n rounded once, for a > 0 with hi in [0.5, 2) and -1086 <= n <= 2046. A
// subnormal result is rounded at its own last place: the value, shifted up by 2^64,
// is added to the least normal number shifted likewise, whose last place is that of
// the subnormals, so the one rounding of that sum is the right one.
double ScaleByPow2(TDd a, int n) {
  const bool subnormal = n < -1022 || (n == -1022 && a.hi < 1);
  if (!subnormal) return ScaleByPow2(a.hi + a.lo, n);
  constexpr double kLeastNormal = 0x1p-958;  // 2^-1022 * 2^64
  const double scale = Pow2(n + 64);
  const TDd sum = TwoSum(kLeastNormal, a.hi * scale);  // both products are exact
  return ((sum.hi + (sum.lo + a.lo * scale)) - kLeastNormal) * 0x1p-64;
}

template <std::size_t K>
PMATH_INLINE double Power(double x) {
  if constexpr (K == 1) {
    return x;
  } else {
    const double half = Power<K / 2>(x);
    return half * half;
  }
}

// c[First] + c[First + 1] x + ... (Count terms) by Estrin's scheme: the lower half
// (a power of two of terms) plus x^half times the upper, which shortens the chain of
// dependent operations against Horner's rule. The order is fixed, so are the bits.
template <std::size_t First, std::size_t Count, std::size_t N>
PMATH_INLINE double Estrin(double x, const double (&c)[N]) {
  if constexpr (Count == 1) {
    return c[First];
  } else {
    constexpr std::size_t kLow = std::bit_floor(Count - 1);
    return Estrin<First, kLow>(x, c) + Power<kLow>(x) * Estrin<First + kLow, Count - kLow>(x, c);
  }
}

// c[0] + c[1] x + c[2] x^2 + ...
template <std::size_t N>
PMATH_INLINE double Polynomial(double x, const double (&c)[N]) {
  return Estrin<0, N>(x, c);
}

#include "base/portable_math.inc"

constexpr TDd kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr TDd kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr TDd kQuarterPi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr TDd kMinusSixth = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};
constexpr TDd kLog10OfE = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
// log 2 with 42 bits in the high part, so that n * kLn2Hi is exact for |n| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// ---- Sine, cosine, tangent ---------------------------------------------------------

// x = quadrant * pi/2 + r with |r| <= pi/4 (plus a rounding of x * 2/pi), r as
// double-double; only quadrant mod 4 is kept.
struct TReduced {
  TDd r;
  int quadrant;
};

// Cody-Waite for |x| < 2^20: pi/2 in four parts, the first three of 33 bits so that
// k * part is exact; together they hold pi/2 to 2^-160, so r keeps 2^-79 relative
// even at the closest approach of a double below 2^20 to a multiple of pi/2 (2^-61).
TReduced ReduceMedium(double x) {
  constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
  constexpr double kPart[] = {0x1.921fb54400000p+0, 0x1.0b4611a600000p-34,
                              0x1.3198a2e000000p-69, 0x1.b839a252049c1p-104};
  const double k = RoundToIntegral(x * kTwoOverPi);
  const double t = x - k * kPart[0];  // exact (Sterbenz): within a factor 2 of x
  const TDd a = TwoSum(t, -k * kPart[1]);
  const TDd b = TwoSum(a.hi, -k * kPart[2]);
  const double lo = (a.lo + b.lo) - k * kPart[3];
  return {FastTwoSum(b.hi, lo), static_cast<int>(k) & 3};
}

// Payne-Hanek for |x| >= 2^20 (any finite x): x = m 2^e with an integer m of 53 bits,
// and x * 2/pi mod 4 is m times a 192-bit window of the bits of 2/pi, taken mod 2^192
// in exact integer arithmetic. The window starts where the product's bits stop being
// multiples of 4 and ends 2^-137 below the units, far below the closest approach of
// any double to a multiple of pi/2 (about 2^-62).
TReduced ReduceLarge(double x) {
  using U128 = unsigned __int128;
  const uint64_t bits = Bits(x);
  const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // Bit i of 2/pi (weight 2^-i) sits at position i + 63 of the table; the window
  // starts at i = e - 1.
  const int start = e + 62;
  const int word = start / 64, shift = start % 64;
  uint64_t w[3];
  for (int i = 0; i < 3; ++i) {
    const uint64_t high = kTwoOverPiBits[word + i], low = kTwoOverPiBits[word + i + 1];
    w[i] = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  }
  const U128 p2 = U128{m} * w[2];
  const U128 p1 = U128{m} * w[1] + static_cast<uint64_t>(p2 >> 64);
  const uint64_t r0 = m * w[0] + static_cast<uint64_t>(p1 >> 64);
  const uint64_t r1 = static_cast<uint64_t>(p1), r2 = static_cast<uint64_t>(p2);
  // r0:r1:r2 is (x * 2/pi mod 4) * 2^190: two bits of quadrant, then the fraction.
  int quadrant = static_cast<int>(r0 >> 62);
  uint64_t f[3] = {(r0 << 2) | (r1 >> 62), (r1 << 2) | (r2 >> 62), r2 << 2};
  const bool negative = (f[0] >> 63) != 0;  // fraction >= 1/2: take fraction - 1
  if (negative) {
    ++quadrant;
    f[2] = ~f[2] + 1;
    f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
    f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
  }
  // Normalize so that the leading one is the top bit of f[0].
  int dropped = 0;
  while (f[0] == 0 && dropped < 128) {
    f[0] = f[1], f[1] = f[2], f[2] = 0;
    dropped += 64;
  }
  if (f[0] == 0) return {{0.0, 0.0}, quadrant & 3};
  const int lead = std::countl_zero(f[0]);
  if (lead > 0) {
    f[0] = (f[0] << lead) | (f[1] >> (64 - lead));
    f[1] = (f[1] << lead) | (f[2] >> (64 - lead));
  }
  // |fraction| = (f[0] 2^-64 + f[1] 2^-128) 2^-(dropped + lead); the high double
  // takes the top 53 bits of f[0] exactly.
  const double unit = Pow2(-64 - dropped - lead);
  const double frac_hi = static_cast<double>(f[0] & ~uint64_t{0x7ff}) * unit;
  const double frac_lo =
      (static_cast<double>(f[0] & 0x7ff) + static_cast<double>(f[1]) * 0x1p-64) * unit;
  const TDd r = Mul(kHalfPi, FastTwoSum(frac_hi, frac_lo));
  return {negative ? Neg(r) : r, quadrant & 3};
}

TReduced Reduce(double x) {
  const double ax = std::fabs(x);
  if (ax <= kQuarterPi.hi) return {{x, 0.0}, 0};
  if (ax < 0x1p20) return ReduceMedium(x);
  const TReduced reduced = ReduceLarge(ax);
  if (x > 0) return reduced;
  return {Neg(reduced.r), (4 - reduced.quadrant) & 3};
}

// sin r for |r| <= 0.7854: r - r^3/6 + r^5 S(r^2) + lo cos(hi), the cubic term in
// double-double. Error below 2^-61 of sin r.
TDd SinKernel(TDd r) {
  const TDd square = TwoProd(r.hi, r.hi);
  const TDd cubic = Mul(Mul(r.hi, kMinusSixth), square);  // -r^3/6
  const TDd head = FastTwoSum(r.hi, cubic.hi);
  const double z = square.hi;
  const double tail = r.hi * z * z * Polynomial(z, kSinCoeffs) + r.lo * (1 - 0.5 * z);
  return FastTwoSum(head.hi, head.lo + (cubic.lo + tail));
}

// cos r for |r| <= 0.7854: 1 - r^2/2 + r^4 C(r^2) - lo sin(hi), the quadratic term
// in double-double. Error below 2^-58 of cos r.
TDd CosKernel(TDd r) {
  const TDd square = TwoProd(r.hi, r.hi);
  const TDd head = FastTwoSum(1.0, -0.5 * square.hi);
  const double z = square.hi;
  const double tail = z * z * Polynomial(z, kCosCoeffs) - r.hi * r.lo;
  return FastTwoSum(head.hi, head.lo + (tail - 0.5 * square.lo));
}

// ---- Exponential and logarithm -----------------------------------------------------

// e^t for t = hi + lo with -745.2 < hi < 709.8: t = k log 2 + r with |r| <= 0.3466,
// e^r = 1 + r + r^2/2 + r^3 E(r) with the first three terms in double-double, then
// scaled by 2^k. Error below 2^-59 of the result before the final rounding.
double ExpOf(TDd t) {
  const double k = RoundToIntegral(t.hi * kInvLn2);
  // k * kLn2Hi is exact and close to t.hi: the first difference is exact.
  const TDd r = TwoSum(t.hi - k * kLn2Hi, t.lo - k * kLn2Lo);
  const TDd square = TwoProd(r.hi, r.hi);
  const TDd one_plus_r = FastTwoSum(1.0, r.hi);
  const TDd head = FastTwoSum(one_plus_r.hi, 0.5 * square.hi);
  const double tail = r.hi * square.hi * Polynomial(r.hi, kExpCoeffs) +
                      r.lo * (1 + r.hi) + 0.5 * square.lo;
  return ScaleByPow2(TDd{head.hi, head.lo + (one_plus_r.lo + tail)}, static_cast<int>(k));
}

// log x for finite x > 0 as double-double, error below 2^-68 of the result:
// x = 2^e m with m in [1, 2), c = 1 + j/64 nearest to m, and
// log x = e log 2 - log(1/c) + log(1 + r), r = m (1/c) - 1 exactly, |r| <= 1/128.
// For c >= 1.5 the table subtracts log 2 and e counts one more, so that for x near 1
// from either side (c = 1 or c = 2) the table term is zero and nothing cancels.
TDd LogOf(double x) {
  int e = 0;
  if (x < 0x1p-1022) {  // subnormal
    x *= 0x1p54;
    e = -54;
  }
  const uint64_t bits = Bits(x);
  constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
  e += static_cast<int>(bits >> 52) - 1023;
  const double m = FromBits((bits & kFractionMask) | Bits(1.0));
  const int j = static_cast<int>(((bits >> 45) & 127) + 1) >> 1;  // round((m - 1) 64)
  if (j >= 32) ++e;
  const TLogEntry& entry = kLogTable[j];
  const TDd product = TwoProd(m, entry.inverse);        // within 2^-7 of 1
  const TDd r = FastTwoSum(product.hi - 1.0, product.lo);  // the subtraction is exact
  // log(1 + r) = r - r^2/2 + r^3 L(r), the first two terms in double-double
  const TDd square = TwoProd(r.hi, r.hi);
  const TDd head = FastTwoSum(r.hi, -0.5 * square.hi);
  const double tail = r.hi * square.hi * Polynomial(r.hi, kLogCoeffs) +
                      ((r.lo - r.hi * r.lo) - 0.5 * square.lo);
  const TDd log1p = {head.hi, head.lo + tail};
  const TDd power = {e * kLn2Hi, e * kLn2Lo};  // e * kLn2Hi is exact
  return Add(Add(power, entry.log), log1p);  // the first sum runs beside log1p
}

// ---- Arc tangent family ------------------------------------------------------------

// atan(a/b) for 0 <= a <= b split as atan(i/8) + atan_u, where i/8 is nearest to a/b.
struct TAtanParts {
  int eighths;
  TDd atan_u;
};

// For 0 < a <= b within 2^60 of each other, a and b above 2^-500 and below 2^500 so
// that no product over- or underflows: u = (a - cb)/(b + ca) with c = i/8, so
// |u| <= 1/16, in double-double, and atan u = u + u^3 A(u^2). Error below 2^-60.
TAtanParts AtanOfRatio(TDd a, TDd b) {
  const int i = static_cast<int>(a.hi * (8 / b.hi) + 0.5);
  const double c = i * 0.125;
  const TDd cb = TwoProd(c, b.hi), ca = TwoProd(c, a.hi);
  // a.hi and cb.hi are within a factor 2 of each other (c >= 1/8, |a/b - c| <= 1/16)
  // or cb.hi is zero: their difference is exact.
  const TDd numerator = FastTwoSum(a.hi - cb.hi, (a.lo - cb.lo) - c * b.lo);
  const TDd den_head = FastTwoSum(b.hi, ca.hi);
  const TDd denominator = {den_head.hi, den_head.lo + ((b.lo + ca.lo) + c * a.lo)};
  const TDd u = Div(numerator, denominator);
  const double z = u.hi * u.hi;
  return {i, {u.hi, u.lo + u.hi * z * Polynomial(z, kAtanCoeffs)}};
}

// atan(a/b) for 0 <= a <= b, not NaN, of any magnitude.
TAtanParts AtanOfAnyRatio(TDd a, TDd b) {
  if (a.hi == 0) return {0, {0.0, 0.0}};
  if (std::isinf(b.hi)) return {std::isinf(a.hi) ? 8 : 0, {0.0, 0.0}};
  const int exponent = Exponent(b.hi);
  // Far apart, atan(a/b) rounds to a/b; the low parts change it by less than 2^-100.
  if (exponent - Exponent(a.hi) > 60) return {0, {a.hi / b.hi, 0.0}};
  if (exponent >= -500 && exponent <= 500) return AtanOfRatio(a, b);
  const int n = -exponent;  // exact scaling to b in [1, 2); a stays above 2^-62
  return AtanOfRatio({ScaleByPow2(a.hi, n), ScaleByPow2(a.lo, n)},
                     {ScaleByPow2(b.hi, n), ScaleByPow2(b.lo, n)});
}

// The angle in [-pi, pi] of the point (x, y), both double-double with the sign in hi.
// With a <= b the smaller and larger of |x| and |y|, the angle of (|x|, |y|) is
// atan(a/b) or pi/2 - atan(a/b), and reflecting it into the quadrant of (x, y) makes
// it offset + sign (atan(i/8) + atan_u). offset + sign atan(i/8) is summed beside the
// division that gives atan_u, and the last sum is rounded once.
double AngleOf(TDd y, TDd x) {
  const bool x_negative = std::signbit(x.hi), y_negative = std::signbit(y.hi);
  const TDd ax = x_negative ? Neg(x) : x, ay = y_negative ? Neg(y) : y;
  const bool steep = ay.hi > ax.hi;
  const TAtanParts parts = steep ? AtanOfAnyRatio(ax, ay) : AtanOfAnyRatio(ay, ax);
  // steep: pi/2 - t, or pi - (pi/2 - t) = pi/2 + t when x < 0; else t, or pi - t.
  const TDd offset = steep ? kHalfPi : x_negative ? kPi : TDd{0.0, 0.0};
  const bool subtract = steep != x_negative;
  const TDd atan_c = kAtanOfEighths[parts.eighths];
  const TDd base = Add(offset, subtract ? Neg(atan_c) : atan_c);
  const TDd sum = TwoSum(base.hi, subtract ? -parts.atan_u.hi : parts.atan_u.hi);
  const double low = subtract ? -parts.atan_u.lo : parts.atan_u.lo;
  const double result = sum.hi + (sum.lo + (base.lo + low));
  return y_negative ? -result : result;
}

// sqrt(1 - x^2) for |x| <= 1 in double-double; 1 - x^2 is formed exactly.
TDd SqrtOneMinusSquare(double x) {
  const TDd square = TwoProd(x, x);
  const TDd difference = TwoSum(1.0, -square.hi);
  return Sqrt(FastTwoSum(difference.hi, difference.lo - square.lo));
}

}  // namespace

// Exact reduction to |r| <= pi/4 (above), then the sine or cosine kernel by quadrant.
double Sin(double x) {
  if (std::fabs(x) < 0x1p-26) return x;  // within x^2/6 < 1/3 ulp; keeps -0
  if (!std::isfinite(x)) return x - x;   // NaN for NaN and ±inf
  const TReduced reduced = Reduce(x);
  const TDd value = (reduced.quadrant & 1) ? CosKernel(reduced.r) : SinKernel(reduced.r);
  const double result = Round(value);
  return (reduced.quadrant & 2) ? -result : result;
}

double Cos(double x) {
  if (std::fabs(x) < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
  if (!std::isfinite(x)) return x - x;
  const TReduced reduced = Reduce(x);
  const TDd value = (reduced.quadrant & 1) ? SinKernel(reduced.r) : CosKernel(reduced.r);
  const double result = Round(value);
  return ((reduced.quadrant + 1) & 2) ? -result : result;
}

// sin/cos (or -cos/sin in odd quadrants) of the double-double kernels, divided in
// double-double.
double Tan(double x) {
  if (std::fabs(x) < 0x1p-27) return x;  // within x^2/3 < 1/3 ulp
  if (!std::isfinite(x)) return x - x;
  const TReduced reduced = Reduce(x);
  const TDd sin = SinKernel(reduced.r), cos = CosKernel(reduced.r);
  return (reduced.quadrant & 1) ? -Round(Div(cos, sin)) : Round(Div(sin, cos));
}

// The angle of (sqrt(1 - x^2), x), both exact to double-double.
double Asin(double x) {
  if (std::isnan(x)) return x + x;
  if (std::fabs(x) > 1) return kNaN;
  return AngleOf({x, 0.0}, SqrtOneMinusSquare(x));
}

// The angle of (x, sqrt(1 - x^2)).
double Acos(double x) {
  if (std::isnan(x)) return x + x;
  if (std::fabs(x) > 1) return kNaN;
  return AngleOf(SqrtOneMinusSquare(x), {x, 0.0});
}

// The angle of (1, x).
double Atan(double x) {
  if (std::isnan(x)) return x + x;
  return AngleOf({x, 0.0}, {1.0, 0.0});
}

// Reduced to atan(a/b) with a <= b (above) and reflected into the quadrant.
double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  return AngleOf({y, 0.0}, {x, 0.0});
}

double Exp(double x) {
  if (std::isnan(x)) return x + x;
  if (x > 709.8) return kInfinity;  // beyond log(DBL_MAX) = 709.78
  if (x < -745.2) return 0.0;       // below log of half the least subnormal, -745.13
  return ExpOf({x, 0.0});
}

double Log(double x) {
  if (std::isnan(x)) return x + x;
  if (x == 0) return -kInfinity;
  if (x < 0) return kNaN;
  if (x == kInfinity) return x;
  return Round(LogOf(x));
}

// log x in double-double times log10(e) in double-double.
double Log10(double x) {
  if (std::isnan(x)) return x + x;
  if (x == 0) return -kInfinity;
  if (x < 0) return kNaN;
  if (x == kInfinity) return x;
  return Round(Mul(LogOf(x), kLog10OfE));
}

namespace {

bool IsInteger(double y) { return std::floor(y) == y; }
bool IsOddInteger(double y) {
  return std::fabs(y) < 0x1p53 && IsInteger(y) && !IsInteger(0.5 * y);
}

// Pow for x or y zero or infinite (not NaN, y not 0, x not 1), per C99 Annex F.
double PowOfSpecial(double x, double y) {
  const bool odd = IsOddInteger(y);
  if (x == 0) {
    if (y < 0) return odd ? std::copysign(kInfinity, x) : kInfinity;
    return odd ? x : 0.0;
  }
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1) return 1.0;
    return (ax < 1) == (y < 0) ? kInfinity : 0.0;
  }
  // x = ±inf
  const double magnitude = (y < 0) ? 0.0 : kInfinity;
  return (x < 0 && odd) ? -magnitude : magnitude;
}

}  // namespace

// e^(y log|x|), the product y log|x| in double-double from the double-double
// logarithm (error 2^-68), so that even |y log x| near 745 loses no accuracy; the sign
// from an odd integer y.
double Pow(double x, double y) {
  if (y == 0 || x == 1) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 0 || std::isinf(x) || std::isinf(y)) return PowOfSpecial(x, y);
  if (x < 0 && !IsInteger(y)) return kNaN;
  const double sign = (x < 0 && IsOddInteger(y)) ? -1.0 : 1.0;
  const double ax = std::fabs(x);
  if (ax == 1) return sign;
  // |log x| >= 2^-53 for x != 1, so beyond 2^64 the result over- or underflows.
  if (std::fabs(y) > 0x1p64) return (ax > 1) == (y > 0) ? kInfinity : 0.0;
  const TDd log = LogOf(ax);
  TDd t = TwoProd(y, log.hi);
  t.lo += y * log.lo;
  if (t.hi > 709.8) return sign * kInfinity;
  if (t.hi < -745.2) return sign * 0.0;
  return sign * ExpOf(t);
}

// sqrt of the double-double sum of exact squares, the larger scaled to [1, 2).
double Hypot(double x, double y) {
  if (std::isinf(x) || std::isinf(y)) return kInfinity;  // even with a NaN
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
  if (small == 0) return big;
  const int e = Exponent(big);
  if (e - Exponent(small) > 60) return big + small;  // rounds to big
  const double b = ScaleByPow2(big, -e), s = ScaleByPow2(small, -e);
  const TDd root = Sqrt(Add(TwoProd(b, b), TwoProd(s, s)));
  return ScaleByPow2(root, e);
}

}  // namespace pmath
