#pragma once
// The benchmarks' height image: a realistic rounded tool edge from the synthetic
// edge generator, 2000 x 1500 digits, with a few digits of roughness and 2 % of
// the pixels invalid (digit -32768, mask 0). Deterministic: every run sees the same
// image.

#include <cstdint>

#include "imaging/valid_image.h"
#include "tools/edge_image/edge_image.h"

namespace edge_image {

inline constexpr int kSizeX = 2000;
inline constexpr int kSizeY = 1500;
inline constexpr int16_t kInvalidDigit = -32768;

inline TEdgeShape Shape(int sizeX = kSizeX, int sizeY = kSizeY) {
  TEdgeShape shape;
  shape.SizeX = sizeX;
  shape.SizeY = sizeY;
  shape.ScaleX = shape.ScaleY = 0.002;
  shape.ScaleZ = 0.001;
  shape.Radius = 0.2;
  shape.FlankAngleLo = shape.FlankAngleHi = 35;
  shape.TopZ = 3.0;
  shape.TiltY = 0.5;
  shape.Noise = 3;
  shape.InvalidShare = 0.02;
  return shape;
}

// img := the generator's image of the shape, invalid pixels with kInvalidDigit.
inline void Fill(TImBufValid& img, const TEdgeShape& shape) {
  const int sizeX = shape.SizeX, sizeY = shape.SizeY;
  TEdgeImage edge = MakeEdgeImage(shape);
  for (size_t i = 0; i < edge.Digits.size(); ++i) {
    if (edge.Valid[i] == 0) edge.Digits[i] = kInvalidDigit;
  }
  img.Alloc(sizeX, sizeY, 1);
  img.ScaleX = shape.ScaleX;
  img.ScaleY = shape.ScaleY;
  img.ScaleZ = shape.ScaleZ;
  img.UpdateOrigin();
  img.SetData(edge.Digits.data());
  img.Valid.Alloc(sizeX, sizeY, 1);
  for (size_t i = 0; i < edge.Valid.size(); ++i) img.Valid.Data[i] = edge.Valid[i];
}

inline void Fill(TImBufValid& img, int sizeX = kSizeX, int sizeY = kSizeY) { Fill(img, Shape(sizeX, sizeY)); }

// The class image of the flank mask for the same edge (class value x 1000 with a Z
// scale of 0.001), every pixel valid.
inline void FillClasses(TImBufValid& img, int sizeX = kSizeX, int sizeY = kSizeY) {
  const TEdgeShape shape = Shape(sizeX, sizeY);
  img.Alloc(sizeX, sizeY, 1);
  img.ScaleX = shape.ScaleX;
  img.ScaleY = shape.ScaleY;
  img.ScaleZ = 0.001;
  img.UpdateOrigin();
  img.SetData(MakeClassDigits(shape).data());
  img.Valid.Alloc(sizeX, sizeY, 1);
}

}  // namespace edge_image
