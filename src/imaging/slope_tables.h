#pragma once
// Exact slope digits looked up by digit difference.
//
// A slope digit depends on nothing but the differences of two digits (one for the
// signed slopes, one per axis for the magnitude), which lie in -65535 ... 65535, so
// each call evaluates the floating-point formula once per difference (or pair of
// differences) that occurs rather than once per pixel, with the same operations in
// the same order: the digits are those of the formula, bit for bit. Every step of
// the formula (product, quotient, square, sum, root) is a correctly rounded monotone
// operation, so the size of a result never shrinks as the size of a difference
// grows; from the first difference whose result is out of range (the "reach") on
// every result is, and the tables stop there.

#include <cstddef>
#include <cstdint>
#include <vector>

// Slope digits are thousandths: a slope value is divided by this unit.
inline constexpr double kSlopeUnit = 0.001;

// The height change per unit length of a central difference: dz * scaleZ / (2 * scale).
double AxisGradient(int32_t dz, double scaleZ, double scale);

// A slope value as a digit: true and the value truncated toward zero when it lies
// in -32768 ... 32767; false outside and for NaN (a zero scale).
bool SlopeDigit(double value, int16_t* digit);

// The signed slope of an axis, AxisGradient(dz) / kSlopeUnit, for every difference,
// stored at Index(dz); index 0 holds an invalid entry.
class TSignedSlopeTable {
 public:
  TSignedSlopeTable(double scaleZ, double scale, int16_t invalidDigit);

  int32_t Reach() const { return reach_; }
  // dz limited to -reach ... reach, shifted to 0 ... 2 reach.
  static int32_t Index(int32_t dz, int32_t reach) { return (dz < -reach ? -reach : dz > reach ? reach : dz) + reach; }

  const int16_t* Digits() const { return digits_.data(); }
  uint8_t Valid(int32_t index) const { return valid_[static_cast<size_t>(index)]; }
  // Whether a valid result carries the invalid digit (a slope of exactly -32.768):
  // only then does validity need more than a comparison with the invalid digit.
  bool InvalidDigitCanBeValid() const { return invalidDigitCanBeValid_; }

  // Whether every entry is a whole multiple of its difference: the digit of dz is
  // Factor() x dz for LowestValid() <= dz <= HighestValid() and invalid for every
  // other dz. Checked entry by entry; it holds for the usual scales (digits of 1 um
  // over pixels of 2 um give 250 dz).
  bool Linear() const { return linear_; }
  int32_t Factor() const { return factor_; }
  int32_t LowestValid() const { return lowestValid_; }
  int32_t HighestValid() const { return highestValid_; }

 private:
  void CheckLinear();

  int32_t reach_;
  std::vector<int16_t> digits_;  // 2 reach + 1 entries; both ends invalid
  std::vector<uint8_t> valid_;
  bool invalidDigitCanBeValid_ = false;
  bool linear_ = false;
  int32_t factor_ = 0;
  int32_t lowestValid_ = 0;
  int32_t highestValid_ = -1;
};

// The slope magnitude, sqrt(gx^2 + gy^2) / kSlopeUnit, for every pair of
// differences; kInvalid (-1, the invalid marker) stands for an out-of-range result.
// The squared gradients are tabled per axis, and the digits of the pairs met so far
// in a cache indexed by Cell(|dx|, |dy|), since the pixels of a surface share few
// distinct pairs. Scales whose reach makes the cache too large go without it.
class TSlopeMagnitudeTable {
 public:
  static constexpr int16_t kInvalid = -1;

  TSlopeMagnitudeTable(double scaleZ, double scaleX, double scaleY);

  bool Cached() const { return !cache_.empty(); }
  // With the cache: the cell of a pair of absolute differences, or InvalidCell()
  // when either lies beyond the reach of its axis.
  int32_t ReachX() const { return reachX_; }
  int32_t ReachY() const { return reachY_; }
  int32_t CellShift() const { return cellShift_; }
  int32_t InvalidCell() const { return static_cast<int32_t>(cache_.size()) - 1; }

  int16_t OfCell(int32_t cell) {
    int16_t& digit = cache_[static_cast<size_t>(cell)];
    if (digit == kUnknown) digit = Evaluate(cell >> cellShift_, cell & ((1 << cellShift_) - 1));
    return digit;
  }
  // Without the cache: the digit of a pair of differences.
  int16_t Of(int32_t dx, int32_t dy) const {
    const int32_t ax = dx < 0 ? -dx : dx;
    const int32_t ay = dy < 0 ? -dy : dy;
    return ax < reachX_ && ay < reachY_ ? Evaluate(ax, ay) : kInvalid;
  }

 private:
  static constexpr int16_t kUnknown = -2;

  int16_t Evaluate(int32_t ax, int32_t ay) const;

  std::vector<double> squaresX_;  // gx^2 for |dx| below the reach of X
  std::vector<double> squaresY_;
  int32_t reachX_;
  int32_t reachY_;
  int32_t cellShift_ = 0;       // Cell = ax << shift | ay
  std::vector<int16_t> cache_;  // the cells, then one invalid cell; empty without cache
};
