#pragma once
// A synthetic edge as the leveling steps leave it in the engine, for the tests and
// benchmarks of the centre-line and cut-line steps: the heights with their mask in
// work image 3, the class image of the flank mask in work image 5, the leveled X
// borders and a valid leveling result. The leveling coordinate system is left as it
// is (the identity after loading).

#include <cstdint>

#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "tools/edge_image/edge_image.h"

namespace leveled_edge {

// World X of an image column (the images are centred on their middle pixel).
inline double ColumnX(const TEdgeShape& shape, double column) { return (column - (shape.SizeX - 1) / 2.0) * shape.ScaleX; }

// World Y of the ridge row.
inline double RidgeWorldY(const TEdgeShape& shape) {
  const double ridgeRow = shape.RidgeY >= 0 ? shape.RidgeY : (shape.SizeY - 1) / 2.0;
  return (ridgeRow - (shape.SizeY - 1) / 2.0) * shape.ScaleY;
}

inline void LoadImage(TImBufValid& img, const TEdgeShape& shape, const int16_t* digits, double scaleZ) {
  img.Alloc(shape.SizeX, shape.SizeY, 1);
  img.ScaleX = shape.ScaleX;
  img.ScaleY = shape.ScaleY;
  img.ScaleZ = scaleZ;
  img.UpdateOrigin();
  img.SetData(digits);
}

// Loads the edge with its leveled borders at the columns firstColumn and lastColumn.
inline void Load(const TEdgeShape& shape, double firstColumn, double lastColumn) {
  const TEdgeImage edge = MakeEdgeImage(shape);
  TImBufValid& heights = GetImageBuffer(WorkImage::LeveledHeight);
  LoadImage(heights, shape, edge.Digits.data(), shape.ScaleZ);
  heights.Valid.Alloc(shape.SizeX, shape.SizeY, 1);
  for (size_t i = 0; i < edge.Valid.size(); ++i) heights.Valid.Data[i] = edge.Valid[i];

  TImBufValid& classes = GetImageBuffer(WorkImage::ClassImage);
  LoadImage(classes, shape, MakeClassDigits(shape).data(), 0.001);
  classes.Valid.Alloc(shape.SizeX, shape.SizeY, 1);

  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = ColumnX(shape, firstColumn);
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = ColumnX(shape, lastColumn);
  GetParamAs<bool>(VRK_PID_LevRes_LevelingValid).Value = true;
}

// The same with the borders 5 % of the width inside the image.
inline void Load(const TEdgeShape& shape) { Load(shape, 0.05 * (shape.SizeX - 1), 0.95 * (shape.SizeX - 1)); }

}  // namespace leveled_edge
