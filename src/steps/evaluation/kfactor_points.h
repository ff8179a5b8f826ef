#pragma once
// The break-off points A and B of the K-factor on one cut line and the values
// measured from them: LenA and LenB (the distances of A and B from the top point T,
// or with the ISO 13715 variant from the opposite flank line), the K-factor
// LenA / LenB and the K radius.

#include <cstdint>
#include <vector>

#include "base/plane_geometry.h"
#include "steps/evaluation/kfactor_flanks.h"

struct TBreakOffSettings {
  double Threshold = 0;    // KF_BreakOffThres: distance below which the profile meets its flank line
  bool AreaMode = false;   // KF_CalcModeAB: A and B from the area between profile and flank line
  double AreaFactor = 0;   // KF_CalcFactorAB
  bool Iso13715 = false;   // KF_ISO13715
};

// The search bounds of the break-off points: the sample of the mean start of the
// lower inner flank (a0) and of the mean end of the upper inner flank (b0) over all
// cut lines.
struct TBreakOffBounds {
  int64_t Lower = 0;
  int64_t Upper = 0;
};
TBreakOffBounds BreakOffBounds(double lowerFlankStart, double upperFlankEnd, int32_t zeroId, double step);

// What one cut line gives. Points is set once A and B are found; Measured once the
// lengths are (the line is skipped otherwise and keeps its values 0).
struct TKFactorPoints {
  bool Points = false;
  bool Measured = false;
  TdPoint2D A, B;
  int16_t AreaSign = 0;  // bit 0: profile above the lower line over A .. j0; bit 1: above the upper over j0 .. B
  double LenA = 0, LenB = 0;
  double Factor = 0;
  TdPoint2D IsoA, IsoB;  // ISO 13715: feet of the perpendiculars from A and B
  bool HasRadius = false;
  double Radius = 0;
  TdPoint2D RadiusPoint;
};

// Scratch of the distance profiles, Count doubles each, kept by the caller for all
// cut lines.
struct TKFactorScratch {
  std::vector<double> Distance;  // |flank(x) - z|, smoothed
  std::vector<double> Height;    // z - flank(x)
};

// A, B and the values of one cut line whose flank lines are both valid. -104 for a
// flank line steeper than 1e-14 in x and, with the ISO variant, for a break-off point
// on the opposite flank line.
TKFactorPoints MeasureKFactorPoints(const TKFactorLine& line, const TKFactorFlanks& flanks,
                                    const TBreakOffBounds& bounds, const TBreakOffSettings& settings,
                                    TKFactorScratch& scratch);
