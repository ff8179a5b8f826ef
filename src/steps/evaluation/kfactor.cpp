/*
 * Measures the K-factor of each cut line and rates the results. CalcKFactor hands RunEvaluation
 * two callbacks: MeasureKFactor, which fills the KF lines, and CalcKFactorStats, which condenses
 * four of them into result slots. A measurement copies and filters the raw heights, fits both
 * flank lines of each cut line, then derives the break-off points and lengths from those flanks.
 * Values are rated as they are stored, and outliers lose their rating at the end, once the sums
 * over all lines are complete. The engine's line table carries the data from the measurement to
 * the statistics.
 */
#include "steps/evaluation/kfactor.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/step_rows.h"
#include "imaging/profile_filters.h"
#include "steps/evaluation/evaluation_frame.h"
#include "steps/evaluation/kfactor_flanks.h"
#include "steps/evaluation/kfactor_points.h"
#include "steps/geometry/contour_envelope.h"

namespace {

// The four values: each line with its rating criterion, which is also the number of
// its result slot.
enum TKFactorValue { kFactor, kRadius, kLenA, kLenB, kValueCount };
struct TRatedValue {
  int32_t Line;
  int32_t Criterion;
};
// Entries stand in the order of TKFactorValue, since the same number indexes this table and the
// running sums.
constexpr TRatedValue kRatedValues[kValueCount] = {
    {VRK_LID_KF_Factor, 11}, {VRK_LID_KF_Radius, 12}, {VRK_LID_KF_LenA, 13}, {VRK_LID_KF_LenB, 14}};
// The work mask of the fitted flank sources holds one byte per sample up to this many.
constexpr int64_t kLongestMaskedLine = 268435455;

struct TKFactorSettings {
  int32_t LineCount = 0;    // n
  int32_t SampleCount = 0;  // L
  int32_t ZeroId = 0;       // j0
  double Step = 0;          // dx
  TFlankSettings Flanks;
  TBreakOffSettings BreakOff;
  // Nonzero marks an edge that lacks this inner flank.
  int32_t InnerFlankType0 = 0, InnerFlankType1 = 0;
};

TKFactorSettings ReadSettings() {
  TKFactorSettings s;
  s.LineCount = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  s.SampleCount = ParamValue<int32_t>(VRK_PID_CutRes_CutLen);
  s.ZeroId = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  s.Step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  TFlankSettings& f = s.Flanks;
  f.CutLineFilter = ParamValue<double>(VRK_PID_Fix_Cut_CutLineLoFlt);
  f.KFactorFilter = ParamValue<double>(VRK_PID_Fix_KF_KFCutLineLoFlt);
  // In each pair of bounds below, element 0 is the start and element 1 the end of the range, as
  // PlanFlanks expects them.
  f.ManualContour = ParamValue<bool>(VRK_PID_Lev_useManCont);
  f.ManualLower[0] = ParamValue<double>(VRK_PID_Cut_ManRegLo_1);
  f.ManualLower[1] = ParamValue<double>(VRK_PID_Cut_ManRegHi_1);
  f.ManualUpper[0] = ParamValue<double>(VRK_PID_Cut_ManRegLo_3);
  f.ManualUpper[1] = ParamValue<double>(VRK_PID_Cut_ManRegHi_3);
  f.OwnRanges = ParamValue<bool>(VRK_PID_KF_UseManRanges);
  f.OwnLower[0] = ParamValue<double>(VRK_PID_KF_ManStartL1);
  f.OwnLower[1] = ParamValue<double>(VRK_PID_KF_ManEndL1);
  f.OwnUpper[0] = ParamValue<double>(VRK_PID_KF_ManStartL3);
  f.OwnUpper[1] = ParamValue<double>(VRK_PID_KF_ManEndL3);
  f.EvalMode = ParamValue<int32_t>(VRK_PID_KF_EvalMode);
  f.RefFlank = ParamValue<int32_t>(VRK_PID_KF_RefFlank);
  f.FixedAngleDegrees = ParamValue<double>(VRK_PID_KF_FixedAngle);
  TBreakOffSettings& b = s.BreakOff;
  b.Threshold = ParamValue<double>(VRK_PID_KF_BreakOffThres);
  b.AreaMode = ParamValue<bool>(VRK_PID_KF_CalcModeAB);
  b.AreaFactor = ParamValue<double>(VRK_PID_KF_CalcFactorAB);
  b.Iso13715 = ParamValue<bool>(VRK_PID_KF_ISO13715);
  const TFormTypeParams& form = EngineState().FormTypeParams;
  s.InnerFlankType0 = form.FlankTypeI0->Value;
  s.InnerFlankType1 = form.FlankTypeI1->Value;
  return s;
}

// An edge without one inner flank is measured from the other one at the fixed
// angle; without both it has no K-factor.
void CheckInnerFlanks(const TKFactorSettings& s) {
  const bool without0 = s.InnerFlankType0 != 0, without1 = s.InnerFlankType1 != 0;
  if (without0 && without1) Fail(ErrorCode::InvalidArgument);
  if (!without0 && !without1) return;
  // With flank 0 missing the reference must be 1: PlanFlanks then gives the lower line the
  // fixed-angle source, and the upper line, which exists, is the one fitted.
  const int32_t reference = without0 ? 1 : 0;
  if (s.Flanks.EvalMode != 1 || s.Flanks.RefFlank != reference) Fail(ErrorCode::InvalidArgument);
}

// A plain line of n elements.
template <class Array>
Array& SizedLine(int32_t id, int32_t n) {
  Array& line = GetLineAs<Array>(id, 0);
  line.SetSize(n);
  return line;
}

// The lines a run writes, bound once.
struct TKFactorLines {
  // The pointers refer to arrays of the line table; nothing here is owned.
  TdPoint2DAr* LowPoint;
  TdPoint2DAr* HighPoint;
  TdPoint2DAr* TopPoint;
  TdPoint2DAr* RadiusPoint;
  TdLine2DAr* LowLine;
  TdLine2DAr* HighLine;
  TDoubleAr* Factor;
  TDoubleAr* Radius;
  TDoubleAr* LenA;
  TDoubleAr* LenB;
  TShortAr* AreaSign;
  TdPoint2DAr* IsoA;
  TdPoint2DAr* IsoB;
};

// The lines of n elements: points and lines default, the values and the area sign 0
// (filling a line fails with -123 when there is no cut line).
TKFactorLines ResetResultLines(int32_t n) {
  // The initializers follow the member order of TKFactorLines. Neighbours often share a type, so a
  // swap such as LenA for LenB would compile unnoticed.
  const TKFactorLines out = {
      &SizedLine<TdPoint2DAr>(VRK_LID_KF_KFLoPt, n),  &SizedLine<TdPoint2DAr>(VRK_LID_KF_KFHiPt, n),
      &SizedLine<TdPoint2DAr>(VRK_LID_KF_KFTopPt, n), &SizedLine<TdPoint2DAr>(VRK_LID_KF_KRDeltaPt, n),
      &SizedLine<TdLine2DAr>(VRK_LID_KF_LoLine, n),   &SizedLine<TdLine2DAr>(VRK_LID_KF_HiLine, n),
      &SizedLine<TDoubleAr>(VRK_LID_KF_Factor, n),    &SizedLine<TDoubleAr>(VRK_LID_KF_Radius, n),
      &SizedLine<TDoubleAr>(VRK_LID_KF_LenA, n),      &SizedLine<TDoubleAr>(VRK_LID_KF_LenB, n),
      &SizedLine<TShortAr>(VRK_LID_KF_ArSign, n),     &SizedLine<TdPoint2DAr>(VRK_LID_KF_IsoA, n),
      &SizedLine<TdPoint2DAr>(VRK_LID_KF_IsoB, n)};
  // Cut lines that StorePoints leaves out keep these zeros instead of values from an earlier run.
  for (TDoubleAr* values : {out.Factor, out.Radius, out.LenA, out.LenB}) values->FillAll(0);
  out.AreaSign->FillAll(0);
  return out;
}

// KF_CutFlt: a copy of the raw heights of every cut line, of L samples each.
void CopyRawHeights(const TKFactorSettings& s) {
  SetLineSubArrayCount(VRK_LID_KF_CutFlt, s.LineCount);
  for (int32_t c = 0; c < s.LineCount; ++c) {
    const TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, c);
    // The later steps index the copy by the common sample count, so a line of another length must
    // fail here.
    if (raw.Count != s.SampleCount) Fail(ErrorCode::IndexOutside);
    // LowPass filters in place, which is why it gets a copy and the raw heights stay unfiltered.
    GetLineAs<TDoubleAr>(VRK_LID_KF_CutFlt, c).Assign(&raw);
  }
}

