#include "base/rounding.h"

#include <cmath>
#include <limits>

#include "base/numeric_helpers.h"
#include "base/portable_math.h"

namespace {

// An integral double (or NaN) to int32, saturating.
int32_t SaturateToInt(double integral) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(integral) || integral <= kMin) return std::numeric_limits<int32_t>::min();
  if (integral >= kMax) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(integral);
}

double RoundHalfAway(double value) { return value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5); }

// The exponent e with 10^e <= |value| < 10^(e+1). log10 alone may land one off at
// exact powers of ten, depending on the run-time library; the check makes it exact.
int32_t DecimalExponent(double magnitude) {
  auto exponent = static_cast<int32_t>(std::floor(pmath::Log10(magnitude)));
  if (IntPower(10, exponent) > magnitude) --exponent;
  else if (IntPower(10, exponent + 1) <= magnitude) ++exponent;
  return exponent;
}

}  // namespace

int32_t RoundToInt(double value) { return SaturateToInt(RoundHalfAway(value)); }
int32_t TruncToInt(double value) { return SaturateToInt(std::trunc(value)); }
int32_t FloorToInt(double value) { return SaturateToInt(std::floor(value)); }

double RoundToStep(double value, double step) {
  if (step <= 0) return value;
  return RoundHalfAway(value / step) * step;
}

double RoundDigits(double value, int32_t digits) {
  if (value == 0) return 0;
  if (digits >= 0) {
    const double factor = IntPower(10, digits < 14 ? digits : 14);
    return RoundHalfAway(value * factor) / factor;
  }
  if (!std::isfinite(value)) return value;
  if (digits < -400) digits = -400;  // no double has that many digits; keeps -digits in range
  const double magnitude = std::fabs(value);
  const double factor = IntPower(10, -DecimalExponent(magnitude) - digits - 1);
  const double rounded = std::floor(magnitude * factor + 0.5) / factor;
  if (!std::isfinite(factor) || !std::isfinite(rounded)) return value;  // beyond the double range
  return std::copysign(rounded, value);
}

int16_t RoundToShort(double value, bool* saturated) {
  constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int16_t>::min();
  // RoundToInt already saturates at the wider int32 bounds and maps NaN below kMin.
  const int32_t rounded = RoundToInt(value);
  const int32_t limited = rounded > kMax ? kMax : rounded < kMin ? kMin : rounded;
  if (saturated) *saturated = std::isnan(value) || limited != rounded;
  return static_cast<int16_t>(limited);
}
