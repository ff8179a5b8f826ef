/*
 * Reads the envelope lines and fitted segment limits of the contour elements from the line
 * registry and condenses the limits into a minimum, maximum and mean per element. The results go
 * back to the registry as seven parallel lines indexed by element, from which SegmentRange
 * assembles one record. CalcSegmentRanges therefore needs the envelope and segment lines of all
 * cut lines filled beforehand, and its results go stale when those change.
 */
#include "steps/geometry/contour_envelope.h"

#include <array>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

// The range lines in the order of TSegmentRange's doubles.
constexpr std::array<int32_t, 6> kRangeLines = {VRK_LID_Cut_SegLoMinX, VRK_LID_Cut_SegLoMaxX,
                                                VRK_LID_Cut_SegLoMeanX, VRK_LID_Cut_SegHiMinX,
                                                VRK_LID_Cut_SegHiMaxX, VRK_LID_Cut_SegHiMeanX};

TDoubleAr& RangeLine(int32_t id) { return GetLineAs<TDoubleAr>(id, 0); }
TBoolAr& RangeValidLine() { return GetLineAs<TBoolAr>(VRK_LID_Cut_SegMinMaxValid, 0); }

// Running extremes and sums of one element's segment limits.
struct TLimitStats {
  // The zeros are placeholders, not extremes: without the first flag, a Min of 0 would win over
  // positive limits.
  double Min = 0, Max = 0, Sum = 0;

  // The first value sets both extremes; later ones move one of them.
  void Add(double v, bool first) {
    Sum += v;
    if (first) {
      Min = Max = v;
    } else if (v < Min) {
      Min = v;
    } else if (v > Max) {
      Max = v;
    }
  }
};

// One Count serves both limits because they are added in pairs.
struct TElementStats {
  TLimitStats Low, High;
  int32_t Count = 0;
};

}  // namespace

std::array<bool, EnvelopeElement::Count> ElementsOfFormType() {
  const TFormTypeParams& form = EngineState().FormTypeParams;
  // The entries are positional and must follow the EnvelopeElement indices.
  return {form.SplitFlank0->Value && form.FlankTypeO0->Value == 0, form.FlankTypeI0->Value == 0,
          form.CEdgeType->Value == 2, form.FlankTypeI1->Value == 0,
          form.SplitFlank1->Value && form.FlankTypeO1->Value == 0};
}

TdLine2D EnvelopeLine(int32_t cutLine, int32_t element) {
  return GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, cutLine).Get(element);
}

TFittedSegment FittedSegment(int32_t cutLine, int32_t element) {
  return {GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, cutLine).Get(element),
          GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, cutLine).Get(element)};
}

TSegmentRange SegmentRange(int32_t element) {
  TSegmentRange range;
  // The pointers pair with kRangeLines by index, so both lists must keep the same order.
  double* fields[] = {&range.LowMin, &range.LowMax, &range.LowMean, &range.HighMin, &range.HighMax, &range.HighMean};
  for (size_t i = 0; i < kRangeLines.size(); ++i) *fields[i] = RangeLine(kRangeLines[i]).Get(element);
  range.Valid = RangeValidLine().Get(element);
  return range;
}

void ResetSegmentRanges() {
  for (int32_t id : kRangeLines) {
    TDoubleAr& line = RangeLine(id);
    line.SetSize(EnvelopeElement::Count);
    line.FillAll(0.0);
  }
  TBoolAr& valid = RangeValidLine();
  valid.SetSize(EnvelopeElement::Count);
  valid.FillAll(false);
}

void CalcSegmentRanges() {
  // Resetting first leaves 0 and false for the elements that no cut line provides.
  ResetSegmentRanges();
  std::array<TElementStats, EnvelopeElement::Count> stats{};
  const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  for (int32_t i = 0; i < lines; ++i) {
    const TdLine2DAr& envelope = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
    const TDoubleAr& low = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, i);
    const TDoubleAr& high = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, i);
    for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
      // An element without a line has placeholder limits of 0, which would distort the statistics.
      // With lows 2 and 4 and a third cut line not valid, the mean is 6 / 2 = 3 rather than 6 / 3
      // = 2.
      if (!envelope.Get(k).Valid) continue;
      TElementStats& element = stats[k];
      element.Low.Add(low.Get(k), element.Count == 0);
      element.High.Add(high.Get(k), element.Count == 0);
      ++element.Count;
    }
  }
  TDoubleAr* out[kRangeLines.size()];
  for (size_t i = 0; i < kRangeLines.size(); ++i) out[i] = &RangeLine(kRangeLines[i]);
  TBoolAr& valid = RangeValidLine();
  for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
    const TElementStats& element = stats[k];
    // Skipping here avoids a division by zero and keeps the reset values.
    if (element.Count == 0) continue;
    // The order must match kRangeLines, since values[i] goes to the line behind out[i].
    const double values[] = {element.Low.Min,  element.Low.Max,  element.Low.Sum / element.Count,
                             element.High.Min, element.High.Max, element.High.Sum / element.Count};
    for (size_t i = 0; i < kRangeLines.size(); ++i) out[i]->Set(k, values[i]);
    valid.Set(k, true);
  }
}
