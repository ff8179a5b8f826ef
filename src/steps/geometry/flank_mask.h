#pragma once
// Flank mask (step 14): the class image (work image 5). Every pixel whose Y slope
// lies in the window around the histogram peak of a surface gets that surface's
// class value; the classes are cleaned up column by column and forced into the
// order in which the surfaces follow each other across the edge; every other pixel
// gets the class of no surface.

#include <cstdint>

#include "imaging/valid_image.h"
#include "steps/geometry/surface_classes.h"

// Every mode but 1 tests the form type (-29); every mode but 2 tests that work
// image 9 holds slopes (function state 4, -73) and that step 13 is valid (state 9,
// -27); only mode 0 computes. State 36 while computing, 0 when done. Writes work
// images 5 and 9 and LevRes_CreateMaskValid.
void CalcCreateMask(int32_t mode);

// The computation, on plain inputs; declared for the tests.

struct TFlankMaskSettings {
  TUsedPeaks UsedPeaks;       // Lev_YSlopeHistUsedPeakIDs
  int32_t ClassWidth = 0;     // Fix_Lev_MaskClassWidth: half window of 10 x this many classes
  int32_t ClassWidthFlat = 0; // the same for the flat land
  double SlopeOffset = 0;     // slope of class 0 of the smoothed histogram
  double SlopeStep = 0;       // slope per class
};

// slope (the Y-slope image with its mask; its invalid pixels become
// kInvalidClassDigit) into classes: the class image with the mask of the pixels
// that belong to a surface.
void CreateFlankMask(TImBufValid& slope, TImBufValid& classes, const TFlankMaskSettings& settings);
