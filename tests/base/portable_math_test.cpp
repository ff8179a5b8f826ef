/*
 * Tests the pmath functions from several sides: exact special values, reference values within one
 * ulp, identities between functions, random comparison with glibc's long double library where that
 * is available, and a table of fixed result bits. The tables store a function's name as text, and
 * Call turns the name and two arguments into a result, so a single loop can serve unary and binary
 * functions alike. Results are then judged in one of three ways: by their bits, by UlpDistance
 * against a double, or by UlpError against a long double. SpreadArguments supplies the arguments
 * for the identity tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>

#include "base/portable_math.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Hex literals fix all the bits of a constant, which the bit-for-bit comparisons need. kPi and
// kHalfPi share one significand and differ by one in the exponent, so kHalfPi is exactly half of
// kPi.
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;

// A call of one of the functions by name, so that tables can list all of them; the
// unary ones ignore b.
double Call(std::string_view name, double a, double b) {
  // An entry sets exactly one of the two pointers and leaves the other null. Call relies on this:
  // it tests only unary, and calls binary without a test when unary is null.
  struct Entry {
    std::string_view name;
    double (*unary)(double);
    double (*binary)(double, double);
  };
  static const Entry kEntries[] = {
      {"Sin", pmath::Sin, nullptr},     {"Cos", pmath::Cos, nullptr},
      {"Tan", pmath::Tan, nullptr},     {"Asin", pmath::Asin, nullptr},
      {"Acos", pmath::Acos, nullptr},   {"Atan", pmath::Atan, nullptr},
      {"Exp", pmath::Exp, nullptr},     {"Log", pmath::Log, nullptr},
      {"Log10", pmath::Log10, nullptr}, {"Atan2", nullptr, pmath::Atan2},
      {"Pow", nullptr, pmath::Pow},     {"Hypot", nullptr, pmath::Hypot},
  };
  for (const Entry& entry : kEntries) {
    if (entry.name == name) return entry.unary ? entry.unary(a) : entry.binary(a, b);
  }
  // ADD_FAILURE does not end the test, so a misspelt name in a table is reported and the loop goes
  // on with the next row. The NaN returned would satisfy a row that expects NaN, but the recorded
  // failure still fails the test.
  ADD_FAILURE() << "no function " << name;
  return kNaN;
}

// How many doubles lie between a and b (+0 and -0 count as one).
int64_t UlpDistance(double a, double b) {
  // Maps a double to an integer that grows with its value, so neighbouring doubles get
  // neighbouring integers. For positive doubles the bits already have this property.
  const auto ordered = [](double v) {
    const int64_t bits = std::bit_cast<int64_t>(v);
    // A negative double has its sign bit set, so its bits read as a negative integer. Clearing
    // that bit and negating the rest mirrors the positive side: -0.0 becomes 0, just like +0.0,
    // and -0x1p-1074 becomes -1. The distance from there to 0x1p-1074, which maps to 1, is
    // therefore 2.
    return bits >= 0 ? bits : -(bits & std::numeric_limits<int64_t>::max());
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// One row of the special-value and reference tables. Rows for unary functions still fill b, with
// 0, because expected comes after it in the initializer.
struct Case {
  const char* function;
  double a, b;
  double expected;
};

// Special values of C99 Annex F and results that are exact: expected bit for bit
// (the sign of zero included), NaN as any NaN.
const Case kSpecialAndExact[] = {
    {"Sin", 0.0, 0, 0.0}, {"Sin", -0.0, 0, -0.0}, {"Sin", 0x1p-1074, 0, 0x1p-1074},
    {"Sin", kInf, 0, kNaN}, {"Sin", -kInf, 0, kNaN}, {"Sin", kNaN, 0, kNaN},
    {"Cos", 0.0, 0, 1.0}, {"Cos", -0.0, 0, 1.0}, {"Cos", kInf, 0, kNaN}, {"Cos", kNaN, 0, kNaN},
    {"Tan", -0.0, 0, -0.0}, {"Tan", kInf, 0, kNaN}, {"Tan", kNaN, 0, kNaN},
    {"Asin", -0.0, 0, -0.0}, {"Asin", 1.0, 0, kHalfPi}, {"Asin", -1.0, 0, -kHalfPi},
    {"Asin", 0x1.0000000000001p+0, 0, kNaN}, {"Asin", -2.0, 0, kNaN}, {"Asin", kNaN, 0, kNaN},
    {"Acos", 1.0, 0, 0.0}, {"Acos", -1.0, 0, kPi}, {"Acos", 0.0, 0, kHalfPi},
    {"Acos", -0.0, 0, kHalfPi}, {"Acos", 2.0, 0, kNaN}, {"Acos", kNaN, 0, kNaN},
    {"Atan", -0.0, 0, -0.0}, {"Atan", kInf, 0, kHalfPi}, {"Atan", -kInf, 0, -kHalfPi},
    {"Atan", 0x1p-1074, 0, 0x1p-1074}, {"Atan", kNaN, 0, kNaN},
    {"Atan2", 0.0, 0.0, 0.0}, {"Atan2", -0.0, 0.0, -0.0}, {"Atan2", 0.0, -0.0, kPi},
    {"Atan2", -0.0, -0.0, -kPi}, {"Atan2", 0.0, -1.0, kPi}, {"Atan2", -0.0, -1.0, -kPi},
    {"Atan2", 1.0, 0.0, kHalfPi}, {"Atan2", 1.0, -0.0, kHalfPi}, {"Atan2", -1.0, 0.0, -kHalfPi},
    {"Atan2", 1.0, -kInf, kPi}, {"Atan2", -1.0, -kInf, -kPi}, {"Atan2", 1.0, kInf, 0.0},
    {"Atan2", -1.0, kInf, -0.0}, {"Atan2", kInf, 1.0, kHalfPi}, {"Atan2", -kInf, -5.0, -kHalfPi},
    {"Atan2", kInf, kInf, 0x1.921fb54442d18p-1}, {"Atan2", kInf, -kInf, 0x1.2d97c7f3321d2p+1},
    {"Atan2", -kInf, -kInf, -0x1.2d97c7f3321d2p+1}, {"Atan2", kNaN, 1.0, kNaN},
    {"Atan2", 1.0, kNaN, kNaN},
    {"Exp", 0.0, 0, 1.0}, {"Exp", -0.0, 0, 1.0}, {"Exp", kInf, 0, kInf}, {"Exp", -kInf, 0, 0.0},
    {"Exp", 710.0, 0, kInf}, {"Exp", -746.0, 0, 0.0}, {"Exp", kNaN, 0, kNaN},
    {"Log", 1.0, 0, 0.0}, {"Log", 0.0, 0, -kInf}, {"Log", -0.0, 0, -kInf}, {"Log", -1.0, 0, kNaN},
    {"Log", kInf, 0, kInf}, {"Log", -kInf, 0, kNaN}, {"Log", kNaN, 0, kNaN},
    {"Log10", 1.0, 0, 0.0}, {"Log10", 0.0, 0, -kInf}, {"Log10", -1.0, 0, kNaN},
    {"Log10", kInf, 0, kInf}, {"Log10", kNaN, 0, kNaN},
    {"Pow", kNaN, 0.0, 1.0}, {"Pow", kNaN, -0.0, 1.0}, {"Pow", 1.0, kNaN, 1.0},
    {"Pow", kNaN, 1.0, kNaN}, {"Pow", 2.0, kNaN, kNaN},
    {"Pow", 0.0, -3.0, kInf}, {"Pow", -0.0, -3.0, -kInf}, {"Pow", -0.0, -2.0, kInf},
    {"Pow", -0.0, -0.5, kInf}, {"Pow", 0.0, -kInf, kInf}, {"Pow", 0.0, 3.0, 0.0},
    {"Pow", -0.0, 3.0, -0.0}, {"Pow", -0.0, 2.0, 0.0}, {"Pow", -0.0, 0.5, 0.0},
    {"Pow", -1.0, kInf, 1.0}, {"Pow", -1.0, -kInf, 1.0}, {"Pow", 0.5, -kInf, kInf},
    {"Pow", 2.0, -kInf, 0.0}, {"Pow", 0.5, kInf, 0.0}, {"Pow", 2.0, kInf, kInf},
    {"Pow", -kInf, -3.0, -0.0}, {"Pow", -kInf, -2.0, 0.0}, {"Pow", -kInf, 3.0, -kInf},
    {"Pow", -kInf, 2.0, kInf}, {"Pow", kInf, -1.0, 0.0}, {"Pow", kInf, 0.5, kInf},
    {"Pow", -2.0, 0.5, kNaN}, {"Pow", -8.0, 1.0 / 3, kNaN},
    {"Pow", 2.0, 10.0, 1024.0}, {"Pow", -2.0, 3.0, -8.0}, {"Pow", 3.0, 5.0, 243.0},
    {"Pow", 4.0, 0.5, 2.0}, {"Pow", 2.0, -1074.0, 0x1p-1074}, {"Pow", 2.0, 1023.0, 0x1p1023},
    {"Pow", 2.0, 1024.0, kInf}, {"Pow", 2.0, -1075.0, 0.0}, {"Pow", -2.0, -1075.0, -0.0},
    {"Pow", -1.0, 1e300, 1.0}, {"Pow", -1.0, 3.0, -1.0}, {"Pow", 0.5, 0x1p70, 0.0},
    {"Pow", 1.5, -0x1p70, 0.0}, {"Pow", 1.5, 0x1p70, kInf},
    {"Hypot", kInf, kNaN, kInf}, {"Hypot", kNaN, -kInf, kInf}, {"Hypot", kNaN, 1.0, kNaN},
    {"Hypot", 3.0, 4.0, 5.0}, {"Hypot", -3.0, -4.0, 5.0}, {"Hypot", 0.0, -0.0, 0.0},
    {"Hypot", DBL_MAX, DBL_MAX, kInf}, {"Hypot", 0x1p-1074, 0.0, 0x1p-1074},
    {"Hypot", 1.0, 0x1p-70, 1.0},
};

// The table rows pin down overflow, underflow and signs as well as the infinities. For example,
// Pow(-2, -1075) is half of the least subnormal: the tie rounds to zero, and the odd exponent
// keeps the minus sign, so -0.0 is expected. Pow(-8, 1.0 / 3) is NaN because 1.0 / 3 is not an
// integer, even though -8 has a real cube root.
TEST(PortableMathTest, SpecialValuesFollowC) {
  for (const Case& c : kSpecialAndExact) {
    const double got = Call(c.function, c.a, c.b);
    // NaN needs a branch of its own: it compares unequal even to itself, and its sign and payload
    // bits may differ between results that are equally good.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.function << "(" << c.a << ", " << c.b << ") = " << got;
    } else {
      // Comparing bits instead of doubles tells -0.0 from 0.0, which == treats as equal.
      // Atan2(-0.0, 0.0) returning +0.0 would pass a comparison of doubles but fails here.
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(c.expected))
          << c.function << "(" << c.a << ", " << c.b << ") = " << got;
    }
  }
}

// Correctly rounded values from 100-digit arithmetic, among them the hardest cases of
// argument reduction (the doubles closest to multiples of pi/2) and the edges of the
// ranges. Within 1 ulp is the contract; all of these come out correctly rounded.
const Case kReference[] = {
    {"Sin", 0x1.0c152382d7365p-1, 0.0, 0x1.fffffffffffffp-2},  // sin(pi/6)
    {"Cos", 0x1.0c152382d7365p+0, 0.0, 0x1.0000000000001p-1},  // cos(pi/3)
    {"Sin", 0x1.921fb54442d18p+1, 0.0, 0x1.1a62633145c07p-53},  // sin(pi)
    {"Cos", 0x1.921fb54442d18p+0, 0.0, 0x1.1a62633145c07p-54},  // cos(pi/2)
    {"Tan", 0x1.921fb54442d18p-1, 0.0, 0x1.fffffffffffffp-1},  // tan(pi/4)
    {"Sin", 0x1.0f0cf064dd592p+73, 0.0, -0x1.b453ab76bf397p-1},  // sin(1e22)
    {"Sin", 0x1.6ac5b262ca1ffp+849, 0.0, 0x1.0000000000000p+0},  // sin(6381956970095103 * 2^797)
    {"Cos", 0x1.6ac5b262ca1ffp+849, 0.0, -0x1.14ae72e6ba22fp-61},  // cos(6381956970095103 * 2^797)
    {"Cos", 0x1.6c6cbc45dc8dep+5, 0.0, -0x1.6d61b58c99c43p-61},  // cos near 29 pi/2
    {"Sin", 0x1.b951f1572eba5p+25, 0.0, -0x1.f54f5227a4e84p-58},  // sin near a multiple of pi
    {"Tan", 0x1.6c6cbc45dc8dep+5, 0.0, -0x1.66b9ebc4850c6p+60},  // tan near 29 pi/2
    {"Sin", 0x1.fffffffffffffp+19, 0.0, 0x1.526ccb2de52a8p-2},  // sin below 2^20
    {"Sin", 0x1.0000000000000p+20, 0.0, 0x1.526ccb2fc8656p-2},  // sin(2^20)
    {"Sin", 0x1.fffffffffffffp+1023, 0.0, 0x1.452fc98b34e97p-8},  // sin(DBL_MAX)
    {"Exp", 0x1.0000000000000p+0, 0.0, 0x1.5bf0a8b145769p+1},  // e
    {"Exp", -0x1.0000000000000p+0, 0.0, 0x1.78b56362cef38p-2},  // 1/e
    {"Exp", 0x1.62e42fefa39efp+9, 0.0, 0x1.fffffffffff2ap+1023},  // near overflow
    {"Exp", -0x1.6232bdd7abcd2p+9, 0.0, 0x1.000000000007cp-1022},  // exp(-708.39) normal edge
    {"Exp", -0x1.74385446d71c3p+9, 0.0, 0x0.0000000000001p-1022},  // least subnormal
    {"Log", 0x1.0000000000000p+1, 0.0, 0x1.62e42fefa39efp-1},  // log 2
    {"Log", 0x1.5bf0a8b145769p+1, 0.0, 0x1.0000000000000p+0},  // log e
    {"Log", 0x1.fffffffffffffp-1, 0.0, -0x1.0000000000000p-53},  // log just below 1
    {"Log", 0x1.0000000000001p+0, 0.0, 0x1.fffffffffffffp-53},  // log just above 1
    {"Log", 0x0.0000000000001p-1022, 0.0, -0x1.74385446d71c3p+9},  // log least subnormal
    {"Log", 0x1.fffffffffffffp+1023, 0.0, 0x1.62e42fefa39efp+9},  // log DBL_MAX
    {"Log10", 0x1.0000000000000p+1, 0.0, 0x1.34413509f79ffp-2},  // log10 2
    {"Atan", 0x1.0000000000000p+0, 0.0, 0x1.921fb54442d18p-1},  // atan 1
    {"Atan", 0x1.0000000000000p+60, 0.0, 0x1.921fb54442d18p+0},  // atan 2^60
    {"Asin", 0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p-1},  // asin 1/2
    {"Asin", 0x1.fffffffffffffp-1, 0.0, 0x1.921fb50442d18p+0},  // asin just below 1
    {"Acos", 0x1.fffffffffffffp-1, 0.0, 0x1.0000000000000p-26},  // acos just below 1
    {"Acos", -0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p+1},  // acos -1/2
    {"Atan2", 0x1.0000000000000p+0, -0x1.0000000000000p+0, 0x1.2d97c7f3321d2p+1},  // atan2(1, -1)
    {"Atan2", -0x1.0000000000000p+0, -0x1.0000000000000p+0, -0x1.2d97c7f3321d2p+1},  // atan2(-1, -1)
    {"Atan2", 0x1.0000000000000p-1000, 0x1.0000000000000p+50, 0x0.0000001000000p-1022},  // subnormal y/x
    {"Pow", 0x1.0000000000000p+1, 0x1.0000000000000p-1, 0x1.6a09e667f3bcdp+0},  // 2^0.5
    {"Pow", 0x1.4000000000000p+3, -0x1.8000000000000p+1, 0x1.0624dd2f1a9fcp-10},  // 10^-3
    {"Pow", 0x1.0000000000001p+0, 0x1.0000000000000p+61, 0x1.9476504ba839ap+738},  // (1+2^-52)^(2^61)
    {"Pow", 0x1.5bf0a8b145769p+1, 0x1.62e42fefa39efp+9, 0x1.ffffffffffdd6p+1023},  // e^709.78
    {"Hypot", 0x1.8000000000000p+1000, 0x1.0000000000000p+1001, 0x1.4000000000000p+1001},  // no overflow in between
    {"Hypot", 0x0.0000000000003p-1022, 0x0.0000000000004p-1022, 0x0.0000000000005p-1022},  // subnormal 3-4-5
};

// Some rows have tiny results because the argument is a rounded constant. kPi is less than pi by
// about 0x1.1a62633145c07p-53, and that difference is the expected value of Sin(kPi). Getting it
// right takes more bits of pi in the argument reduction than one double can hold.
TEST(PortableMathTest, WithinOneUlpOfReferenceValues) {
  for (const Case& c : kReference) {
    const double got = Call(c.function, c.a, c.b);
    // A distance of 1 accepts the correctly rounded double and its two neighbours. The count is in
    // steps between doubles, so the same limit works for subnormal results and for results near
    // DBL_MAX.
    EXPECT_LE(UlpDistance(got, c.expected), 1)
        << c.function << "(" << c.a << ", " << c.b << ") = " << got << ", want " << c.expected;
  }
}

TEST(PortableMathTest, PowersOfTenAreExact) {
  double power = 1;
  // 10^k is 2^k * 5^k, and 5^22 is still below 2^53, so each product that is checked is exact and
  // power carries no rounding error. The step after k = 22 multiplies once more, but that inexact
  // value is not used.
  for (int k = 0; k <= 22; ++k, power *= 10) {  // 10^22 is the last exact double
    // Exact equality is asked for here, not one ulp: a Log10(1000) just below 3 would turn into 2
    // in a caller that truncates it to count digits.
    EXPECT_EQ(pmath::Log10(power), k);
    EXPECT_EQ(pmath::Pow(10, k), power) << k;
  }
}

// Arguments spread over many binades, from tiny to huge, and over the common ranges.
std::vector<double> SpreadArguments(double max_magnitude, int count) {
  // The fixed seed makes a run repeatable with the same standard library. The standard leaves the
  // algorithm of uniform_real_distribution open, so another library may produce other arguments
  // from this seed.
  std::mt19937_64 random(20240601);
  // The exponent is drawn uniformly, not the value, so each binade gets about the same share; a
  // uniform draw up to 1e300 would almost never give a value near 1. For 1e300 the exponents run
  // from -30 to about 996.6. max_magnitude must not be below 2^-30, because the distribution needs
  // ordered bounds.
  std::uniform_real_distribution<double> exponent(-30, std::log2(max_magnitude));
  std::vector<double> values;
  // std::exp2 returns positive values only, so callers that need negative arguments negate them.
  // Its last bits may vary between platforms, which does no harm here because the arguments are
  // only samples.
  for (int i = 0; i < count; ++i) values.push_back(std::exp2(exponent(random)));
  return values;
}

TEST(PortableMathTest, SymmetriesHoldBitForBit) {
  for (const double x : SpreadArguments(1e300, 2000)) {
    EXPECT_EQ(pmath::Sin(-x), -pmath::Sin(x)) << x;
    EXPECT_EQ(pmath::Cos(-x), pmath::Cos(x)) << x;
    EXPECT_EQ(pmath::Tan(-x), -pmath::Tan(x)) << x;
    EXPECT_EQ(pmath::Atan(-x), -pmath::Atan(x)) << x;
    EXPECT_EQ(pmath::Atan2(-x, 3.0), -pmath::Atan2(x, 3.0)) << x;
    // Changes the sign and swaps the arguments in one comparison, so it covers both symmetries of
    // Hypot.
    EXPECT_EQ(pmath::Hypot(-x, 3.0), pmath::Hypot(3.0, x)) << x;
    // Brings x into the domain of Asin: x = 1 gives 0.5. From 2^54 on, 1 + x rounds to x and t is
    // exactly 1, so the end of the domain is tested too.
    const double t = x / (1 + x);  // in (0, 1)
    EXPECT_EQ(pmath::Asin(-t), -pmath::Asin(t)) << t;
  }
}

// The sum leaves 1 when Sin and Cos reduce a large argument to different angles. It says nothing
// about the angle itself, because a wrong angle shared by both still gives 1; the reference values
// cover that.
TEST(PortableMathTest, SineAndCosineSquaresSumToOne) {
  for (const double x : SpreadArguments(1e300, 5000)) {
    const long double s = pmath::Sin(x), c = pmath::Cos(x);
    // Below 1 an ulp is at most 2^-53, so errors of one ulp in s and c change the sum by at most 2
    // * (|s| + |c|) * 2^-53, about 2.83 * 2^-53. The limit of 2 * DBL_EPSILON is 4 * 2^-53, which
    // leaves some room for rounding in the check itself where long double is no wider than double.
    EXPECT_LE(std::fabs(static_cast<double>(s * s + c * c - 1)), 2 * DBL_EPSILON) << x;
  }
}

// Only where both steps are well conditioned (log of e^x for |x| >= 1, asin of sin x
// for |x| <= 1...), so that the 1-ulp errors of the two steps add to at most 2.
TEST(PortableMathTest, InversesReturnTheirArgument) {
  // 700 keeps both Exp(x) and Exp(-x) within the normal range, at roughly 1e304 and 1e-304. Beyond
  // about 709.8 the first would overflow, and below about -708.4 the second would be subnormal and
  // lose bits that Log cannot restore.
  for (const double x : SpreadArguments(700, 2000)) {
    // Near 1 the exponential forgets most of a small x. For x = 2^-30 the rounding of e^x is about
    // 2^-53, while an ulp of x is 2^-82, so Log could be off by many millions of ulps without
    // either function being wrong.
    if (x < 1) continue;
    EXPECT_LE(UlpDistance(pmath::Log(pmath::Exp(x)), x), 1) << x;
    EXPECT_LE(UlpDistance(pmath::Log(pmath::Exp(-x)), -x), 1) << x;
    EXPECT_LE(UlpDistance(pmath::Pow(pmath::Pow(x, 2), 0.5), x), 2) << x;
  }
  // These arguments stay between 2^-30 and 1, below pi/2, so Asin and Atan give back x itself and
  // not another angle with the same sine or tangent.
  for (const double x : SpreadArguments(1.0, 2000)) {
    EXPECT_LE(UlpDistance(pmath::Asin(pmath::Sin(x)), x), 2) << x;
    EXPECT_LE(UlpDistance(pmath::Atan(pmath::Tan(x)), x), 2) << x;
  }
}

#if defined(__GLIBC__) && LDBL_MANT_DIG == 64
// Against glibc's long double functions (64-bit significands, accurate far below a
// double's ulp), over random arguments: the error in ulps of the double result.
double UlpError(double got, long double reference) {
  const double rounded = static_cast<double>(reference);
  // An overflowed or zero result has no useful ulp, so only an exact match passes. Anything else
  // counts as an infinite error, which exceeds the limit in the test.
  if (std::isinf(rounded) || rounded == 0) return got == rounded ? 0 : kInf;
  int exponent;
  std::frexp(rounded, &exponent);
  // frexp returns a fraction in [0.5, 1), so the spacing of doubles at this size is 2^(exponent -
  // 53): 1.0 has exponent 1 and an ulp of 2^-52. Subnormals are all 2^-1074 apart, hence the lower
  // bound, without which their errors would come out far too large.
  long double ulp = std::ldexp(1.0L, std::max(exponent - 53, -1074));
  // Just below a power of two the spacing of doubles is half as wide.
  if (std::fabs(rounded) == std::ldexp(1.0, exponent - 1) && exponent - 54 >= -1074 &&
      std::fabs(reference) < std::fabs(static_cast<long double>(rounded))) {
    // Example: a reference slightly below 1 rounds to 1.0, but the doubles beneath 1.0 are 2^-53
    // apart and not 2^-52. Without halving, an error on that side would be reported at half its
    // size.
    ulp /= 2;
  }
  // got is widened to long double for the subtraction, so the difference keeps the extra bits of
  // the reference. A correctly rounded result scores at most about 0.5.
  return static_cast<double>(std::fabs(got - reference) / ulp);
}

// One function and the box its random arguments are drawn from. All references take two arguments
// so that a single pointer type fits; the lambdas for unary functions ignore the second. The
// lambdas must not capture anything, or they would not convert to a plain function pointer.
struct AccuracyCase {
  const char* function;
  double lo, hi;     // arguments uniform in [lo, hi]
  double b_lo, b_hi; // second arguments, if any
  long double (*reference)(long double, long double);
};

// Several functions appear with a narrow and a wide range, because uniform draws from a wide range
// almost never land near zero. Exp runs from the subnormal results at -745 to just below overflow.
// The Pow row with bases near 1 has exponents up to 1e5, which multiply a small error of the
// logarithm by the same factor.
const AccuracyCase kAccuracy[] = {
    {"Sin", -10, 10, 0, 0, [](long double a, long double) { return sinl(a); }},
    {"Sin", -1e9, 1e9, 0, 0, [](long double a, long double) { return sinl(a); }},
    {"Sin", -1e300, 1e300, 0, 0, [](long double a, long double) { return sinl(a); }},
    {"Cos", -10, 10, 0, 0, [](long double a, long double) { return cosl(a); }},
    {"Cos", -1e9, 1e9, 0, 0, [](long double a, long double) { return cosl(a); }},
    {"Tan", -10, 10, 0, 0, [](long double a, long double) { return tanl(a); }},
    {"Tan", -1e9, 1e9, 0, 0, [](long double a, long double) { return tanl(a); }},
    {"Asin", -1, 1, 0, 0, [](long double a, long double) { return asinl(a); }},
    {"Acos", -1, 1, 0, 0, [](long double a, long double) { return acosl(a); }},
    {"Atan", -20, 20, 0, 0, [](long double a, long double) { return atanl(a); }},
    {"Atan2", -5, 5, -5, 5, [](long double a, long double b) { return atan2l(a, b); }},
    {"Exp", -745, 709, 0, 0, [](long double a, long double) { return expl(a); }},
    {"Exp", -1, 1, 0, 0, [](long double a, long double) { return expl(a); }},
    {"Log", 0, 3, 0, 0, [](long double a, long double) { return logl(a); }},
    {"Log", 0, 1e300, 0, 0, [](long double a, long double) { return logl(a); }},
    {"Log10", 0, 1e10, 0, 0, [](long double a, long double) { return log10l(a); }},
    {"Pow", 0, 10, -30, 30, [](long double a, long double b) { return powl(a, b); }},
    {"Pow", 0.999, 1.001, -1e5, 1e5, [](long double a, long double b) { return powl(a, b); }},
    {"Hypot", -1e300, 1e300, -1e300, 1e300,
     [](long double a, long double b) { return hypotl(a, b); }},
};

TEST(PortableMathTest, WithinOneUlpOfLongDoubleLibrary) {
  // One generator serves all rows in turn, so adding, removing or reordering rows changes the
  // arguments drawn for the rows after them.
  std::mt19937_64 random(77);
  for (const AccuracyCase& c : kAccuracy) {
    std::uniform_real_distribution<double> first(c.lo, c.hi), second(c.b_lo, c.b_hi);
    double worst = 0, worst_a = 0, worst_b = 0;
    for (int i = 0; i < 20000; ++i) {
      // Equal bounds for b mark a unary function. b is then 0 and no random number is used for it.
      const double a = first(random), b = c.b_hi > c.b_lo ? second(random) : 0;
      const double error = UlpError(Call(c.function, a, b), c.reference(a, b));
      // Keeps the arguments along with the largest error, so that a failure names the input to
      // reproduce it with.
      if (error > worst) worst = error, worst_a = a, worst_b = b;
    }
    // This limit is stricter than one step in UlpDistance, since the error is taken from the
    // unrounded reference. The neighbour of the correctly rounded double can be up to 1.5 ulps
    // away from the true value and would fail here.
    EXPECT_LT(worst, 1.0) << c.function << "(" << worst_a << ", " << worst_b << ")";
  }
}
#endif

// Bits of the results computed once on Linux: the Windows build must give the same.
struct BitsCase {
  const char* function;
  double a, b;
  uint64_t bits;
};

// Demands more than the one-ulp contract: a change in pmath that moves a last bit fails here even
// if the new result is just as accurate, and the row then needs new bits. The inputs are hex
// literals so that every compiler reads the same double. The result for Exp(-740), 0x55, is a
// subnormal: 85 * 2^-1074.
const BitsCase kSameBitsEverywhere[] = {
    {"Sin", 0x1.999999999999ap-4, 0.0, 0x3fb98eaecb8bcb2cu},
    {"Sin", 0x1p+0, 0.0, 0x3feaed548f090ceeu},
    {"Sin", 0x1.4p+1, 0.0, 0x3fe326af0dcfcab1u},
    {"Sin", -0x1.8p+1, 0.0, 0xbfc210386db6d55bu},
    {"Sin", 0x1.4p+3, 0.0, 0xbfe1689ef5f34f52u},
    {"Sin", 0x1.9p+6, 0.0, 0xbfe03425b78c4db8u},
    {"Sin", 0x1.81cd6c8b43958p+13, 0.0, 0xbfe687d5890974a5u},
    {"Sin", 0x1.e848p+19, 0.0, 0xbfd6664b2568d867u},
    {"Sin", 0x1.65a0bcp+31, 0.0, 0x3fef958b458cc91bu},
    {"Sin", 0x1.c6bf52634p+49, 0.0, 0x3feb76f88136cebau},
    {"Sin", 0x1.0c152382d7365p-1, 0.0, 0x3fdfffffffffffffu},
    {"Sin", 0x1.332d8e05ebee4p+1, 0.0, 0x3fe59e6f5ae6a0a8u},
    {"Cos", 0x1.999999999999ap-3, 0.0, 0x3fef5cb49577627au},
    {"Cos", 0x1.8p+0, 0.0, 0x3fb21bd54fc5f9a7u},
    {"Cos", -0x1p+2, 0.0, 0xbfe4eaa606db24c1u},
    {"Cos", 0x1.ca51eb851eb85p+5, 0.0, 0x3fe79a2b8c4bd440u},
    {"Cos", 0x1.86ap+16, 0.0, 0xbfeffac3841b3da7u},
    {"Cos", 0x1.dcd65p+30, 0.0, 0x3fd9dcef975e38b5u},
    {"Cos", 0x1.0c152382d7365p+0, 0.0, 0x3fe0000000000001u},
    {"Tan", 0x1.3333333333333p-2, 0.0, 0x3fd3cc2a44e29998u},
    {"Tan", 0x1.4cccccccccccdp+0, 0.0, 0x400cd11b1696e97eu},
    {"Tan", -0x1p+1, 0.0, 0x40017af62e0950f8u},
    {"Tan", 0x1.312dp+23, 0.0, 0xbfddaa7d34937ac4u},
    {"Tan", 0x1.921fb4d12d84ap+0, 0.0, 0x4181cbbadd13289eu},
    {"Asin", 0x1.3333333333333p-2, 0.0, 0x3fd380159e14f6ffu},
    {"Asin", -0x1.6666666666666p-1, 0.0, 0xbfe8d00e692afd95u},
    {"Asin", 0x1.ff7ced916872bp-1, 0.0, 0x3ff86ac9ad18f803u},
    {"Acos", 0x1.3333333333333p-2, 0.0, 0x3ff441f5ecbeef59u},
    {"Acos", -0x1.6666666666666p-1, 0.0, 0x4002c501446cd5f1u},
    {"Acos", 0x1.ff7ced916872bp-1, 0.0, 0x3fa6e634e566a29eu},
    {"Atan", 0x1.999999999999ap-3, 0.0, 0x3fc94441f8f7260cu},
    {"Atan", -0x1.8p+1, 0.0, 0xbff3fc176b7a8560u},
    {"Atan", 0x1.86ap+16, 0.0, 0x3ff921f0d7e968a8u},
    {"Atan2", 0x1p+0, 0x1p+1, 0x3fddac670561bb4fu},
    {"Atan2", -0x1.8p+1, 0x1p-1, 0xbff67d8863bc99bdu},
    {"Atan2", 0x1p-1, -0x1.cp+2, 0x40088ff1ae5a77dcu},
    {"Atan2", -0x1p+1, -0x1.4p+1, 0xc003bc1cc0033274u},
    {"Atan2", 0x1.4f8b588e368f1p-17, 0x1p+0, 0x3ee4f8b588e06854u},
    {"Exp", -0x1p-1, 0.0, 0x3fe368b2fc6f960au},
    {"Exp", 0x1.b333333333333p+0, 0.0, 0x4015e552770df8a7u},
    {"Exp", 0x1.44ccccccccccdp+4, 0.0, 0x41c3848660139d52u},
    {"Exp", -0x1.2c1999999999ap+8, 0.0, 0x24e08846d46b03bau},
    {"Exp", 0x1.5ep+9, 0.0, 0x7f0d945df4f8ec8eu},
    {"Exp", -0x1.72p+9, 0.0, 0x0000000000000055u},
    {"Log", 0x1.3333333333333p-2, 0.0, 0xbff34378fcbda721u},
    {"Log", 0x1.b333333333333p+0, 0.0, 0x3fe0fae81914a991u},
    {"Log", 0x1.34ap+10, 0.0, 0x401c79436f818745u},
    {"Log", 0x1.56e1fc2f8f359p-997, 0.0, 0xc085963447f87fb5u},
    {"Log10", 0x1.89374bc6a7efap-9, 0.0, 0xc0042edb0d360540u},
    {"Log10", 0x1.ep+2, 0.0, 0x3fec00807a887100u},
    {"Log10", 0x1.b6e83b85f253bp+333, 0.0, 0x40591e8927964fd6u},
    {"Pow", 0x1.4p+1, 0x1.a666666666666p+1, 0x403491876092afc1u},
    {"Pow", 0x1.6666666666666p-1, -0x1.8333333333333p+3, 0x4052b7beb2247afbu},
    {"Pow", 0x1.4p+3, 0x1.3333333333333p-2, 0x3fffec982d5bb8afu},
    {"Pow", -0x1.8p+0, 0x1.8p+1, 0xc00b000000000000u},
    {"Pow", 0x1.00068db8bac71p+0, 0x1.86ap+16, 0x40d57fdd2fe62a3du},
    {"Hypot", 0x1.199999999999ap+0, 0x1.2666666666666p+1, 0x400465655f122ff6u},
    {"Hypot", 0x1.4e718d7d7625ap+664, 0x1.9155103027606p+662, 0x6975d2b5969a98dau},
    {"Hypot", -0x1.3333333333333p-2, 0x1.999999999999ap-2, 0x3fe0000000000000u},
};

// Differences between targets usually come from fused multiply-add, wider intermediate results or
// another math library. Each of them can alter a last bit that the tests with a tolerance would
// let pass.
TEST(PortableMathTest, SameBitsOnEveryTarget) {
  for (const BitsCase& c : kSameBitsEverywhere) {
    EXPECT_EQ(std::bit_cast<uint64_t>(Call(c.function, c.a, c.b)), c.bits)
        << c.function << "(" << c.a << ", " << c.b << ")";
  }
}

}  // namespace
