#include "steps/evaluation/contour_elements.h"

#include <array>

#include "base/arrays.h"
#include "base/error_codes.h"
#include "base/spatial_geometry.h"
#include "engine/line_points.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/step_rows.h"
#include "engine/work_images.h"
#include "steps/evaluation/contour_quantities.h"
#include "steps/evaluation/evaluation_frame.h"
#include "steps/geometry/contour_envelope.h"

namespace {

constexpr int32_t kElements = EnvelopeElement::Count;

// Per quantity: its value line (one sub-array per element), the value of an element
// without a measurement, its host switches and the result mask it fills.
struct TQuantityRow {
  int32_t Line;
  double Initial;
  std::array<int32_t, kElements> Switches;
  int32_t UsedMask;
};
constexpr TQuantityRow kQuantities[kQuantityCount] = {
    {VRK_LID_CE_AbsAng, 0.0,
     {VRK_PID_CE1_calcAbsAng_0, VRK_PID_CE1_calcAbsAng_1, VRK_PID_CE1_calcAbsAng_2, VRK_PID_CE1_calcAbsAng_3,
      VRK_PID_CE1_calcAbsAng_4},
     VRK_PID_CE1Res_usedAbsAng},
    {VRK_LID_CE_ContAng, 0.0,
     {VRK_PID_CE1_calcContAng_0, VRK_PID_CE1_calcContAng_1, VRK_PID_CE1_calcContAng_2, VRK_PID_CE1_calcContAng_3,
      VRK_PID_CE1_calcContAng_4},
     VRK_PID_CE1Res_usedContAng},
    {VRK_LID_CE_Len, -1.0,
     {VRK_PID_CE1_calcLen_0, VRK_PID_CE1_calcLen_1, VRK_PID_CE1_calcLen_2, VRK_PID_CE1_calcLen_3,
      VRK_PID_CE1_calcLen_4},
     VRK_PID_CE1Res_usedLen},
};
// CE_AngValid: bit k for the absolute angle of element k, bit 5 + k for contour angle k.
constexpr int32_t kContourAngleBits = 5;

// The switches of the last run, read by the statistics function.
TContourSwitches& ContourElementSwitches() {
  static TContourSwitches switches{};
  return switches;
}

TContourSwitches ReadSwitches() {
  TContourSwitches requested{};
  for (int32_t q = 0; q < kQuantityCount; ++q) {
    for (int32_t k = 0; k < kElements; ++k) requested[q][k] = ParamValue<bool>(kQuantities[q].Switches[k]);
  }
  return requested;
}

TDoubleAr& ValueLine(int32_t q, int32_t k) { return GetLineAs<TDoubleAr>(kQuantities[q].Line, k); }

// n elements holding `value` (-123 when there is no cut line to fill).
template <class Array>
void Reset(Array& line, int32_t n, typename Array::Element value) {
  line.SetSize(n);
  line.FillAll(value);
}

void ResetLines(int32_t n) {
  for (int32_t q = 0; q < kQuantityCount; ++q) {
    SetLineSubArrayCount(kQuantities[q].Line, kElements);
    for (int32_t k = 0; k < kElements; ++k) Reset(ValueLine(q, k), n, kQuantities[q].Initial);
  }
  Reset(GetLineAs<TDoubleAr>(VRK_LID_CE_RefAng, 0), n, 0.0);
  Reset(GetLineAs<TIntAr>(VRK_LID_CE_AngValid, 0), n, 0);
}

// The holder's tilts as a coordinate system at the origin.
TdCS3D HolderSystem() {
  TdCS3D holder;
  holder.SetAngles(-ParamValue<double>(VRK_PID_CE1_HolderTiltHor), ParamValue<double>(VRK_PID_CE1_HolderTiltVer), 0);
  return holder;
}

// The reference angle of cut line j: its direction at height 0, taken to the source
// image and into the holder's system.
double CutReferenceAngle(int32_t j, const TdCS3D& holder) {
  const TdPoint3D a = holder.ToGlobal(LevPointToSrc(LineCoordToLeveled(j, 0, 0)));
  const TdPoint3D b = holder.ToGlobal(LevPointToSrc(LineCoordToLeveled(j, 1.0, 0)));
  return ReferenceAngle(a, b);
}

TEnvelopeLines EnvelopeLines(int32_t j) {
  TEnvelopeLines lines;
  for (int32_t k = 0; k < kElements; ++k) lines[k] = EnvelopeLine(j, k);
  return lines;
}

using TQuantitySums = std::array<std::array<TRatedSum, kElements>, kQuantityCount>;

// Stores value v of quantity q of element k on cut line j and rates the line for it.
void Store(int32_t j, int32_t q, int32_t k, double v, TQuantitySums& sums) {
  ValueLine(q, k).Set(j, v);
  SetRatingCriterion(j, ContourCriterion(static_cast<TContourQuantity>(q), k), true);
  sums[q][k].Sum += v;
  ++sums[q][k].Count;
}

void MeasureCutLine(int32_t j, const TdCS3D& holder, const TContourSwitches& on, TQuantitySums& sums) {
  const double reference = CutReferenceAngle(j, holder);
  GetLineAs<TDoubleAr>(VRK_LID_CE_RefAng, 0).Set(j, reference);
  const TEnvelopeLines lines = EnvelopeLines(j);
  int32_t measured = 0;
  for (int32_t k = 0; k < kElements; ++k) {
    if (!on[kAbsoluteAngle][k] || !lines[k].Valid) continue;
    Store(j, kAbsoluteAngle, k, AbsoluteAngle(lines[k], reference, k), sums);
    measured |= 1 << k;
  }
  for (int32_t k = 0; k < kElements; ++k) {
    const TElementPair pair = ContourAnglePair(k);
    if (!on[kContourAngle][k] || !lines[pair.First].Valid || !lines[pair.Second].Valid) continue;
    Store(j, kContourAngle, k, ContourAngle(lines, k), sums);
    measured |= 1 << (kContourAngleBits + k);
  }
  for (int32_t k = 0; k < kElements; ++k) {
    if (!on[kElementLength][k] || !lines[k].Valid) continue;
    Store(j, kElementLength, k, lines[k].Len, sums);
  }
  GetLineAs<TIntAr>(VRK_LID_CE_AngValid, 0).Set(j, measured);
}

void MeasureContourElements() {
  const int32_t n = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  ResetLines(n);
  const TContourSwitches on = SwitchedQuantities(ElementsOfFormType(), ReadSwitches());
  ContourElementSwitches() = on;
  for (int32_t q = 0; q < kQuantityCount; ++q) SetParamValue<int32_t>(kQuantities[q].UsedMask, ElementMask(on[q]));

  const TdCS3D holder = HolderSystem();
  TQuantitySums sums{};
  for (int32_t j = 0; j < n; ++j) MeasureCutLine(j, holder, on, sums);

  const int32_t exclude = OutlierExclusionCount(StepId::ContourElements);
  for (int32_t q = 0; q < kQuantityCount; ++q) {
    for (int32_t k = 0; k < kElements; ++k) {
      ExcludeOutlyingLines(ValueLine(q, k), ContourCriterion(static_cast<TContourQuantity>(q), k), sums[q][k],
                           exclude);
    }
  }
}

}  // namespace

void CalcContourElementStats() {
  const TContourSwitches& on = ContourElementSwitches();
  for (int32_t q = 0; q < kQuantityCount; ++q) {
    for (int32_t k = 0; k < kElements; ++k) {
      if (!on[q][k]) continue;
      const int32_t criterion = ContourCriterion(static_cast<TContourQuantity>(q), k);
      FillRatedStatistics(ValueLine(q, k), criterion, criterion);
    }
  }
}

void CalcContourElements(int32_t mode) {
  RunEvaluation(StepId::ContourElements, mode, MeasureContourElements, CalcContourElementStats);
}
