#pragma once
// The two flank lines of the K-factor on one cut line. Each flank line comes from one
// of five sources: the envelope line of the cut contour, a fit over the samples of
// the flank's contour class, a fit over a manual contour region, a fit over the
// K-factor's own range, or (for one flank only) a line at a fixed opening angle from
// the other flank that rests on the profile. When both lines exist they are joined
// at their intersection T: the lower line ends there and the upper line starts there.

#include <cstdint>
#include <vector>

#include "base/plane_geometry.h"

// One cut line as the K-factor reads it. The arrays hold Count samples each.
struct TKFactorLine {
  const double* X = nullptr;        // abscissae, X[j0] near 0
  const double* Z = nullptr;        // the K-factor's low-passed heights
  const uint8_t* Valid = nullptr;   // validity bytes of the cut line; null: all valid
  const int32_t* Classes = nullptr; // contour class per sample (element + 1); null when unused
  int32_t Count = 0;
  int32_t ZeroId = 0;  // j0
  double Step = 0;     // dx
  // The envelope lines of the inner flanks and the fitted start of the lower and the
  // fitted end of the upper one (x relative to the cut centre).
  TdLine2D EnvelopeLower, EnvelopeUpper;
  double LowerSegmentStart = 0;
  double UpperSegmentEnd = 0;

  bool IsValid(int64_t i) const { return Valid == nullptr || Valid[i] != 0; }
};

// Where a flank line comes from.
enum class TFlankSource : int32_t {
  Envelope = 0,       // the envelope line of the inner flank
  ContourClass = 1,   // fit over the samples of the flank's contour class
  ManualContour = 2,  // fit over the manual contour region of the flank
  OwnRange = 3,       // fit over the K-factor's own range of the flank
  FixedAngle = 4,     // at the fixed opening angle from the other flank
};

// A sample index range first .. last (inclusive), as computed from the settings; it
// may lie partly or wholly outside the line. Finite is false when a bound was not a
// number or infinite.
struct TSampleRange {
  int64_t First = 0;
  int64_t Last = -1;
  bool Finite = true;
};

struct TFlankPlan {
  TFlankSource Source = TFlankSource::Envelope;
  TSampleRange Range;  // sources 2 and 3
};

struct TFlankPlans {
  TFlankPlan Lower, Upper;
  double FixedAngle = 0;  // opening angle of source 4, radians
  bool NeedsMask() const;
  bool NeedsClasses() const;
};

// The settings that decide the flank sources, as read from the parameters.
struct TFlankSettings {
  double CutLineFilter = 0;      // Fix_Cut_CutLineLoFlt
  double KFactorFilter = 0;      // Fix_KF_KFCutLineLoFlt
  bool ManualContour = false;    // Lev_useManCont
  double ManualLower[2] = {};    // Cut_ManRegLo_1, Cut_ManRegHi_1
  double ManualUpper[2] = {};    // Cut_ManRegLo_3, Cut_ManRegHi_3
  bool OwnRanges = false;        // KF_UseManRanges
  double OwnLower[2] = {};       // KF_ManStartL1, KF_ManEndL1
  double OwnUpper[2] = {};       // KF_ManStartL3, KF_ManEndL3
  int32_t EvalMode = 0;          // 1: one flank at the fixed angle
  int32_t RefFlank = 0;          // the flank the fixed-angle line follows: 0 lower, 1 upper
  double FixedAngleDegrees = 0;  // KF_FixedAngle
};

// The sources and ranges of both flanks for a grid of step dx with the zero index j0.
TFlankPlans PlanFlanks(const TFlankSettings& settings, int32_t zeroId, double step);

struct TKFactorFlanks {
  TdLine2D Lower, Upper;  // not Valid where a flank has no line
  TdPoint2D Top;          // T, set when both lines are valid
  bool HasTop() const { return Lower.Valid && Upper.Valid; }
};

// The flank lines of one cut line. `mask` is the caller's scratch of Count bytes
// (used by the fitted sources). A fit that fails leaves its line not valid; a manual
// range starting beyond the line, or with a bound that is not finite, fails with
// -104 and one ending below -1 with -123; flank lines that are parallel, or steeper
// than 1e-14 in x at the join, fail with -104.
TKFactorFlanks FitKFactorFlanks(const TKFactorLine& line, const TFlankPlans& plans, std::vector<char>& mask);
