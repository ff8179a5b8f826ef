#pragma once
// The per-sample arithmetic of the form deviation's leveled profile and deviation
// scans, in a plain form and in a form that takes two neighbouring samples at a time
// with SSE2. Each sample costs one to three divisions and up to a square root, and
// each of those SSE2 instructions serves both samples. The pair form performs the
// plain form's operations lane by lane in the same order, so both give the same bits
// (the tests compare them). The values are computed for every sample, none markers
// included: the scans pass over those afterwards.

#include <cmath>
#include <cstdint>

#include "base/plane_geometry.h"
#include "base/rounding.h"
#include "steps/evaluation/form_deviation_cut.h"

#if !defined(__SSE2__)
#error "the deviation scans need SSE2"
#endif
#include <emmintrin.h>

// A measured point (x, z) against a flank line taken as infinite: the vector from
// the foot of its perpendicular to the point, its length, and the foot's sample
// position x / dx + j0 + 0.5 (truncated, the sample nearest the foot).
struct TFDvFeet {
  alignas(16) double Position[2];
  alignas(16) double Dx[2];
  alignas(16) double Dz[2];
  alignas(16) double Distance[2];
};

// Lane `lane` of `out` for the point (x, z).
inline void FeetOnLinePlain(const TFDvGrid& grid, const TdLine2D& line, double x, double z, TFDvFeet& out, int lane) {
  const double t = (x - line.x) * line.DirX + (z - line.y) * line.DirY;
  const double footX = line.x + t * line.DirX;
  const double footZ = line.y + t * line.DirY;
  const double dx = x - footX, dz = z - footZ;
  out.Position[lane] = footX / grid.Step + grid.ZeroId + 0.5;
  out.Dx[lane] = dx;
  out.Dz[lane] = dz;
  out.Distance[lane] = std::sqrt(dx * dx + dz * dz);
}

// Both lanes for the points (x[0], z[0]) and (x[1], z[1]).
inline void FeetOnLinePair(const TFDvGrid& grid, const TdLine2D& line, const double* x, const double* z,
                           TFDvFeet& out) {
  const __m128d lx = _mm_set1_pd(line.x), lz = _mm_set1_pd(line.y);
  const __m128d dirX = _mm_set1_pd(line.DirX), dirZ = _mm_set1_pd(line.DirY);
  const __m128d px = _mm_loadu_pd(x), pz = _mm_loadu_pd(z);
  const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(px, lx), dirX), _mm_mul_pd(_mm_sub_pd(pz, lz), dirZ));
  const __m128d footX = _mm_add_pd(lx, _mm_mul_pd(t, dirX));
  const __m128d footZ = _mm_add_pd(lz, _mm_mul_pd(t, dirZ));
  const __m128d dx = _mm_sub_pd(px, footX), dz = _mm_sub_pd(pz, footZ);
  const __m128d position =
      _mm_add_pd(_mm_add_pd(_mm_div_pd(footX, _mm_set1_pd(grid.Step)), _mm_set1_pd(grid.ZeroId)), _mm_set1_pd(0.5));
  _mm_store_pd(out.Position, position);
  _mm_store_pd(out.Dx, dx);
  _mm_store_pd(out.Dz, dz);
  _mm_store_pd(out.Distance, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dz, dz))));
}

// The ray from the centre c of a circle of radius r to a measured point (x, z): its
// length and the sample position where it meets the circle (as above). A point at
// the centre has length 0 and a position of no use; the caller fails on it as the
// ray's construction does.
struct TFDvRays {
  alignas(16) double Position[2];
  alignas(16) double Length[2];
};

inline void RaysFromCenterPlain(const TFDvGrid& grid, const TdPoint2D& c, double r, double x, double z, TFDvRays& out,
                                int lane) {
  // As TdLine2D(c, (x, z)) sets its direction, then the sample of its point at r.
  const double dx = x - c.x, dz = z - c.y;
  const double length = std::sqrt(dx * dx + dz * dz);
  const double dirX = dx / length;
  out.Position[lane] = (dirX * r + c.x) / grid.Step + grid.ZeroId + 0.5;
  out.Length[lane] = length;
}

