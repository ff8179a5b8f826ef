/*
 * Sets up the corners that the radius evaluation measures and gives each one a starting point.
 * ChooseRadiusSets has to run first: it writes the flank indices, UsedSets, SetCount and Bend into
 * the shared TRadiusRun, and the other two functions read them. FindTopRegionCenters then looks on
 * each cut line for the profile sample nearest the corner's bisector, and averages the envelope
 * directions of the two flanks. SetStartLengths comes last, since with Bend on it fails for a set
 * whose XScaleValid was not set by that averaging.
 */
#include "steps/evaluation/radius_sets.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

// Contour elements (Cut_Mask holds the element + 1).
constexpr int32_t kInnerFlank0 = 1;
constexpr int32_t kChamfer = 2;
constexpr int32_t kInnerFlank1 = 3;

constexpr int32_t kChamferEdge = 2;
constexpr int32_t kValidityFlankType = 2;  // an inner flank type whose fits use the validity bytes

// Writes the flank pair to the run and to the result lines together, so that both hold the same
// indices.
void UseSet(TRadiusRun& run, int32_t s, int32_t loFlank, int32_t hiFlank) {
  run.Sets[s].LoFlank = loFlank;
  run.Sets[s].HiFlank = hiFlank;
  GetLineAs<TIntAr>(VRK_LID_RC_TRusedLoFlank, 0).Set(s, loFlank);
  GetLineAs<TIntAr>(VRK_LID_RC_TRusedHiFlank, 0).Set(s, hiFlank);
}

void CheckFlanks(const TRadiusSet& set) {
  if (set.LoFlank < 0 || set.HiFlank < 0) Fail(ErrorCode::InvalidArgument);
}

// The bisector of the corner between two envelope lines: from their intersection
// along the half difference of their directions (into the material for a convex
// corner), half as long as the shorter line.
TdLine2D CornerBisector(const TdLine2D& lo, const TdLine2D& hi) {
  TdLine2D bisector;
  static_cast<TdPoint2D&>(bisector) = lo.Intersect(hi);
  // A rising flank (0.6, 0.8) and a falling flank (0.6, -0.8) give (0, -0.8), straight down from
  // the corner.
  bisector.Set((hi.DirX - lo.DirX) / 2, (hi.DirY - lo.DirY) / 2);
  bisector.Valid = true;
  bisector.Len = std::min(lo.Len, hi.Len) / 2;
  // A negative length on either line makes the minimum negative. Flipping length and direction
  // together describes the same stretch with a positive length.
  if (bisector.Len < 0) {
    bisector.Len = -bisector.Len;
    bisector.DirX = -bisector.DirX;
    bisector.DirY = -bisector.DirY;
  }
  return bisector;
}

// The sample index range [first, end) in which the top-region centres are searched.
struct TSampleRange {
  int32_t First = 0;
  int32_t End = 0;
};

// Runs from the low end of the lower flank's segment to the high end of the upper flank's, so both
// flanks and the corner between them are searched. With ZeroId 500, a step of 0.5 and loX -100,
// First is 500 - 200 = 300.
TSampleRange CenterSearchRange(const TRadiusRun& run, const TRadiusSet& set) {
  const TRadiusSettings& s = run.Settings;
  const double loX = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLoMeanX, 0).Get(set.LoFlank);
  const double hiX = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHiMeanX, 0).Get(set.HiFlank);
  const int64_t first = int64_t{s.ZeroId} + RoundToInt(loX / s.Step);
  const int64_t end = int64_t{s.ZeroId} + RoundToInt(hiX / s.Step);
  // Samples outside the line do not exist.
  const auto clip = [&](int64_t i) { return static_cast<int32_t>(std::clamp<int64_t>(i, 0, s.SampleCount)); };
  return TSampleRange{clip(first), clip(end)};
}

// The valid sample of the range nearest to the bisector; -1 when none is valid.
int32_t NearestSample(const TRadiusRun& run, int32_t k, TSampleRange range, const TdLine2D& bisector) {
  const TCutLineSamples& line = run.CutLines[k];
  int32_t nearest = -1;
  double nearestDistance = 1e200;
  for (int32_t i = range.First; i < range.End; ++i) {
    if (line.Valid[i] == 0) continue;
    const double distance = bisector.Distance(TdPoint2D(run.X[i], line.Heights[i]));
    // Strictly nearer, so of two samples at equal distance the one with the lower index stays.
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = i;
    }
  }
  return nearest;
}

