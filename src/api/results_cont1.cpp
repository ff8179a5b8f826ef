/*
 * Computes statistics of the contour elements' absolute angles and serves them next to values read
 * straight from the engine. ComputeStatistics has to run before angles are asked for: it copies
 * them into Buffers, forms the statistics relative to a reference element and sets
 * StatisticsComplete last. The getters combine that record with the current parameter set, so a
 * changed switch or edge type can withdraw a result without a new run. EvaluationPar must be
 * tested for null before the private gates, which dereference it.
 */
#include "api/results_cont1.h"

#include <cmath>
#include <limits>
#include <new>

#include "api/error_mapping.h"
#include "api/evaluation_par.h"
#include "base/arrays.h"
#include "engine/form_type.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_table.h"

namespace {

using TSet = TSarvelsEvaluationPar;

constexpr int32_t kContourBit = CalcBit::ContourElements;
constexpr int32_t kNoReference = -1;
constexpr double kRightAngle = 90;

// The absolute-angle statistics: identifiers 101 to 120, four per element.
constexpr int32_t kFirstAngleId = 101;
constexpr int32_t kLastAngleId = 120;
constexpr int32_t kIdsPerGroup = 4;
// The envelope lines of elements 1 to 3: identifiers 163 to 174, four per element.
constexpr int32_t kFirstEnvelopeId = 163;
constexpr int32_t kLastEnvelopeId = 174;

// Reads the type from the parameter set, whereas IsChamferedEdgeType asks the engine's own
// parameter.
bool EdgeTypeChamfered(const TSet& p) { return p.CEdgeType.Value == 2; }
bool InnerFlank0(const TSet& p) { return p.FlankTypeI_L.Value == 0; }
bool InnerFlank1(const TSet& p) { return p.FlankTypeI_H.Value == 0; }

// The engine's contour-angle (slots 21 to 25) and length (slots 27 to 29)
// statistics with the per-cut-line line and sub-array of their first identifier.
struct TEngineGroup {
  int32_t FirstId;
  int32_t Slot;
  int32_t Line;
  int32_t SubArray;
  bool (*Gate)(const TSet&);
};

// The four identifiers of a row are the statistics of its slot, and only the first also has a
// value per cut line. Identifier 136 lies in the row of 134 and so reads selector 136 - 134 = 2,
// the maximum of slot 23. Lambdas without captures convert to plain function pointers, which lets
// the gates stand in a constexpr table.
constexpr TEngineGroup kEngineGroups[] = {
    {126, 21, VRK_LID_CE_ContAng, 0,
     [](const TSet& p) { return p.calcContAng[0].Value && InnerFlank0(p) && InnerFlank1(p); }},
    {130, 22, VRK_LID_CE_ContAng, 1,
     [](const TSet& p) { return p.calcContAng[1].Value && p.FlankTypeO_L.Value == 0 && InnerFlank0(p); }},
    {134, 23, VRK_LID_CE_ContAng, 2,
     [](const TSet& p) { return EdgeTypeChamfered(p) && p.calcContAng[2].Value && InnerFlank0(p); }},
    {138, 24, VRK_LID_CE_ContAng, 3,
     [](const TSet& p) { return EdgeTypeChamfered(p) && p.calcContAng[3].Value && InnerFlank1(p); }},
    {142, 25, VRK_LID_CE_ContAng, 4,
     [](const TSet& p) { return p.calcContAng[4].Value && p.FlankTypeO_H.Value == 0 && InnerFlank1(p); }},
    {151, 27, VRK_LID_CE_Len, 1,
     [](const TSet& p) { return p.calcLen[1].Value && InnerFlank0(p) && p.isSplitFlank_L.Value; }},
    {155, 28, VRK_LID_CE_Len, 2, [](const TSet& p) { return EdgeTypeChamfered(p) && p.calcLen[2].Value; }},
    {159, 29, VRK_LID_CE_Len, 3,
     [](const TSet& p) { return p.calcLen[3].Value && InnerFlank1(p) && p.isSplitFlank_H.Value; }},
};

const TEngineGroup* FindEngineGroup(int32_t id) {
  for (const TEngineGroup& group : kEngineGroups) {
    if (id >= group.FirstId && id < group.FirstId + kIdsPerGroup) return &group;
  }
  return nullptr;
}

bool IsAngleId(int32_t id) { return id >= kFirstAngleId && id <= kLastAngleId; }
// Integer division groups by four: 114 gives 13 / 4 = 3, and the remainder 1 selects the minimum.
int32_t AngleElement(int32_t id) { return (id - kFirstAngleId) / kIdsPerGroup; }
bool IsFirstOfGroup(int32_t id, int32_t first) { return (id - first) % kIdsPerGroup == 0; }

// Elements 3 and 4 lie on flank 1, whose angles the interface reports from the
// other side.
bool OnFlank1(int32_t element) { return element >= 3; }

// The envelope line of element 1, 2 or 3 on cut line i; -2506 (as TErr) when it
// cannot be read.
TdLine2D EnvelopeLine(int32_t id, int32_t cutLine) {
  CheckModuleReady();
  const int32_t element = 1 + (id - kFirstEnvelopeId) / kIdsPerGroup;
  // The cut line chooses the sub-array and the element is the index, the reverse of the
  // contour-angle and length lines. Identifier 168 gives element 1 + 5 / 4 = 2.
  return GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, cutLine).Get(element);
}

