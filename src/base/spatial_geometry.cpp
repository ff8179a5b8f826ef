/*
 * Inverts 3 x 3 matrices and keeps a coordinate system's rotation, inverse and angles in step.
 * Reset, SetAngles and SetMatrix each replace Rot, then recompute Inv through Invert and note the
 * outcome in InvValid. ToGlobal doesn't test that flag, so callers must. Writing Rot directly
 * would leave Inv stale.
 */
#include "base/spatial_geometry.h"

#include <cmath>

#include "base/portable_math.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
// Determinants below this magnitude count as singular.
constexpr double kSingularDet = 1e-200;

}  // namespace

T3DMatrix T3DMatrix::Identity() {
  T3DMatrix identity;
  for (int i = 0; i < 3; ++i) identity.m[i][i] = 1;
  return identity;
}

bool T3DMatrix::IsIdentity() const {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The comparison is exact, without tolerance; an entry of -0.0, as negating a zero sine
      // gives, still equals 0.
      if (m[row][col] != (row == col ? 1.0 : 0.0)) return false;
    }
  }
  return true;
}

// The adjugate over the determinant; the terms keep this order so that every build
// rounds them alike.
bool T3DMatrix::Invert(T3DMatrix* out) const {
  if (out == nullptr) return false;
  // These three cofactors serve twice: they expand the determinant along the first column and form
  // the first row of the inverse. For the diagonal 2, 4, 5, c00 is 20 and det is 40, so the first
  // entry becomes 0.5.
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  const double c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  const double det = m[0][0] * c00 + m[1][0] * c10 + m[2][0] * c20;
  if (std::fabs(det) < kSingularDet) return false;
  const double r = 1 / det;
  // Built in a local matrix, so out may point to this matrix itself.
  T3DMatrix inverse;
  inverse.m[0][0] = c00 * r;
  inverse.m[0][1] = c10 * r;
  inverse.m[0][2] = c20 * r;
  inverse.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r;
  inverse.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
  inverse.m[1][2] = (m[0][2] * m[1][0] - m[1][2] * m[0][0]) * r;
  inverse.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
  inverse.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
  inverse.m[2][2] = (m[1][1] * m[0][0] - m[0][1] * m[1][0]) * r;
  *out = inverse;
  return true;
}

TdPoint3D T3DMatrix::operator*(const TdPoint3D& p) const {
  return TdPoint3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,  //
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,  //
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
}

TdCS3D::TdCS3D() { TdCS3D::Reset(); }

// Reset comes first because it would clear the origin and angles. The qualified calls run this
// class's versions, as any virtual call in a constructor would.
TdCS3D::TdCS3D(const TdPoint3D& origin, const TdPoint3D& angles) {
  TdCS3D::Reset();
  Origin = origin;
  TdCS3D::SetAngles(angles);
}

TdCS3D::~TdCS3D() = default;

// SetMatrix zeroes the angles, so after it Rot alone decides.
bool TdCS3D::IsIdentity() const { return Rot.IsIdentity() && Angles == TdPoint3D(); }

void TdCS3D::Reset() {
  Rot = Inv = T3DMatrix::Identity();
  Origin = Angles = TdPoint3D();
  InvValid = Rot.Invert(&Inv);
  ByAngles = true;
}

void TdCS3D::SetOrigin(double x, double y, double z) { Origin = TdPoint3D(x, y, z); }

void TdCS3D::SetOrigin(const TdPoint3D& p) { Origin = p; }

void TdCS3D::SetAngles(double a, double b, double c) { SetAngles(TdPoint3D(a, b, c)); }

// The rotation is written entry by entry, not as a product of three rotations.
void TdCS3D::SetAngles(const TdPoint3D& angles) {
  Angles = angles;
  ByAngles = true;
  const double a = angles.x * kDegToRad, b = angles.y * kDegToRad, c = angles.z * kDegToRad;
  const double sa = pmath::Sin(a), ca = pmath::Cos(a);
  const double sb = pmath::Sin(b), cb = pmath::Cos(b);
  const double sc = pmath::Sin(c), cc = pmath::Cos(c);
  // With only c = 90 the vector (1, 0, 0) maps to (0, -1, 0), apart from rounding. When several
  // angles are set the rows needn't have unit length, so the transpose can't stand in for the
  // inverse.
  const double rows[3][3] = {{cb * cc, sc, -sb}, {-sc, ca * cc, sa}, {sb, -sa, ca * cb}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) Rot.m[row][col] = rows[row][col];
  }
  InvValid = Rot.Invert(&Inv);
}

void TdCS3D::SetMatrix(const T3DMatrix& matrix) {
  Rot = matrix;
  ByAngles = false;
  // No angles are derived from the matrix; the old ones are cleared because they no longer
  // describe Rot.
  Angles = TdPoint3D();
  InvValid = Rot.Invert(&Inv);
}
