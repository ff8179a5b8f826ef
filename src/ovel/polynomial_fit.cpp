/*
 * Fits a least-squares polynomial to a line of values and overwrites the line with it. One pass
 * over the values sums up the normal equations, elimination turns their right side into the
 * coefficients, and a second pass evaluates these at each index. The values change only after the
 * solve has succeeded.
 */
#include <cmath>
#include <utility>

#include "ovel/float_narrowing.h"
#include "ovel/ovel.h"

namespace {

constexpr int kMaxTerms = 4;  // degree 3

// Solves the n x n system a x = b (row by row) by elimination with partial
// pivoting; false when it is singular.
bool SolveInPlace(double a[kMaxTerms][kMaxTerms], double b[kMaxTerms], int n) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row) {
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    // Negated so that a NaN pivot fails as well as a zero one.
    if (!(std::fabs(a[pivot][col]) > 0)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int row = col + 1; row < n; ++row) {
      const double factor = a[row][col] / a[col][col];
      for (int k = col; k < n; ++k) a[row][k] -= factor * a[col][k];
      b[row] -= factor * b[col];
    }
  }
  // Back substitution: b[k] for k > row already holds the solution.
  for (int row = n - 1; row >= 0; --row) {
    for (int k = row + 1; k < n; ++k) b[row] -= a[row][k] * b[k];
    b[row] /= a[row][row];
  }
  return true;
}

// Horner's scheme: coefficients 1, 2, 3 at t = 2 give 3, then 2 + 2 * 3 = 8, then 1 + 2 * 8 = 17.
double Evaluate(const double* coefficients, int terms, double t) {
  double sum = coefficients[terms - 1];
  for (int k = terms - 2; k >= 0; --k) sum = coefficients[k] + t * sum;
  return sum;
}

}  // namespace

bool Ovel_Polynom2D(float* values, double* work, uint16_t n, uint16_t degree, uint8_t mode) {
  // Refusing n <= degree also keeps halfWidth at 1 or more, so the divisions by it are defined.
  if (values == nullptr || mode != 0 || (degree != 2 && degree != 3) || n <= degree) return false;
  const int terms = degree + 1;
  // The index is mapped onto t in [-1, 1], which keeps the normal equations well
  // conditioned for any length.
  const double center = (n - 1) / 2.0, halfWidth = (n - 1) / 2.0;
  double normal[kMaxTerms][kMaxTerms] = {};
  double right[kMaxTerms] = {};
  for (int i = 0; i < n; ++i) {
    const double t = (i - center) / halfWidth;
    // r + c reaches 2 * terms - 2, so a cubic needs the powers up to t^6.
    double power[2 * kMaxTerms - 1];
    power[0] = 1;
    for (int k = 1; k < 2 * terms - 1; ++k) power[k] = power[k - 1] * t;
    for (int r = 0; r < terms; ++r) {
      for (int c = 0; c < terms; ++c) normal[r][c] += power[r + c];
      right[r] += power[r] * values[i];
    }
  }
  if (!SolveInPlace(normal, right, terms)) return false;
  for (int i = 0; i < n; ++i) {
    values[i] = NarrowToFloat(Evaluate(right, terms, (i - center) / halfWidth));
  }
  if (work != nullptr) {
    for (int k = 0; k < 8; ++k) work[k] = k < terms ? right[k] : 0;
    work[4] = center;
    work[5] = halfWidth;
  }
  return true;
}
