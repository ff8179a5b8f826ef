#include "imaging/slope_tables.h"

#include <bit>
#include <cmath>

#include "base/rounding.h"

namespace {

// Digits differ by at most 65535: a reach of 65536 covers every difference.
constexpr int32_t kAllDifferences = 65536;
// The largest magnitude cache (4 Mi cells, 8 MB), filled with kUnknown per call.
constexpr int64_t kMaxCacheCells = int64_t{1} << 22;

bool OutOfRange(double value) { return value > 32767.0 || value < -32768.0; }

// The reach of a slope whose result for a difference of one digit is unitSlope:
// the estimate of the first difference beyond 32768 thousandths, confirmed by
// outOfRangeAt(reach); else every difference is tabled (a zero or undefined unit
// slope, or rounding that would let the estimate fall short).
template <class OutOfRangeAt>
int32_t ReachOf(double unitSlope, OutOfRangeAt outOfRangeAt) {
  const double estimate = 32769.0 / std::fabs(unitSlope) + 2;
  if (!(estimate < kAllDifferences)) return kAllDifferences;
  const int32_t reach = FloorToInt(estimate);
  return outOfRangeAt(reach) ? reach : kAllDifferences;
}

// gx^2 for the differences 0 ... reach - 1 of one axis of the magnitude. With the
// other axis' square (>= 0) added, a difference at the reach or beyond is still out
// of range.
std::vector<double> SquaredGradients(double scaleZ, double scale) {
  auto square = [&](int32_t a) {
    const double g = AxisGradient(a, scaleZ, scale);
    return g * g;
  };
  auto slope = [&](int32_t a) { return std::sqrt(square(a)) / kSlopeUnit; };
  const int32_t reach = ReachOf(slope(1), [&](int32_t a) { return OutOfRange(slope(a)); });
  std::vector<double> squares(static_cast<size_t>(reach));
  for (int32_t a = 0; a < reach; ++a) squares[static_cast<size_t>(a)] = square(a);
  return squares;
}

}  // namespace

double AxisGradient(int32_t dz, double scaleZ, double scale) { return dz * scaleZ / (2 * scale); }

bool SlopeDigit(double value, int16_t* digit) {
  if (!(value >= -32768.0 && value <= 32767.0)) return false;
  *digit = static_cast<int16_t>(TruncToInt(value));
  return true;
}

TSignedSlopeTable::TSignedSlopeTable(double scaleZ, double scale, int16_t invalidDigit) {
  auto slope = [&](int32_t dz) { return AxisGradient(dz, scaleZ, scale) / kSlopeUnit; };
  reach_ = ReachOf(slope(1), [&](int32_t a) { return OutOfRange(slope(a)) && OutOfRange(slope(-a)); });
  const size_t entries = 2 * static_cast<size_t>(reach_) + 1;
  digits_.assign(entries, invalidDigit);
  valid_.assign(entries, 0);
  for (int32_t dz = 1 - reach_; dz < reach_; ++dz) {
    const size_t i = static_cast<size_t>(Index(dz, reach_));
    valid_[i] = SlopeDigit(slope(dz), &digits_[i]);
    if (!valid_[i]) digits_[i] = invalidDigit;
    invalidDigitCanBeValid_ |= valid_[i] && digits_[i] == invalidDigit;
  }
  CheckLinear();
}

void TSignedSlopeTable::CheckLinear() {
  int32_t lowest = reach_, highest = -reach_;
  for (int32_t dz = 1 - reach_; dz < reach_; ++dz) {
    if (!valid_[static_cast<size_t>(Index(dz, reach_))]) continue;
    lowest = dz < lowest ? dz : lowest;
    highest = dz > highest ? dz : highest;
  }
  if (lowest > 0 || highest < 1) return;  // dz 0 and 1 are needed to find the factor
  const int32_t factor = digits_[static_cast<size_t>(Index(1, reach_))];
  for (int32_t dz = 1 - reach_; dz < reach_; ++dz) {
    const size_t i = static_cast<size_t>(Index(dz, reach_));
    const bool inside = lowest <= dz && dz <= highest;
    if (valid_[i] != inside || (inside && digits_[i] != factor * dz)) return;
  }
  linear_ = true;
  factor_ = factor;
  lowestValid_ = lowest;
  highestValid_ = highest;
}

TSlopeMagnitudeTable::TSlopeMagnitudeTable(double scaleZ, double scaleX, double scaleY)
    : squaresX_(SquaredGradients(scaleZ, scaleX)),
      squaresY_(SquaredGradients(scaleZ, scaleY)),
      reachX_(static_cast<int32_t>(squaresX_.size())),
      reachY_(static_cast<int32_t>(squaresY_.size())) {
  cellShift_ = std::bit_width(static_cast<uint32_t>(reachY_ - 1));
  const int64_t cells = static_cast<int64_t>(reachX_) << cellShift_;
  if (cells < kMaxCacheCells) cache_.assign(static_cast<size_t>(cells) + 1, kUnknown);
  if (Cached()) cache_.back() = kInvalid;
}

int16_t TSlopeMagnitudeTable::Evaluate(int32_t ax, int32_t ay) const {
  int16_t digit;
  const double sum = squaresX_[static_cast<size_t>(ax)] + squaresY_[static_cast<size_t>(ay)];
  return SlopeDigit(std::sqrt(sum) / kSlopeUnit, &digit) ? digit : kInvalid;
}