bool IsEnvelopeId(int32_t id) { return id >= kFirstEnvelopeId && id <= kLastEnvelopeId; }

bool ContourResultsValid() { return IsParamTrue(VRK_PID_CE1Res_ResValid); }

}  // namespace

bool TSarvelsResultsCont1::ElementPresent(int32_t element) const {
  const TSet& p = *EvaluationPar;
  switch (element) {
    case 0: return p.isSplitFlank_L.Value && p.FlankTypeO_L.Value == 0;
    case 1: return InnerFlank0(p);
    case 2: return EdgeTypeChamfered(p) && InnerFlank0(p) && InnerFlank1(p);
    case 3: return InnerFlank1(p);
    case 4: return p.isSplitFlank_H.Value && p.FlankTypeO_H.Value == 0;
    default: return false;
  }
}

// A reference element 0 to 4 must be present; -1 and values outside pass.
bool TSarvelsResultsCont1::ReferenceGatePasses() const {
  const int32_t reference = EvaluationPar->AbsAngMode[0].Value;
  // A reference outside -1 to 4 passes here, but GetReferenceValue refuses it, so a run with a
  // switched-on element does not complete and StatisticsServed says no.
  return reference < 0 || reference >= kContourElementCount || ElementPresent(reference);
}

bool TSarvelsResultsCont1::AngleGatePasses(int32_t element) const {
  return ReferenceGatePasses() && EvaluationPar->calcAbsAng[element].Value && ElementPresent(element);
}

// Uses the switches recorded by the run, so an element switched on afterwards is not served from a
// buffer that was never filled for it.
bool TSarvelsResultsCont1::StatisticsServed(int32_t element) const {
  return StatisticsComplete && StatisticsSwitches[element];
}

bool TSarvelsResultsCont1::IndexInside(int32_t cutLine) const {
  return cutLine >= 0 && cutLine < EvaluationPar->LineCount.Value && cutLine < StatisticsLineCount &&
         cutLine < BufferCount;
}

int32_t TSarvelsResultsCont1::GetArrayLineValue(int32_t line, int32_t subArray, int32_t index, double factor,
                                                double* out) {
  *out = 0;
  if ((EvaluationMask & kContourBit) == 0) return ApiCode::NotComputed;
  try {
    CheckModuleReady();
    *out = GetLineAs<TDoubleAr>(line, subArray).Get(index) * factor;
    return 0;
  } catch (...) {
    *out = 0;
    return ApiCode::NotComputed;
  }
}

int32_t TSarvelsResultsCont1::GetReferenceValue(int32_t cutLine, double* out) {
  *out = 0;
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  const int32_t reference = EvaluationPar->AbsAngMode[0].Value;
  if (reference == kNoReference) return 0;
  if (reference < 0 || reference >= kContourElementCount || !ElementPresent(reference)) return ApiCode::NotComputed;
  double value = 0;
  const int32_t code = GetArrayLineValue(VRK_LID_CE_AbsAng, reference, cutLine, 1.0, &value);
  if (code != 0) return code;
  *out = OnFlank1(reference) ? -value : value;
  return 0;
}

