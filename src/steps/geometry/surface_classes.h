#pragma once
// The surface classes of the class image (work image 5) that the flank mask writes
// and the leveling resamples: one class value per surface slot of the histogram
// analysis, and the masks built from class digits.

#include <array>
#include <cstdint>

#include "imaging/height_image.h"
#include "imaging/valid_field.h"
#include "steps/geometry/histogram_analysis.h"

// The class value of surface slot s is 2 - s: LoFlank2 2, LoFlank 1, FlatArea 0,
// HiFlank -1, HiFlank2 -2. Pixels of no surface hold -4. The values are heights of
// the class image, whose Z scale is 0.001: its digits are 1000 times larger.
inline constexpr double SurfaceClassValue(int32_t slot) { return 2 - slot; }
inline constexpr double kNoSurfaceClass = -4;

// Invalid pixels of the Y-slope image and of the resampled class image read this
// digit (a slope of -10, beyond any surface of an edge).
inline constexpr int16_t kInvalidClassDigit = -10000;

// Lev_YSlopeHistUsedPeakIDs: per surface slot the class of its histogram peak, or
// kSlotUnused / kSlotDerived (no peak of its own).
using TUsedPeaks = std::array<int32_t, SurfaceSlot::Count>;
// The line as it stands; -123 when it holds fewer than five entries.
TUsedPeaks ReadUsedPeaks();
inline bool HasPeak(int32_t usedPeak) { return usedPeak >= 0; }

// The digit of a class value in the class image (default height mode, saturating).
int16_t ClassDigit(const TImBuf& classes, double classValue);

// out := a mask of img's size marking the pixels whose digit lies in lo ... hi
// (bounds taken in 32 bits, so a range beyond the digits marks what it covers).
void MarkDigitRange(TImBuf& img, int32_t lo, int32_t hi, TValidField& out);

// The pixels marked in `pixels` get the class digit and join members (a mask of
// classes' size).
void WriteClass(TImBuf& classes, TValidField& pixels, int16_t digit, TValidField& members);

// into := into OR other, byte by byte (masks of 0 and 1 stay masks of 0 and 1);
// -116 / -117 unless both have bytes of the same size.
void OrMask(TValidField& into, const TValidField& other);
