#pragma once
// Y-slope histogram (step 12): the Y-slope image of the pre-processed heights, the
// histogram of its slopes inside the evaluation area in 1000 classes, smoothed, the
// class of slope 0 with a dead band around it, and the peaks and valleys of the
// smoothed histogram. Each plane surface of the edge shows as one peak.

#include <cstdint>

#include "base/profile_line.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"

// Every mode but 1 tests the form type (-29); modes 0, 1 and 3 test that work image
// 4 holds heights (function state 2, -73) and that step 11 is valid (state 7, -27);
// only mode 0 computes. State 34 while computing, 0 when done. Writes work image 9,
// the lines Lev_YSlopeHist, Lev_YSlopeHistFlt, Lev_YSlopeHistPeaks and
// Lev_YSlopeHistValleys, the zero class with its dead band and
// LevRes_DeterminHistValid; dumps work image 9 after success.
void CalcDeterminHist(int32_t mode);

// The computation, on plain inputs; declared for the tests.

inline constexpr int32_t kSlopeClasses = 1000;

// slope := the Y slope (thousandths) of pre smoothed along Y over 21 rows before
// and 5 rows after the slope is formed, and along X over filterX | 1 columns when
// filterX > 1; its mask marks the pixels where pre's mask allowed a slope.
void BuildYSlopeImage(TImBufValid& pre, TImBufValid& slope, int32_t filterX);

// smoothed := hist averaged over 10 x filter classes (made odd). A window outside
// 3 ... 255 classes fails with -100: it is refused, not widened.
void SmoothHistogram(const TdLBuffer& hist, TdLBuffer& smoothed, int32_t filter);

// The class of slope 0 and the dead band Lo ... Hi of deadBand slope units around
// it, in classes of the smoothed histogram.
struct TZeroClass {
  int32_t Zero;
  int32_t Lo;
  int32_t Hi;
};

// -77 unless the dead band lies inside the histogram clear of its first and last
// five classes (and is not inverted by a negative width).
TZeroClass FindZeroClass(const TdLBuffer& smoothed, double deadBand);
