#pragma once
// The filters of the cut lines: the mean of neighbouring cut lines sample by sample,
// and a Fourier low pass of each line's valid range.

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/profile_filters.h"

// The largest half-width of the neighbour averaging, in cut lines.
inline constexpr int32_t kMaxAveragingHalfWidth = 30;

// The half-width the averaging uses for `lines` cut lines: the setting limited to
// 0 .. 30 and to half the number of lines.
int32_t AveragingHalfWidth(int32_t setting, int32_t lines);

// One cut line's samples for the averaging.
struct TAveragedLine {
  const double* Heights;
  const uint8_t* Valid;
  double* Out;  // may not alias the heights of any line
};

// For every valid sample j of line i: Out[j] := the mean of sample j over the lines
// i - halfWidth .. i + halfWidth (fewer at the ends) where it is valid; the invalid
// samples keep Out as it is. Every mean is taken from the heights, never from Out.
void AverageNeighbourLines(std::span<const TAveragedLine> lines, int32_t samples, int32_t halfWidth);

// The low pass of one line's valid range first .. last with a filter length of
// `filterSamples` samples: ProfileFFTFilter with max(1, length / filterSamples)
// cycles, its twiddle tables kept in `tables` from one line to the next. Nothing
// for last <= first or filterSamples <= 0.
void LowPassValidRange(double* heights, int32_t first, int32_t last, int32_t filterSamples, TFourierTables& tables);
