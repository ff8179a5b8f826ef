#pragma once
// Images for the tests of the leveling steps: synthetic edges from the edge
// generator in the source slot, and small hand-made images.

#include <cstdint>
#include <functional>

#include "imaging/valid_image.h"
#include "tools/edge_image/edge_image.h"

using TDigitOf = std::function<int16_t(int32_t x, int32_t y)>;

// img := sizeX x sizeY digits of `digit`, every pixel valid, centred origin, the
// given scales, image kind height.
void FillTestImage(TImBufValid& img, int32_t sizeX, int32_t sizeY, const TDigitOf& digit, double scaleX = 0.001,
                   double scaleY = 0.001, double scaleZ = 0.0001);

// img := the generator's edge with its mask.
void FillEdgeImage(TImBufValid& img, const TEdgeShape& shape);

// A small rounded edge for the chain: 300 x 240 pixels of 1 um, 0.1 um digits, the
// ridge along X in the middle, flanks at 30 degrees; the tilts as given.
TEdgeShape SmallEdge(double tiltAboutX = 0, double tiltAboutY = 0);

// The source height image := the edge; then steps 1 and 10 through the dispatcher.
void LoadSourceEdge(const TEdgeShape& shape);
void RunPrefilterAndLeveling();

// 64-bit FNV-1a over the digits and then the mask bytes of an image: one number
// that both builds must print alike.
uint64_t ImageChecksum(const TImBufValid& img);
