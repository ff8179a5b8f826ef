#pragma once
// Histogram analysis (step 13): assigns the peaks of the smoothed Y-slope histogram
// to the surfaces of the edge by the form type, derives the surfaces that show no
// peak from the nominal chamfer and wedge angles, and finds the tilt of the image
// about X from the surface angles.

#include <cstdint>

// Surface slots of the leveling steps, in the order of Lev_YSlopeHistUsedPeakIDs.
namespace SurfaceSlot {
inline constexpr int32_t LoFlank2 = 0;  // outer part of split flank 0
inline constexpr int32_t LoFlank = 1;   // flank 0, inner part
inline constexpr int32_t FlatArea = 2;  // flat land of a chamfered edge
inline constexpr int32_t HiFlank = 3;   // flank 1, inner part
inline constexpr int32_t HiFlank2 = 4;  // outer part of split flank 1
inline constexpr int32_t Count = 5;
}  // namespace SurfaceSlot

// A surface angle that was not found; readers treat kMissingAngleBound or less as
// missing.
inline constexpr double kMissingAngle = -1e20;
inline constexpr double kMissingAngleBound = -1e19;

// Entries of Lev_YSlopeHistUsedPeakIDs besides a peak's class index.
inline constexpr int32_t kSlotUnused = -1;
inline constexpr int32_t kSlotDerived = -2;

// The step function of step 13 (modes of StepMode).
void CalcAnalyseHist(int32_t mode);