bool TSarvelsResultsCont1::AllocValueBuffers(int32_t n) noexcept {
  if (n < 1) return false;
  // Buffers that are long enough are kept, and BufferCount then stays at their larger length.
  bool reuse = n <= BufferCount;
  for (const auto& buffer : Buffers) reuse = reuse && buffer != nullptr;
  if (!reuse) {
    for (auto& buffer : Buffers) buffer.reset();
    BufferCount = 0;
    for (auto& buffer : Buffers) {
      // The nothrow form gives nullptr instead of an exception, which could not leave this
      // noexcept method. Buffers already made are then released, so there are five or none.
      buffer.reset(new (std::nothrow) double[static_cast<size_t>(n)]);
      if (buffer == nullptr) {
        for (auto& made : Buffers) made.reset();
        return false;
      }
    }
    BufferCount = n;
  }
  // Values of cut lines that a run does not reach read as 0, never as what an
  // earlier run left.
  for (auto& buffer : Buffers) std::fill_n(buffer.get(), BufferCount, 0.0);
  return true;
}

int32_t TSarvelsResultsCont1::ComputeStatistics() {
  Means.fill(0);
  Minima.fill(0);
  Maxima.fill(0);
  StdDevs.fill(0);
  StatisticsComplete = false;
  StatisticsLineCount = 0;
  StatisticsSwitches.fill(false);
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  RefreshMask();
  const int32_t n = EvaluationPar->LineCount.Value;
  if (n <= 0) return ApiCode::StatisticsImpossible;
  std::array<bool, kContourElementCount> on{};
  bool any = false;
  for (int32_t k = 0; k < kContourElementCount; ++k) {
    on[k] = EvaluationPar->calcAbsAng[k].Value;
    any = any || on[k];
  }
  // Nothing to compute counts as complete, but the recorded switches are all false, so
  // StatisticsServed still refuses every element.
  if (!any) {
    StatisticsComplete = true;
    return 0;
  }
  if (!AllocValueBuffers(n)) return ErrorCode::NullPointer;
  StatisticsLineCount = n;
  StatisticsSwitches = on;

  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < kContourElementCount; ++k) {
      if (!on[k]) continue;
      const int32_t code = GetArrayLineValue(VRK_LID_CE_AbsAng, k, i, 1.0, &Buffers[k][i]);
      if (code != 0) return code;
    }
  }

  // Calls visit(k, d) for every switched-on element k on every cut line, d its
  // angle relative to the reference element; the code of a reference that cannot
  // be read.
  auto forEachRelative = [&](auto visit) {
    for (int32_t i = 0; i < n; ++i) {
      double reference = 0;
      if (const int32_t code = GetReferenceValue(i, &reference); code != 0) return code;
      for (int32_t k = 0; k < kContourElementCount; ++k) {
        // GetReferenceValue has already negated a flank 1 reference, so adding it cancels the
        // reference itself: element 3 at -95 gives the reference 95, and -95 + 95 = 0. With
        // element 1 at 10 as reference, element 3 gives -95 + 10 = -85.
        if (on[k]) visit(k, OnFlank1(k) ? Buffers[k][i] + reference : Buffers[k][i] - reference);
      }
    }
    return 0;
  };
  std::array<double, kContourElementCount> sum{};
  std::array<int32_t, kContourElementCount> count{};
  // The extremes start at the opposite ends of the range so that the first value replaces both.
  // Elements that are off keep these start values, which StatisticsServed hides.
  Minima.fill(std::numeric_limits<double>::max());
  Maxima.fill(-std::numeric_limits<double>::max());
  int32_t code = forEachRelative([&](int32_t k, double d) {
    sum[k] += d;
    ++count[k];
    if (d < Minima[k]) Minima[k] = d;
    if (d > Maxima[k]) Maxima[k] = d;
  });
  if (code != 0) return code;
  for (int32_t k = 0; k < kContourElementCount; ++k) {
    // The deviation needs two values, so with a single cut line the whole run fails, not only the
    // deviation.
    if (on[k] && count[k] < 2) return ApiCode::StatisticsImpossible;
  }
  for (int32_t k = 0; k < kContourElementCount; ++k) {
    if (count[k] > 0) Means[k] = sum[k] / count[k];
  }
  // Second pass for the spread about the means, with the same reference values.
  std::array<double, kContourElementCount> squares{};
  code = forEachRelative([&](int32_t k, double d) { squares[k] += (d - Means[k]) * (d - Means[k]); });
  if (code != 0) return code;
  for (int32_t k = 0; k < kContourElementCount; ++k) {
    // Divides by count - 1: the angles 1, 2 and 3 have the mean 2, squares summing to 2 and a
    // deviation of sqrt(2 / 2) = 1.
    StdDevs[k] = count[k] >= 2 ? std::sqrt(squares[k] / (count[k] - 1)) : 0;
  }
  StatisticsComplete = true;
  return 0;
}

