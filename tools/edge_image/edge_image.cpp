#include "tools/edge_image/edge_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/portable_math.h"

namespace {

using pmath::kPi;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A small linear congruential generator: the same numbers on every platform.
class TRandom {
 public:
  explicit TRandom(uint32_t seed) : state_(seed) {}
  double Unit() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }

 private:
  uint32_t state_;
};

int16_t ToDigit(double z, double scaleZ) {
  const double v = std::round(z / scaleZ);
  return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
}

}  // namespace

namespace {

// The circle of the rounding, tangent to both flanks z = y tanLo and z = -y tanHi.
struct TRounding {
  double CenterY, CenterZ, TangentLo, TangentHi;
};

TRounding RoundingOf(const TEdgeShape& shape) {
  const double tanLo = pmath::Tan(Radians(shape.FlankAngleLo));
  const double tanHi = pmath::Tan(Radians(shape.FlankAngleHi));
  // Angles of the two flank normals; the circle centre lies where the offsets of
  // both flanks by the radius meet.
  const double a = pmath::Atan(tanLo), b = pmath::Atan(tanHi);
  // Line lo: z = y tanLo, normal (−sin a, cos a); line hi: z = −y tanHi, normal (sin b, cos b).
  // Centre (yc, zc) with distance R below both lines.
  const double cLo = -shape.Radius / pmath::Cos(a);  // zc = yc tanLo + cLo
  const double cHi = -shape.Radius / pmath::Cos(b);  // zc = -yc tanHi + cHi
  TRounding r;
  r.CenterY = (cHi - cLo) / (tanLo + tanHi);
  r.CenterZ = r.CenterY * tanLo + cLo;
  r.TangentLo = r.CenterY - shape.Radius * pmath::Sin(a);
  r.TangentHi = r.CenterY + shape.Radius * pmath::Sin(b);
  return r;
}

}  // namespace

double EdgeProfileHeight(const TEdgeShape& shape, double y) {
  // Flank lines z = -|y| tan(a) on each side; a circle of the radius tangent to both
  // has its centre on the bisector. Both flanks pass through y = 0, z = 0 before
  // the ridge is rounded or chamfered.
  const double tanLo = pmath::Tan(Radians(shape.FlankAngleLo));
  const double tanHi = pmath::Tan(Radians(shape.FlankAngleHi));
  if (shape.Chamfer > 0) {
    const double half = shape.Chamfer / 2;
    if (std::fabs(y) <= half) return 0;
    return y < 0 ? -(-y - half) * tanLo : -(y - half) * tanHi;
  }
  const double sharp = y < 0 ? y * tanLo : -y * tanHi;
  if (shape.Radius <= 0) return sharp;
  const TRounding r = RoundingOf(shape);
  if (y <= r.TangentLo || y >= r.TangentHi) return sharp;
  const double dy = y - r.CenterY;
  return r.CenterZ + std::sqrt(shape.Radius * shape.Radius - dy * dy);
}

double EdgeApexOffset(const TEdgeShape& shape) {
  if (shape.Chamfer > 0) return 0;
  // The tilted profile is unimodal around the rounding: a ternary search.
  const double slope = pmath::Tan(Radians(shape.TiltX));
  const auto height = [&](double y) { return EdgeProfileHeight(shape, y) + y * slope; };
  double lo = -shape.Radius, hi = shape.Radius;
  for (int i = 0; i < 200; ++i) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (height(a) < height(b)) {
      lo = a;
    } else {
      hi = b;
    }
  }
  return (lo + hi) / 2;
}

TRidgeExtent RidgeExtent(const TEdgeShape& shape) {
  if (shape.Chamfer > 0) return {-shape.Chamfer / 2, shape.Chamfer / 2};
  if (shape.Radius <= 0) return {};
  const TRounding r = RoundingOf(shape);
  return {r.TangentLo, r.TangentHi};
}

std::vector<int16_t> MakeClassDigits(const TEdgeShape& shape) {
  const double ridgeRow = shape.RidgeY >= 0 ? shape.RidgeY : (shape.SizeY - 1) / 2.0;
  const TRidgeExtent ridge = RidgeExtent(shape);
  std::vector<int16_t> digits(static_cast<size_t>(shape.SizeX) * shape.SizeY);
  for (int32_t row = 0; row < shape.SizeY; ++row) {
    const double y = (row - ridgeRow) * shape.ScaleY;
    const int16_t digit = y < ridge.Lo ? 1000 : y > ridge.Hi ? -1000 : 0;
    std::fill_n(digits.begin() + static_cast<std::ptrdiff_t>(row) * shape.SizeX, shape.SizeX, digit);
  }
  return digits;
}

TEdgeImage MakeEdgeImage(const TEdgeShape& shape) {
  TEdgeImage image;
  image.SizeX = shape.SizeX;
  image.SizeY = shape.SizeY;
  const size_t count = static_cast<size_t>(shape.SizeX) * shape.SizeY;
  image.Digits.resize(count);
  image.Valid.assign(count, 1);
  const double ridgeRow = shape.RidgeY >= 0 ? shape.RidgeY : (shape.SizeY - 1) / 2.0;
  const double slopeAlongY = pmath::Tan(Radians(shape.TiltX));
  const double slopeAlongX = pmath::Tan(Radians(shape.TiltY));
  std::vector<double> profile(shape.SizeY);
  for (int32_t row = 0; row < shape.SizeY; ++row) {
    const double y = (row - ridgeRow) * shape.ScaleY;
    profile[row] = shape.TopZ + EdgeProfileHeight(shape, y) + y * slopeAlongY;
  }
  TRandom random(shape.Seed);
  for (int32_t row = 0; row < shape.SizeY; ++row) {
    for (int32_t col = 0; col < shape.SizeX; ++col) {
      const double x = (col - (shape.SizeX - 1) / 2.0) * shape.ScaleX;
      double z = profile[row] + x * slopeAlongX;
      if (shape.Noise > 0) z += (random.Unit() * 2 - 1) * shape.Noise * shape.ScaleZ;
      const size_t at = static_cast<size_t>(row) * shape.SizeX + col;
      image.Digits[at] = ToDigit(z, shape.ScaleZ);
      if (shape.InvalidShare > 0 && random.Unit() < shape.InvalidShare) image.Valid[at] = 0;
    }
  }
  return image;
}
