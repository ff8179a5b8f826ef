#pragma once
// The leveled edges that the tests of the centre line and the cut-line chain load
// into the engine (tools/edge_image/leveled_edge.h).

#include "tools/edge_image/edge_image.h"

// A rounded edge along X on a 400 x 300 image of 2 um pixels with 10 nm digits, so
// that neighbouring rows near the apex differ by whole digits.
inline TEdgeShape RoundedLeveledEdge() {
  TEdgeShape shape;
  shape.SizeX = 400;
  shape.SizeY = 300;
  shape.ScaleX = shape.ScaleY = 0.002;
  shape.ScaleZ = 0.00001;
  shape.Radius = 0.03;
  shape.TopZ = 0.1;
  shape.RidgeY = 140.2;
  return shape;
}