int32_t TSarvelsResultsCont1::GetResult(int32_t id, double* value) {
  *value = 0;
  RefreshMask();
  if (IsAngleId(id)) {
    const int32_t k = AngleElement(id);
    if (EvaluationPar == nullptr || !AngleGatePasses(k) || !StatisticsServed(k)) return ApiCode::NotAvailable;
    const int32_t selector = (id - kFirstAngleId) % kIdsPerGroup;
    const double stats[] = {Means[k], Minima[k], Maxima[k], StdDevs[k]};
    // On flank 1 the reported angle is -90 - v, so a mean of -85 becomes -5. The deviation is
    // passed on unchanged, since an offset and a change of sign leave the spread the same.
    const double v = stats[selector];
    *value = OnFlank1(k) && selector != StatSelector::StdDev ? -kRightAngle - v : v;
    return 0;
  }
  if (const TEngineGroup* group = FindEngineGroup(id)) {
    if (EvaluationPar == nullptr || !group->Gate(*EvaluationPar)) return ApiCode::NotAvailable;
    return GetStatValue(group->Slot, 1.0, kContourBit, id - group->FirstId, value);
  }
  return ApiCode::NotServed;
}

int32_t TSarvelsResultsCont1::GetResultLine(int32_t id, int32_t cutLine, double* value, bool* valid) {
  *value = 0;
  *valid = false;
  RefreshMask();
  if (IsAngleId(id) && IsFirstOfGroup(id, kFirstAngleId)) {
    *valid = true;
    const int32_t k = AngleElement(id);
    if (EvaluationPar == nullptr || !AngleGatePasses(k) || !IndexInside(cutLine) || !StatisticsServed(k)) {
      return ApiCode::NotAvailable;
    }
    // Taken from the run's copy, not from the engine. On element 3 an angle of -95 is reported as
    // -90 + 95 = 5.
    const double angle = Buffers[k][cutLine];  // absolute, not relative
    *value = OnFlank1(k) ? -kRightAngle - angle : angle;
    return 0;
  }
  if (const TEngineGroup* group = FindEngineGroup(id); group != nullptr && id == group->FirstId) {
    *valid = true;
    if (EvaluationPar == nullptr || !group->Gate(*EvaluationPar) || !IndexInside(cutLine)) {
      return ApiCode::NotAvailable;
    }
    return GetArrayLineValue(group->Line, group->SubArray, cutLine, 1.0, value);
  }
  if (IsEnvelopeId(id)) {
    *valid = true;
    try {
      const TdLine2D line = EnvelopeLine(id, cutLine);
      if (!line.Valid) return ApiCode::NotComputed;
      const TdPoint2D start = line.GetStartPoint();
      const TdPoint2D end = line.GetEndPoint();
      const double parts[] = {start.x, start.y, end.x, end.y};
      *value = parts[(id - kFirstEnvelopeId) % kIdsPerGroup];
      return 0;
    } catch (...) {
      return ApiCode::NotComputed;
    }
  }
  return ApiCode::NotServed;
}

bool TSarvelsResultsCont1::ResultAvailable(int32_t id) {
  // The engine's validity flag is asked only here; GetResult relies on the gates and the recorded
  // run instead.
  if (EvaluationPar == nullptr || !ContourResultsValid()) return false;
  if (IsAngleId(id)) {
    const int32_t k = AngleElement(id);
    return AngleGatePasses(k) && StatisticsServed(k);
  }
  const TEngineGroup* group = FindEngineGroup(id);
  return group != nullptr && group->Gate(*EvaluationPar);
}

bool TSarvelsResultsCont1::ResultAvailableLine(int32_t id, int32_t cutLine) {
  // Envelope lines are tested by reading them, and need neither a parameter set nor the contour
  // validity flag.
  if (IsEnvelopeId(id)) {
    try {
      return EnvelopeLine(id, cutLine).Valid;
    } catch (...) {
      return false;
    }
  }
  const bool firstOfAngleGroup = IsAngleId(id) && IsFirstOfGroup(id, kFirstAngleId);
  const TEngineGroup* group = FindEngineGroup(id);
  if (!firstOfAngleGroup && (group == nullptr || id != group->FirstId)) return false;
  // The cut line plays no part in this answer; TSarvelsResults checks its range before it calls.
  return ResultAvailable(id);
}
