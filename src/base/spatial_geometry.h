#pragma once
// 3-D records: points, 3 x 3 matrices and the coordinate system that maps source-image
// (global) coordinates to leveled (local) ones. Hosts of the vrk_ interface pass them
// by value, so the fields and the order of the virtual operations of TdCS3D are
// binary interface (pinned below).

#include <cstddef>

#include "base/layout_pins.h"

class TdPoint3D {
 public:
  TdPoint3D() = default;
  TdPoint3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
  TdPoint3D(const TdPoint3D&) = default;
  TdPoint3D& operator=(const TdPoint3D&) = default;
  virtual ~TdPoint3D() = default;

  TdPoint3D operator+(const TdPoint3D& other) const { return TdPoint3D(x + other.x, y + other.y, z + other.z); }
  TdPoint3D operator-(const TdPoint3D& other) const { return TdPoint3D(x - other.x, y - other.y, z - other.z); }
  bool operator==(const TdPoint3D& other) const { return x == other.x && y == other.y && z == other.z; }

  double x = 0;
  double y = 0;
  double z = 0;
};

// Row by row: m[row][column].
class T3DMatrix {
 public:
  T3DMatrix() = default;  // all 0
  T3DMatrix(const T3DMatrix&) = default;
  T3DMatrix& operator=(const T3DMatrix&) = default;
  virtual ~T3DMatrix() = default;

  static T3DMatrix Identity();
  // True when the diagonal is exactly 1 and every other entry exactly 0.
  bool IsIdentity() const;
  // The inverse by the adjugate; false, with out left unchanged, when the
  // determinant is below 1e-200 in magnitude (or out is null).
  bool Invert(T3DMatrix* out) const;
  TdPoint3D operator*(const TdPoint3D& p) const;

  double m[3][3] = {};
};

// Rot maps a global vector to local coordinates, Inv back (usable while InvValid).
// ByAngles tells whether Rot was built from Angles (degrees) or set as a matrix.
class TdCS3D {
 public:
  TdCS3D();
  // Origin, then the rotation of the angles (degrees); the leveling coordinate
  // system passes the tilt angles it holds.
  TdCS3D(const TdPoint3D& origin, const TdPoint3D& angles);
  TdCS3D(const TdCS3D&) = default;
  TdCS3D& operator=(const TdCS3D&) = default;

  // Virtual operations in their interface order.
  // True when Rot is exactly the identity and all Angles are 0; Origin is ignored.
  virtual bool IsIdentity() const;
  virtual ~TdCS3D();
  virtual void Reset();
  virtual void SetOrigin(double x, double y, double z);
  virtual void SetOrigin(const TdPoint3D& p);
  virtual void SetAngles(double a, double b, double c);
  virtual void SetAngles(const TdPoint3D& angles);
  // A singular matrix leaves Inv as it was, with InvValid false.
  virtual void SetMatrix(const T3DMatrix& matrix);

  TdPoint3D ToLocal(const TdPoint3D& p) const { return Rot * (p - Origin); }
  TdPoint3D ToGlobal(const TdPoint3D& p) const { return Inv * p + Origin; }

  TdPoint3D Origin;
  TdPoint3D Angles;
  T3DMatrix Rot;
  T3DMatrix Inv;
  bool InvValid = false;
  bool ByAngles = false;
};

// Layout of the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(sizeof(TdPoint3D) == 32 && offsetof(TdPoint3D, x) == 8 && offsetof(TdPoint3D, y) == 16 &&
              offsetof(TdPoint3D, z) == 24);
static_assert(sizeof(T3DMatrix) == 80 && offsetof(T3DMatrix, m) == 8);
static_assert(offsetof(TdCS3D, Origin) == 8 && offsetof(TdCS3D, Angles) == 40 && offsetof(TdCS3D, Rot) == 72 &&
              offsetof(TdCS3D, Inv) == 152 && offsetof(TdCS3D, InvValid) == 232 &&
              offsetof(TdCS3D, ByAngles) == 233 && sizeof(TdCS3D) == 240);
SARVELS_LAYOUT_PINS_END
