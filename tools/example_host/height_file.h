#pragma once
// Height images for the example host: a ".fd3" file as the library's debug switch
// writes it (so a dump can be evaluated again), or the built-in synthetic edge.

#include <cstdint>
#include <string>
#include <vector>

struct THeightImage {
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  double ScaleX = 0;
  double ScaleY = 0;
  double ScaleZ = 0;
  std::vector<int16_t> Digits;  // row by row; invalid pixels hold -32768
};

// False, with a one-line reason, when the file cannot be read or is no ".fd3" image.
bool ReadHeightFile(const std::string& path, THeightImage* image, std::string* error);

// A rounded edge of 20 um radius between two 45-degree flanks (a wedge of 90
// degrees), 800 x 600 pixels of 1 um, heights of 0.1 um per digit, with a little
// roughness and a few invalid pixels.
THeightImage BuiltInEdge();
