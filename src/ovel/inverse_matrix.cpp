#include <cmath>

#include "ovel/ovel.h"
#include "ovel/power_of_two.h"

namespace {

// A matrix counts as singular when its determinant is below this share of the
// product of its row lengths. That product bounds the determinant (Hadamard's
// inequality; a matrix of orthogonal rows reaches it), and the rounding of an exactly
// singular matrix, its entries sums of many products, leaves a determinant below
// 1e-14 of it; a matrix this close to singular has no inverse worth its digits.
constexpr double kSingularShare = 1e-12;

constexpr int kOrder = 3;

}  // namespace

bool Ovel_InverseMatrix(const double* a, double* inverse, int32_t order) {
  if (a == nullptr || inverse == nullptr || order != kOrder) return false;
  // Each row scaled by the power of two that brings its largest magnitude into
  // [1, 2). Scaling by powers of two is exact, so the inverse gets the bits it has
  // without scaling, but neither the determinant nor the test below depends on the
  // size of the entries: 1e-67 x I is as regular as I.
  double b[9];
  int exponent[kOrder];
  double rowLengths = 1;
  for (int r = 0; r < kOrder; ++r) {
    double largest = 0;
    for (int c = 0; c < kOrder; ++c) {
      const double v = a[kOrder * r + c];
      if (!std::isfinite(v)) return false;
      largest = std::fmax(largest, std::fabs(v));
    }
    if (largest == 0) return false;  // a zero row
    exponent[r] = std::ilogb(largest);
    double squares = 0;
    for (int c = 0; c < kOrder; ++c) {
      b[kOrder * r + c] = ScaleByPowerOfTwo(a[kOrder * r + c], -exponent[r]);
      squares += b[kOrder * r + c] * b[kOrder * r + c];
    }
    rowLengths *= std::sqrt(squares);
  }
  // Cofactors of the rows; the determinant is the first row times its cofactors.
  const double c00 = b[4] * b[8] - b[5] * b[7];
  const double c01 = b[5] * b[6] - b[3] * b[8];
  const double c02 = b[3] * b[7] - b[4] * b[6];
  const double det = b[0] * c00 + b[1] * c01 + b[2] * c02;
  if (!(std::fabs(det) > kSingularShare * rowLengths)) return false;
  // The inverse of the scaled matrix, its column j scaled back by row j's factor.
  const double scaled[9] = {
      c00 / det, (b[2] * b[7] - b[1] * b[8]) / det, (b[1] * b[5] - b[2] * b[4]) / det,
      c01 / det, (b[0] * b[8] - b[2] * b[6]) / det, (b[2] * b[3] - b[0] * b[5]) / det,
      c02 / det, (b[1] * b[6] - b[0] * b[7]) / det, (b[0] * b[4] - b[1] * b[3]) / det,
  };
  double result[9];
  for (int i = 0; i < 9; ++i) {
    result[i] = ScaleByPowerOfTwo(scaled[i], -exponent[i % kOrder]);
    if (!std::isfinite(result[i])) return false;
  }
  for (int i = 0; i < 9; ++i) inverse[i] = result[i];
  return true;
}
