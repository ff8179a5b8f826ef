#include "base/rounding.h"

#include <cmath>
#include <limits>

#include "base/numeric_helpers.h"
#include "base/portable_math.h"

namespace {

using rounding_detail::RoundHalfAway;

// The exponent e with 10^e <= |value| < 10^(e+1). log10 alone may land one off at
// exact powers of ten, depending on the run-time library; the check makes it exact.
int32_t DecimalExponent(double magnitude) {
  int32_t exponent = FloorToInt(pmath::Log10(magnitude));
  if (IntPower(10, exponent) > magnitude) --exponent;
  else if (IntPower(10, exponent + 1) <= magnitude) ++exponent;
  return exponent;
}

}  // namespace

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
