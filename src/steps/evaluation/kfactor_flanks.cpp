#include "steps/evaluation/kfactor_flanks.h"

#include <algorithm>
#include <cmath>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/rounding.h"

namespace {

using pmath::kPi;
// Contour classes of the inner flanks in the class mask (element + 1).
constexpr int32_t kLowerClass = 2;
constexpr int32_t kUpperClass = 4;
// A fixed-angle line is first raised this far above its reference, so that the
// sample nearest to it is the one it rests on when lowered onto the profile.
constexpr double kRaise = 100000;
constexpr double kFarAway = 1e100;

// trunc(value) saturated to the int range; false for a value that is not finite.
bool TruncIndex(double value, int64_t* index) {
  if (!std::isfinite(value)) return false;
  *index = TruncToInt(value);
  return true;
}

// A manual contour region: both positions are taken to indices after j0 is added.
TSampleRange ContourRegionRange(const double (&bounds)[2], int32_t zeroId, double step) {
  TSampleRange range;
  range.Finite = TruncIndex(bounds[0] / step + zeroId, &range.First) &&
                 TruncIndex(bounds[1] / step + zeroId, &range.Last);
  return range;
}

// The K-factor's own range: truncated to samples before j0 is added.
TSampleRange OwnRange(const double (&bounds)[2], int32_t zeroId, double step) {
  TSampleRange range;
  range.Finite = TruncIndex(bounds[0] / step, &range.First) && TruncIndex(bounds[1] / step, &range.Last);
  range.First += zeroId;
  range.Last += zeroId;
  return range;
}

TSampleRange ClipToLine(TSampleRange range, int32_t count) {
  range.First = std::max<int64_t>(range.First, 0);
  range.Last = std::min<int64_t>(range.Last, int64_t{count} - 1);
  return range;
}

// The flagged samples of the fitted sources, in the caller's mask.
void SelectClass(const TKFactorLine& line, int32_t flankClass, std::vector<char>& mask) {
  SARVELS_DCHECK(line.Classes != nullptr && mask.size() == static_cast<size_t>(line.Count));
  for (int32_t i = 0; i < line.Count; ++i) mask[i] = line.Classes[i] == flankClass && line.IsValid(i) ? 1 : 0;
}

// The valid samples of a range. The bounds are tested as clearing the bytes before
// and after the range tests them: a start beyond the line is -104, an end below -1
// is -123; a range that only reaches outside the line is cut to it.
void SelectRange(const TKFactorLine& line, const TSampleRange& range, std::vector<char>& mask) {
  if (!range.Finite || range.First > line.Count) Fail(ErrorCode::UnusableValue);
  if (range.Last < -1) Fail(ErrorCode::IndexOutside);
  SARVELS_DCHECK(mask.size() == static_cast<size_t>(line.Count));
  const TSampleRange inside = ClipToLine(range, line.Count);
  for (int32_t i = 0; i < line.Count; ++i) {
    mask[i] = i >= inside.First && i <= inside.Last && line.IsValid(i) ? 1 : 0;
  }
}

// The regression line over the flagged samples; not valid when the fit fails (fewer
// than two samples, all at one x).
TdLine2D FitOverMask(const TKFactorLine& line, const std::vector<char>& mask) {
  try {
    return TdLine2D(line.X, line.Z, mask.data(), line.Count);
  } catch (const TErr&) {
    return TdLine2D();
  }
}

TdLine2D FlankLine(const TKFactorLine& line, const TFlankPlan& plan, int32_t flankClass,
                   const TdLine2D& envelope, std::vector<char>& mask) {
  switch (plan.Source) {
    case TFlankSource::Envelope: return envelope;
    case TFlankSource::ContourClass: SelectClass(line, flankClass, mask); break;
    case TFlankSource::ManualContour:
    case TFlankSource::OwnRange: SelectRange(line, plan.Range, mask); break;
    case TFlankSource::FixedAngle: return TdLine2D();
  }
  return FitOverMask(line, mask);
}

// A line at `angle` (radians) with the start, length and flag of `reference`, lowered
// onto the profile: its start becomes the valid sample of the range nearest to it
// while it lies far above the profile (the first of equal distance). Not valid when
// the range has no valid sample or the nearest one is sample 0.
TdLine2D RestingLine(const TKFactorLine& line, const TdLine2D& reference, double angle, TSampleRange range) {
  TdLine2D resting;
  resting.x = reference.x;
  resting.y = reference.y + kRaise;
  resting.DirX = pmath::Cos(angle);
  resting.DirY = pmath::Sin(angle);
  resting.Len = reference.Len;
  resting.Valid = reference.Valid;
  const TSampleRange inside = ClipToLine(range, line.Count);
  double nearest = kFarAway;
  int64_t support = -1;
  for (int64_t i = inside.First; i <= inside.Last; ++i) {
    if (!line.IsValid(i)) continue;
    const double distance = resting.Distance(TdPoint2D(line.X[i], line.Z[i]));
    if (distance < nearest) {
      nearest = distance;
      support = i;
    }
  }
  if (support < 1) return TdLine2D();
  resting.x = line.X[support];
  resting.y = line.Z[support];
  return resting;
}

int64_t SamplesOf(double x, double step) { return TruncToInt(x / step); }

// The lower line follows the upper one at the opening angle; it rests on the samples
// from the start of the lower flank's segment up to j0.
TdLine2D LowerAtFixedAngle(const TKFactorLine& line, const TdLine2D& upper, double opening) {
  const TSampleRange range{SamplesOf(line.LowerSegmentStart, line.Step) + line.ZeroId, line.ZeroId};
  return RestingLine(line, upper, upper.Angle() - (opening + kPi), range);
}

// The upper line follows the lower one; it rests on the samples from j0 up to the end
// of the upper flank's segment.
TdLine2D UpperAtFixedAngle(const TKFactorLine& line, const TdLine2D& lower, double opening) {
  const TSampleRange range{line.ZeroId, line.ZeroId + SamplesOf(line.UpperSegmentEnd, line.Step)};
  return RestingLine(line, lower, lower.Angle() + (opening - kPi), range);
}

// The lower line ends at T; the upper line starts at T and keeps the x of its end.
void JoinAtTop(TKFactorFlanks& flanks) {
  flanks.Top = flanks.Lower.Intersect(flanks.Upper);
  flanks.Lower.SetEndX(flanks.Top.x);
  const double upperEndX = flanks.Upper.GetEndPoint().x;
  flanks.Upper.x = flanks.Top.x;
  flanks.Upper.y = flanks.Top.y;
  flanks.Upper.SetEndX(upperEndX);
}

}  // namespace