void FindSetCenters(TRadiusRun& run, TRadiusSet& set) {
  CheckFlanks(set);
  const TBoolAr& segmentValid = GetLineAs<TBoolAr>(VRK_LID_Cut_SegMinMaxValid, 0);
  // A flank without a valid segment is no failure here: the set simply keeps its XScaleValid as it
  // was, and no centres are written.
  if (!segmentValid.Get(set.LoFlank) || !segmentValid.Get(set.HiFlank)) return;
  const TSampleRange range = CenterSearchRange(run, set);
  double sumLoX = 0, sumLoY = 0, sumHiX = 0, sumHiY = 0;
  int32_t count = 0;
  for (int32_t k = 0; k < run.Settings.LineCount; ++k) {
    const TdLine2DAr& envelope = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, k);
    const TdLine2D lo = envelope.Get(set.LoFlank);
    const TdLine2D hi = envelope.Get(set.HiFlank);
    if (!lo.Valid || !hi.Valid) continue;
    // Summed before the centre search, so a line with two valid envelopes counts towards the mean
    // directions even if no sample near its bisector is valid.
    sumLoX += lo.DirX;
    sumLoY += lo.DirY;
    sumHiX += hi.DirX;
    sumHiY += hi.DirY;
    ++count;
    const TdLine2D bisector = CornerBisector(lo, hi);
    const int32_t center = NearestSample(run, k, range, bisector);
    if (center < 0) continue;
    set.CenterId->Set(k, center);
    set.CenterPoint->Set(k, TdPoint2D(run.X[center], run.CutLines[k].Heights[center]));
    set.HalfAngle->Set(k, bisector);
    set.CenterValid->Set(k, true);
  }
  if (count == 0) return;
  const double loX = sumLoX / count, loY = sumLoY / count;
  const double hiX = sumHiX / count, hiY = sumHiY / count;
  // Length of the sum of the two mean directions: (0.6, 0.8) and (0.6, -0.8) add up to (1.2, 0),
  // which gives 1.2. Exactly opposite flanks give 0 and are refused.
  set.FlankSum = std::sqrt((hiX + loX) * (hiX + loX) + (hiY + loY) * (hiY + loY));
  if (set.FlankSum == 0) Fail(ErrorCode::UnusableValue);
  set.XScaleLo = std::sqrt(std::fabs(loX));
  set.XScaleHi = std::sqrt(std::fabs(hiX));
  set.XScaleValid = true;
}

}  // namespace

void ChooseRadiusSets(TRadiusRun& run) {
  const TRadiusSettings& s = run.Settings;
  run.ValidityFits = s.InnerFlankType0 == kValidityFlankType || s.InnerFlankType1 == kValidityFlankType;
  run.UsedSets = 0;
  run.Bend = false;
  // Tested before the single bend correction, so a chamfer with both inner flank types 0 gets its
  // two sets even when BendCorrectionSingle is also on.
  if (s.EdgeType == kChamferEdge && s.InnerFlankType0 == 0 && s.InnerFlankType1 == 0) {
    UseSet(run, 0, kInnerFlank0, kChamfer);
    UseSet(run, 1, kChamfer, kInnerFlank1);
    run.UsedSets = 2;
    run.Bend = true;
  } else if (s.BendCorrectionSingle) {
    UseSet(run, 0, kInnerFlank0, kInnerFlank1);
    run.UsedSets = 1;
    run.Bend = true;
  }
  // Without bend correction UsedSets stays 0 and no centres are searched, yet SetCount is 1 so
  // that set 0 still gets a start length.
  run.SetCount = std::max(run.UsedSets, 1);
  SetParamValue<int32_t>(VRK_PID_RadRes_TRUsedSets, run.UsedSets);
}

void FindTopRegionCenters(TRadiusRun& run) {
  for (int32_t s = 0; s < run.UsedSets; ++s) {
    TRadiusSet& set = run.Sets[s];
    FindSetCenters(run, set);
    if (!set.XScaleValid) continue;
    GetLineAs<TDoubleAr>(VRK_LID_RC_TRXScaleLo, 0).Set(s, set.XScaleLo);
    GetLineAs<TDoubleAr>(VRK_LID_RC_TRXScaleHi, 0).Set(s, set.XScaleHi);
    GetLineAs<TBoolAr>(VRK_LID_RC_TRXScaleValid, 0).Set(s, true);
  }
}

void SetStartLengths(TRadiusRun& run) {
  const TRadiusSettings& s = run.Settings;
  const TDoubleAr& loMean = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLoMeanX, 0);
  const TDoubleAr& hiMean = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHiMeanX, 0);
  for (int32_t i = 0; i < run.SetCount; ++i) {
    TRadiusSet& set = run.Sets[i];
    if (run.Bend) CheckFlanks(set);
    // Without bend correction no flank pair was assigned to the set, so the inner flanks are taken
    // directly.
    const int32_t lo = run.Bend ? set.LoFlank : kInnerFlank0;
    const int32_t hi = run.Bend ? set.HiFlank : kInnerFlank1;
    // Twice the middle of each flank's segment, the farther one in samples.
    const double loSpan = -(loMean.Get(lo) + hiMean.Get(lo));
    const double hiSpan = hiMean.Get(hi) + loMean.Get(hi);
    // A lower flank from -120 to -80 spans 200 and an upper one from 70 to 110 spans 180; at a
    // step of 0.5 the larger gives 400 samples.
    set.StartLength = RoundToInt(std::max(loSpan, hiSpan) / s.Step);
    // A given length of 0 also replaces the computed one; only a negative value leaves it in
    // place.
    if (s.StartAutoFit >= 0) set.StartLength = RoundToInt(s.StartAutoFit / s.Step);
    if (run.Bend) {
      if (!set.XScaleValid) Fail(ErrorCode::InvalidArgument);
    } else {
      // Clears the lowest bit, so an odd length drops to the even one below, 401 to 400.
      // Bend-corrected sets keep odd lengths.
      set.StartLength &= ~1;
    }
  }
}
