#pragma once
// Synthetic height images of a tool edge with a known shape, for tests, benchmarks
// and the example host: two plane flanks meeting in a rounded (or chamfered) ridge
// that runs along the image X axis, so every profile across the edge lies along Y.

#include <cstdint>
#include <vector>

struct TEdgeShape {
  int32_t SizeX = 2000;
  int32_t SizeY = 1500;
  double ScaleX = 0.001;   // pixel pitch in X (mm)
  double ScaleY = 0.001;   // pixel pitch in Y (mm)
  double ScaleZ = 0.0001;  // height of one digit (mm)
  double Radius = 0.02;    // radius of the rounding (mm); 0 for a sharp ridge
  double FlankAngleLo = 40;  // slope of the flank at low Y, degrees below horizontal
  double FlankAngleHi = 40;  // slope of the flank at high Y
  double Chamfer = 0;        // width of a flat land on the ridge (mm), replaces the rounding
  double RidgeY = -1;        // ridge row in pixels; -1 for the image centre
  double TiltX = 0;          // extra plane tilts in degrees: about X (along Y) ...
  double TiltY = 0;          // ... and about Y (along X)
  double TopZ = 0.5;         // height of the ridge (mm)
  double Noise = 0;          // peak noise in digits (deterministic)
  double InvalidShare = 0;   // share of pixels marked invalid (deterministic)
  uint32_t Seed = 1;
};

struct TEdgeImage {
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  std::vector<int16_t> Digits;  // row by row
  std::vector<uint8_t> Valid;   // 1 valid, 0 invalid
};

// The height (mm) of the edge profile at distance y (mm) from the ridge.
double EdgeProfileHeight(const TEdgeShape& shape, double y);

// The distance (mm, along Y) from the ridge row to the apex of the profile across
// the edge: the highest point of the rounding with the tilt about X, or the middle
// of a chamfer's land.
double EdgeApexOffset(const TEdgeShape& shape);

// Where the profile leaves the flanks, as distances from the ridge (mm): the tangent
// points of the rounding, or the ends of the chamfer's land; both 0 for a sharp ridge.
struct TRidgeExtent {
  double Lo = 0;
  double Hi = 0;
};
TRidgeExtent RidgeExtent(const TEdgeShape& shape);

// The class image that the flank mask gives the edge, row by row like the heights:
// class value x 1000 (the digits of a Z scale of 0.001), 1 on the flank at low Y, 0
// on the ridge between its extent's limits, -1 on the flank at high Y.
std::vector<int16_t> MakeClassDigits(const TEdgeShape& shape);

TEdgeImage MakeEdgeImage(const TEdgeShape& shape);
