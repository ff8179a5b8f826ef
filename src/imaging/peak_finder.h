#pragma once
// The local maxima and minima of a sampled profile.

#include "base/arrays.h"
#include "base/profile_line.h"

// Sample indices of the maxima of line into maxima and, when given, of the valleys
// around them into minima. Plateaus count at their midpoints. With a threshold
// above 0, maxima that stand less than threshold above a neighbouring valley and
// are not higher than the maximum beyond it are pruned, each with the higher of its
// two valleys; minima then receives the valleys, which alternate with the maxima
// (one more valley than maxima: the first before the first maximum, the last after
// the last). Raw sample values; validity is not looked at.
// Null line or maxima -100; fewer than 5 samples -27. Failure frame module 20.
void ProfileFindPeaks(TdLBuffer* line, TIntAr* maxima, TIntAr* minima, double threshold);