// The K-factor's own low-pass over the valid range of each cut line, when its
// length spans more than one sample; a range is cut to the line's samples.
void LowPass(const TKFactorSettings& s) {
  const double length = s.Flanks.KFactorFilter;
  // Written as a negation so that a NaN length also skips the filter.
  if (!(length > 0)) return;
  // A length of 2.5 at a step of 0.5 gives a width of 5 samples.
  const int32_t width = TruncToInt(length / s.Step);
  if (width <= 1) return;
  const TIntAr& firstValid = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0);
  const TIntAr& lastValid = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0);
  TFourierTables tables;
  for (int32_t c = 0; c < s.LineCount; ++c) {
    const int32_t first = std::max(firstValid.Get(c), 0);
    const int32_t last = std::min(lastValid.Get(c), s.SampleCount - 1);
    // At least two samples are needed; an empty or single-sample range is left unfiltered.
    if (first >= last) continue;
    const int32_t samples = last - first + 1;
    double* heights = GetLineAs<TDoubleAr>(VRK_LID_KF_CutFlt, c).GetData() + first;
    // The cutoff is the number of whole filter widths in the range: 1000 samples at width 5 give
    // 200. A range shorter than the width would give 0 and is raised to 1.
    ProfileFFTFilter(heights, samples, std::max(1, samples / width), false, tables);
  }
}

