/*
 * Builds the input of the leveling tests and runs the steps on it. Digits, scales and mask are
 * written straight into an image, from a digit function or from the edge generator. A generated
 * edge passes through the engine's API as the first source image, and only then can steps 1 and 10
 * run on it, in that order. The checksum reduces an image to one comparable number.
 */
#include "leveling_images.h"

#include "engine/vrk_api.h"
#include "engine/work_images.h"

void FillTestImage(TImBufValid& img, int32_t sizeX, int32_t sizeY, const TDigitOf& digit, double scaleX,
                   double scaleY, double scaleZ) {
  img.Alloc(sizeX, sizeY, ImageKind::Height);
  img.ScaleX = scaleX;
  img.ScaleY = scaleY;
  img.ScaleZ = scaleZ;
  img.UpdateOrigin();
  for (int32_t y = 0; y < sizeY; ++y) {
    for (int32_t x = 0; x < sizeX; ++x) img.Data[y * sizeX + x] = digit(x, y);
  }
  img.Valid.Alloc(sizeX, sizeY, 1);
}

void FillEdgeImage(TImBufValid& img, const TEdgeShape& shape) {
  const TEdgeImage edge = MakeEdgeImage(shape);
  FillTestImage(
      img, shape.SizeX, shape.SizeY, [&](int32_t x, int32_t y) { return edge.Digits[y * shape.SizeX + x]; },
      shape.ScaleX, shape.ScaleY, shape.ScaleZ);
  // Must follow the fill, which marks every pixel valid and would overwrite the generator's mask.
  for (size_t i = 0; i < edge.Valid.size(); ++i) img.Valid.Data[i] = edge.Valid[i];
}

TEdgeShape SmallEdge(double tiltAboutX, double tiltAboutY) {
  TEdgeShape shape;
  shape.SizeX = 300;
  shape.SizeY = 240;
  shape.Radius = 0.01;
  shape.FlankAngleLo = shape.FlankAngleHi = 30;
  shape.TopZ = 0.1;
  shape.Noise = 3;
  shape.TiltX = tiltAboutX;
  shape.TiltY = tiltAboutY;
  return shape;
}

void LoadSourceEdge(const TEdgeShape& shape) {
  TImBufValid source;
  FillEdgeImage(source, shape);
  vrk_CE_SetSrcImages(&source, nullptr);
}

void RunPrefilterAndLeveling() {
  vrk_CE_RunFunction(1, 0);
  vrk_CE_RunFunction(10, 0);
}

uint64_t ImageChecksum(const TImBufValid& img) {
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (int32_t i = 0; i < img.Count; ++i) {
    // Low byte first, whatever the machine's byte order: digit -2 becomes 0xFFFE and enters as FE,
    // then FF.
    const auto d = static_cast<uint16_t>(img.Data[i]);
    add(static_cast<uint8_t>(d & 0xFF));
    add(static_cast<uint8_t>(d >> 8));
  }
  for (int32_t i = 0; i < img.Valid.Count; ++i) add(img.Valid.Data[i]);
  return hash;
}