inline void RaysFromCenterPair(const TFDvGrid& grid, const TdPoint2D& c, double r, const double* x, const double* z,
                               TFDvRays& out) {
  const __m128d cx = _mm_set1_pd(c.x);
  const __m128d dx = _mm_sub_pd(_mm_loadu_pd(x), cx), dz = _mm_sub_pd(_mm_loadu_pd(z), _mm_set1_pd(c.y));
  const __m128d length = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dz, dz)));
  const __m128d onCircle = _mm_add_pd(_mm_mul_pd(_mm_div_pd(dx, length), _mm_set1_pd(r)), cx);
  const __m128d position =
      _mm_add_pd(_mm_add_pd(_mm_div_pd(onCircle, _mm_set1_pd(grid.Step)), _mm_set1_pd(grid.ZeroId)), _mm_set1_pd(0.5));
  _mm_store_pd(out.Position, position);
  _mm_store_pd(out.Length, length);
}

// The largest absolute value of values[0 .. count - 1] (NaN passed over), -1 when
// there is none: the plain loop and one of two lanes at a time.
double LargestMagnitudePlain(const double* values, int32_t count);
double LargestMagnitude(const double* values, int32_t count);

// A measured point (x, z) turned by s as the leveled profile turns it: the sample
// nearest its turned abscissa (j0 + round(x' / dx) as TFDvGrid::IndexOf gives it)
// and its turned height.
struct TFDvTurned {
  int64_t Sample[2];
  alignas(16) double Height[2];
};

inline void TurnSamplePlain(const TFDvGrid& grid, const TFDvTurn& turn, double x, double z, TFDvTurned& out, int lane) {
  const TdPoint2D p = turn.Turn(x, z);
  out.Sample[lane] = grid.IndexOfQuotient(p.x / grid.Step);
  out.Height[lane] = p.y;
}

// The rounding of IndexOfQuotient (halves away from zero: +-0.5, then truncation)
// done in both lanes while the quotients lie well inside the int32 range, where
// the saturation cannot act; otherwise (NaN included) lane by lane as plain.
inline void TurnSamplePair(const TFDvGrid& grid, const TFDvTurn& turn, const double* x, const double* z,
                           TFDvTurned& out) {
  const __m128d cosine = _mm_set1_pd(turn.Cos), sine = _mm_set1_pd(turn.Sin);
  const __m128d xv = _mm_loadu_pd(x), zv = _mm_loadu_pd(z);
  const __m128d turnedX = _mm_add_pd(_mm_mul_pd(xv, cosine), _mm_mul_pd(zv, sine));
  const __m128d turnedZ = _mm_sub_pd(_mm_mul_pd(zv, cosine), _mm_mul_pd(xv, sine));
  const __m128d quotient = _mm_div_pd(turnedX, _mm_set1_pd(grid.Step));
  _mm_store_pd(out.Height, turnedZ);
  const __m128d magnitude = _mm_and_pd(quotient, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1 << 30))) == 3) {
    const __m128d half = _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(quotient, _mm_setzero_pd()), _mm_set1_pd(0.5)),
                                   _mm_andnot_pd(_mm_cmpge_pd(quotient, _mm_setzero_pd()), _mm_set1_pd(-0.5)));
    alignas(16) int32_t rounded[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(rounded), _mm_cvttpd_epi32(_mm_add_pd(quotient, half)));
    out.Sample[0] = SaturateToInt32(int64_t{grid.ZeroId} + rounded[0]);
    out.Sample[1] = SaturateToInt32(int64_t{grid.ZeroId} + rounded[1]);
    return;
  }
  alignas(16) double quotients[2];
  _mm_store_pd(quotients, quotient);
  out.Sample[0] = grid.IndexOfQuotient(quotients[0]);
  out.Sample[1] = grid.IndexOfQuotient(quotients[1]);
}