// X[0] = -j0 dx, each further abscissa one step on from the one before.
std::vector<double> Abscissae(const TKFactorSettings& s) {
  // Needs at least one sample, as x[0] is written unconditionally.
  std::vector<double> x(static_cast<size_t>(s.SampleCount));
  // With j0 = 2 and a step of 0.5 the abscissae run -1, -0.5, 0, 0.5. Because they are summed up,
  // the one at j0 may miss 0 by a rounding error.
  x[0] = -static_cast<double>(s.ZeroId) * s.Step;
  for (size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + s.Step;
  return x;
}

// Builds a view of one cut line: X, Z, Valid and Classes point into `x` and the line table, so
// these must outlive the result and keep their size. Z is the K-factor's own filtered copy, while
// the validity flags come from the cut line itself.
TKFactorLine LoadLine(int32_t c, const TKFactorSettings& s, const std::vector<double>& x, bool withClasses) {
  const TdLBuffer& cut = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, c);
  if (cut.Count != s.SampleCount) Fail(ErrorCode::IndexOutside);
  TKFactorLine line;
  line.X = x.data();
  line.Z = GetLineAs<TDoubleAr>(VRK_LID_KF_CutFlt, c).GetData();
  line.Valid = cut.ValidEnabled ? cut.Valid : nullptr;
  // The class mask is fetched, and its length checked, only when a flank is fitted by contour
  // class; otherwise its absence or length does not matter.
  if (withClasses) {
    const TIntAr& classes = GetLineAs<TIntAr>(VRK_LID_Cut_Mask, c);
    if (classes.Count != s.SampleCount) Fail(ErrorCode::IndexOutside);
    line.Classes = classes.GetData();
  }
  line.Count = s.SampleCount;
  line.ZeroId = s.ZeroId;
  line.Step = s.Step;
  line.EnvelopeLower = EnvelopeLine(c, EnvelopeElement::InnerFlank0);
  line.EnvelopeUpper = EnvelopeLine(c, EnvelopeElement::InnerFlank1);
  // The outer ends of the two segments limit the samples on which a fixed-angle line may come to
  // rest.
  line.LowerSegmentStart = FittedSegment(c, EnvelopeElement::InnerFlank0).Low;
  line.UpperSegmentEnd = FittedSegment(c, EnvelopeElement::InnerFlank1).High;
  return line;
}

// The running sums of the four values for the exclusion.
using TKFactorSums = std::array<TRatedSum, kValueCount>;

// Criterion and sum change together, so the count handed to the exclusion matches the lines rated
// in this run.
void Rate(int32_t c, TKFactorValue value, double v, TKFactorSums& sums) {
  SetRatingCriterion(c, kRatedValues[value].Criterion, true);
  sums[value].Sum += v;
  ++sums[value].Count;
}

