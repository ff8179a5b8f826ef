#pragma once
// The working values of one run of the form deviation (step 35), shared by its
// phases: the settings read at its start, the abscissae of the samples, and one
// record per cut line that holds exactly what the step's per-cut-line lines hold.
// The phases are functions of these plain values; the step stores each record into
// its lines after every phase, so a failure leaves what was computed before it.
//
// Conventions of all phases: n cut lines of L samples with spacing dx, sample j0 at
// x = 0 of the fine-centred line. Turning by s maps (x, z) to
// (x cos s + z sin s, z cos s - x sin s); turning back is the inverse. Angles are in
// radians except the opening angle, which is in degrees. A line's angle is atan2 of
// its direction.

#include <cstdint>
#include <limits>
#include <vector>

#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "base/rounding.h"
#include "base/statistics.h"

// The none marker: the lowest double. The reference contour holds it where it does
// not reach.
inline constexpr double kNoneMarker = -std::numeric_limits<double>::max();

// The sample grid of the cut lines.
struct TFDvGrid {
  int32_t Samples = 0;  // L
  double Step = 0;      // dx
  int32_t ZeroId = 0;   // j0
  // X[0] = -j0 dx and X[i] = X[i - 1] + dx, built by repeated addition.
  std::vector<double> X;

  // X[i] of an index that comes from the data: -101 outside 0 .. L - 1.
  double XAt(int64_t i) const;
  // The sample j0 + round(x / dx), saturated to the int range; the second form takes
  // the quotient x / dx.
  int32_t IndexOf(double x) const { return IndexOfQuotient(x / Step); }
  int32_t IndexOfQuotient(double q) const { return SaturateToInt32(int64_t{ZeroId} + RoundToInt(q)); }
};

// Builds X; -2 when it cannot be allocated (a negative L included).
void BuildAbscissae(TFDvGrid& grid);

// Turning by an angle s and back, with cos s and sin s taken once.
struct TFDvTurn {
  explicit TFDvTurn(double s) : Cos(pmath::Cos(s)), Sin(pmath::Sin(s)) {}
  // (x cos s + z sin s, z cos s - x sin s)
  TdPoint2D Turn(double x, double z) const { return TdPoint2D(x * Cos + z * Sin, z * Cos - x * Sin); }
  // (x cos s - z sin s, z cos s + x sin s)
  TdPoint2D Back(double x, double z) const { return TdPoint2D(x * Cos - z * Sin, z * Cos + x * Sin); }
  TdPoint2D Back(const TdPoint2D& p) const { return Back(p.x, p.y); }

  double Cos, Sin;
};

// The distance of (x, z) from a line taken as infinite: the cross product with its
// unit direction.
inline double DistanceToLine(const TdLine2D& line, double x, double z) {
  const double d = (x - line.x) * line.DirY - (z - line.y) * line.DirX;
  return d < 0 ? -d : d;
}

// The flank areas relative to the apex, in samples: the lower area runs from
// LoFirst to LoLast, the upper from HiFirst to HiLast.
struct TFDvAreaOffsets {
  int32_t LoFirst = 0, LoLast = 0;  // a, b
  int32_t HiFirst = 0, HiLast = 0;  // a', b'
};

enum class TFDvShapeKind { None, Circle, Ellipse };

// The nominal shape: the circle when its option is set, else the ellipse when its
// option is set, else none.
struct TFDvShape {
  TFDvShapeKind Kind = TFDvShapeKind::None;
  double Radius = 0;  // FDv_NomRad
  double A = 0;       // FDv_NomSemiAxis_A, along x
  double B = 0;       // FDv_NomSemiAxis_B, along z
};

struct TFDvSettings {
  int32_t LineCount = 0;  // n
  TFDvGrid Grid;
  TFDvAreaOffsets Areas;
  TFDvShape Shape;
  int32_t Exclude = 0;  // E, the rating-exclude count of the step
};

// A flank area: its first and last sample and its end toward the apex, which
// limits the flank statistics (-1 until the nominal shape is placed).
struct TFDvArea {
  int32_t First = -1;
  int32_t Last = -1;
  int32_t Dev = -1;
};

// One cut line's values. The comments name the lines that store them.
struct TFDvCut {
  // The measured cut line: its L heights (Cut_Lines) and valid range.
  const double* Heights = nullptr;
  int32_t First = 0;  // Cut_FirstValid
  int32_t Last = 0;   // Cut_LastValid
  // FD_RefZ: the leveled profile during phases 2 to 5, the reference contour after
  // phase 6; FD_DeltaZ: the signed deviations. L samples each, owned by the lines.
  double* RefZ = nullptr;
  double* DeltaZ = nullptr;

  double Slope = 0;    // FD_ProfileSlope, total leveling angle s
  int32_t ZeroId = -1;  // FD_ZeroID, the apex
  double Angle = 0;    // FD_Angle, opening angle in degrees
  TdLine2D Lo, Hi;     // FD_LoReg, FD_HiReg
  TdPoint2D Top;       // FD_TopPt
  TFDvArea LoArea;     // FD_LoAreaLoID, FD_LoAreaHiID, LoAreaHiDevID
  TFDvArea HiArea;     // FD_HiAreaLoID, FD_HiAreaHiID, FD_HiAreaLoDevID
  int32_t ArcFirst = -1;  // FD_LoCircleDevID
  int32_t ArcLast = -1;   // FD_HiCircleDevID

  double Radius = 0;    // FD_Rad
  double EllipseA = 0;  // FD_EllipseA
  double EllipseB = 0;  // FD_EllipseB
  TdPoint2D Center;     // FD_Center
  double DeltaLo = 0;   // FD_DeltaLo
  double DeltaHi = 0;   // FD_DeltaHi
  TdLine2D LoTangent;   // FD_LoCircDist: starts at the tangent point on Lo
  TdLine2D HiTangent;   // FD_HiCircDist

  // FD_StDvLo, FD_StDvCirc, FD_StDvHi, FD_StDv: the absolute deviations on the
  // lower flank, the arc, the upper flank and all three.
  TCustomStats DevLo, DevArc, DevHi, DevAll;
};

// Sets a flank area: -101 unless 0 <= first < last < L. dev is stored as it is.
void SetFDvArea(TFDvArea& area, int64_t first, int64_t last, int64_t dev, int32_t samples);
// Sets the arc: (-1, -1) for none, any other pair as SetFDvArea requires (-101).
void SetFDvArcArea(TFDvCut& cut, int64_t first, int64_t last, int32_t samples);
// Both flank areas at their offsets from the apex `zeroId` (lower first). With
// apexEnds each area's end toward the apex becomes its Dev, otherwise -1.
void PlaceFlankAreas(TFDvCut& cut, const TFDvAreaOffsets& areas, int64_t zeroId, bool apexEnds, int32_t samples);
