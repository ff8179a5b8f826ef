#include <cmath>

#include "ovel/ovel.h"

bool Ovel_InverseMatrix(const double* a, double* inverse, int32_t order) {
  if (a == nullptr || inverse == nullptr || order != 3) return false;
  // Cofactors of the rows; the determinant is the first row times its cofactors.
  const double c00 = a[4] * a[8] - a[5] * a[7];
  const double c01 = a[5] * a[6] - a[3] * a[8];
  const double c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  if (!std::isfinite(det) || std::fabs(det) < 1e-200) return false;
  const double result[9] = {
      c00 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
      c01 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
      c02 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det,
  };
  for (const double value : result) {
    if (!std::isfinite(value)) return false;
  }
  for (int i = 0; i < 9; ++i) inverse[i] = result[i];
  return true;
}