// Stores in stages and stops at the first one the line did not reach. Without points it keeps its
// reset values; with points but no measurement it gets only A, B and the area sign; a full
// measurement adds the lengths and the factor.
void StorePoints(int32_t c, const TKFactorPoints& p, bool iso, const TKFactorLines& out, TKFactorSums& sums) {
  if (!p.Points) return;
  out.LowPoint->Set(c, p.A);
  out.HighPoint->Set(c, p.B);
  out.AreaSign->Set(c, p.AreaSign);
  if (!p.Measured) return;
  out.LenA->Set(c, p.LenA);
  out.LenB->Set(c, p.LenB);
  out.Factor->Set(c, p.Factor);
  Rate(c, kLenA, p.LenA, sums);
  Rate(c, kLenB, p.LenB, sums);
  // The ISO variant ends here: the factor is stored but unrated, and the radius keeps its 0.
  if (iso) {
    out.IsoA->Set(c, p.IsoA);
    out.IsoB->Set(c, p.IsoB);
    return;
  }
  Rate(c, kFactor, p.Factor, sums);
  // A line without a radius still counts for the factor and both lengths.
  if (!p.HasRadius) return;
  out.RadiusPoint->Set(c, p.RadiusPoint);
  out.Radius->Set(c, p.Radius);
  Rate(c, kRadius, p.Radius, sums);
}

// The four exclusions one after the other: each sees only its own criterion.
void ExcludeOutliers(const TKFactorSums& sums) {
  const int32_t exclude = OutlierExclusionCount(StepId::KFactor);
  for (int32_t v = 0; v < kValueCount; ++v) {
    const TRatedValue& rated = kRatedValues[v];
    ExcludeOutlyingLines(GetLineAs<TDoubleAr>(rated.Line, 0), rated.Criterion, sums[v], exclude);
  }
}

// The order matters: the settings are checked before any line is written, the heights are copied
// before LowPass changes them, and both loops read the filtered copy.
void MeasureKFactor() {
  const TKFactorSettings s = ReadSettings();
  CheckInnerFlanks(s);
  CopyRawHeights(s);
  const TKFactorLines out = ResetResultLines(s.LineCount);
  LowPass(s);
  const TFlankPlans plans = PlanFlanks(s.Flanks, s.ZeroId, s.Step);
  std::vector<char> mask;
  if (plans.NeedsMask()) {
    if (s.SampleCount > kLongestMaskedLine) Fail(ErrorCode::UnusableValue);
    // One mask serves all cut lines; each fit that uses it rewrites every byte, and its size must
    // equal the sample count.
    mask.resize(static_cast<size_t>(s.SampleCount));
  }
  const std::vector<double> x = Abscissae(s);

  // Kept for all cut lines, because the second loop measures against the joined flanks of the
  // first.
  std::vector<TKFactorFlanks> flanks(static_cast<size_t>(s.LineCount));
  for (int32_t c = 0; c < s.LineCount; ++c) {
    flanks[c] = FitKFactorFlanks(LoadLine(c, s, x, plans.NeedsClasses()), plans, mask);
    out.LowLine->Set(c, flanks[c].Lower);
    out.HighLine->Set(c, flanks[c].Upper);
    // Without two usable flank lines there is no intersection, and the top point stays at its
    // default.
    if (flanks[c].HasTop()) out.TopPoint->Set(c, flanks[c].Top);
  }

  // Taken from the mean segment ends of the inner flanks, so one pair of bounds applies to every
  // cut line.
  const TBreakOffBounds bounds =
      BreakOffBounds(SegmentRange(EnvelopeElement::InnerFlank0).LowMean,
                     SegmentRange(EnvelopeElement::InnerFlank1).HighMean, s.ZeroId, s.Step);
  // Two buffers of one line's length, allocated once and lent to each measurement.
  TKFactorScratch scratch{std::vector<double>(x.size()), std::vector<double>(x.size())};
  TKFactorSums sums;
  for (int32_t c = 0; c < s.LineCount; ++c) {
    // Such a line gets neither points nor ratings, so it does not enter the sums.
    if (!flanks[c].HasTop()) continue;
    const TKFactorPoints points =
        MeasureKFactorPoints(LoadLine(c, s, x, false), flanks[c], bounds, s.BreakOff, scratch);
    StorePoints(c, points, s.BreakOff.Iso13715, out, sums);
  }
  ExcludeOutliers(sums);
}

}  // namespace

void CalcKFactorStats() {
  for (const TRatedValue& rated : kRatedValues) {
    // The criterion is passed twice: first to choose the rated lines, then as the number of the
    // result slot.
    FillRatedStatistics(GetLineAs<TDoubleAr>(rated.Line, 0), rated.Criterion, rated.Criterion);
  }
}

void CalcKFactor(int32_t mode) {
  RunEvaluation(StepId::KFactor, mode, MeasureKFactor, CalcKFactorStats);
}
