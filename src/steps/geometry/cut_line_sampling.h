#pragma once
// Sampling one cut line from the leveled heights: heights by bilinear interpolation
// at equal steps along the cut, a sample valid where all four neighbouring pixels
// are valid in the sampling mask, and the contour class of every valid sample from
// the class image.

#include <cstdint>
#include <span>

#include "base/plane_geometry.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"

// The contour-class code of a class value of the class image: 3 - class for the
// classes 2, 1, 0, -1 and -2 (contour elements 0 to 4 as 1 to 5), 0 for any other
// value or an invalid class. The value is rounded to the nearest whole class first
// (within 1e-9): interpolating between pixels of one class may miss it by an ulp.
int32_t ContourClassCode(double classValue, bool valid);

// What every cut line is sampled from. The mask has the heights' size.
struct TCutLineSource {
  const TImBufValid* Heights = nullptr;
  const TValidField* Mask = nullptr;     // which heights are valid
  const TImBufValid* Classes = nullptr;  // class values with their own mask
  TRoi Region;  // the first and the last sample must lie in it
};

// One cut line to sample: from `Start` in steps of `Step` (leveled world units), into
// its outputs of equal length.
struct TCutLineRun {
  TdPoint2D Start, Step;
  std::span<double> Heights;
  std::span<uint8_t> Valid;
  std::span<int32_t> Classes;
};

// Samples the lines, all of one length. A sample outside the image has height 0, is
// invalid and has class 0; inside, its height is stored also when it is invalid.
// Sample j of every line is taken before sample j + 1 of any: cuts across the edge
// run down the image's columns side by side, so each image row is read for all
// lines at once.
void SampleCutLines(const TCutLineSource& source, std::span<const TCutLineRun> lines);