bool TFlankPlans::NeedsMask() const {
  auto fitted = [](const TFlankPlan& plan) {
    return plan.Source == TFlankSource::ContourClass || plan.Source == TFlankSource::ManualContour ||
           plan.Source == TFlankSource::OwnRange;
  };
  return fitted(Lower) || fitted(Upper);
}

bool TFlankPlans::NeedsClasses() const {
  return Lower.Source == TFlankSource::ContourClass || Upper.Source == TFlankSource::ContourClass;
}

TFlankPlans PlanFlanks(const TFlankSettings& settings, int32_t zeroId, double step) {
  // Later rules override earlier ones. Filter lengths that differ (or do not compare)
  // mean that the envelope lines were fitted to other heights than the K-factor's.
  TFlankSource source = TFlankSource::Envelope;
  if (!(settings.CutLineFilter == settings.KFactorFilter)) {
    source = settings.ManualContour ? TFlankSource::ManualContour : TFlankSource::ContourClass;
  }
  if (settings.OwnRanges) source = TFlankSource::OwnRange;

  TFlankPlans plans;
  plans.Lower.Source = plans.Upper.Source = source;
  if (source == TFlankSource::ManualContour) {
    plans.Lower.Range = ContourRegionRange(settings.ManualLower, zeroId, step);
    plans.Upper.Range = ContourRegionRange(settings.ManualUpper, zeroId, step);
  } else if (source == TFlankSource::OwnRange) {
    plans.Lower.Range = OwnRange(settings.OwnLower, zeroId, step);
    plans.Upper.Range = OwnRange(settings.OwnUpper, zeroId, step);
  }
  if (settings.EvalMode == 1) {
    (settings.RefFlank != 0 ? plans.Lower : plans.Upper).Source = TFlankSource::FixedAngle;
  }
  plans.FixedAngle = settings.FixedAngleDegrees * kPi / 180;
  return plans;
}

TKFactorFlanks FitKFactorFlanks(const TKFactorLine& line, const TFlankPlans& plans, std::vector<char>& mask) {
  TKFactorFlanks flanks;
  flanks.Lower = FlankLine(line, plans.Lower, kLowerClass, line.EnvelopeLower, mask);
  flanks.Upper = FlankLine(line, plans.Upper, kUpperClass, line.EnvelopeUpper, mask);
  if (plans.Lower.Source == TFlankSource::FixedAngle && flanks.Upper.Valid) {
    flanks.Lower = LowerAtFixedAngle(line, flanks.Upper, plans.FixedAngle);
  } else if (plans.Upper.Source == TFlankSource::FixedAngle && flanks.Lower.Valid) {
    flanks.Upper = UpperAtFixedAngle(line, flanks.Lower, plans.FixedAngle);
  }
  if (flanks.HasTop()) JoinAtTop(flanks);
  return flanks;
}
