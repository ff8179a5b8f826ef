#include "tools/edge_image/edge_image.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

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
  // Angles of the two flank normals; the circle centre lies where the offsets of
  // both flanks by the radius meet.
  const double a = pmath::Atan(tanLo), b = pmath::Atan(tanHi);
  // Line lo: z = y tanLo, normal (−sin a, cos a); line hi: z = −y tanHi, normal (sin b, cos b).
  // Center (yc, zc) with distance R below both lines.
  const double cLo = -shape.Radius / pmath::Cos(a);  // zc = yc tanLo + cLo
  const double cHi = -shape.Radius / pmath::Cos(b);  // zc = -yc tanHi + cHi
  const double yc = (cHi - cLo) / (tanLo + tanHi);
  const double zc = yc * tanLo + cLo;
  const double yLo = yc - shape.Radius * pmath::Sin(a);  // tangent points
  const double yHi = yc + shape.Radius * pmath::Sin(b);
  if (y <= yLo || y >= yHi) return sharp;
  const double dy = y - yc;
  return zc + std::sqrt(shape.Radius * shape.Radius - dy * dy);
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
