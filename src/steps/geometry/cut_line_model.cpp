/*
 * Compares the cut-line arrays with the expected counts and derives each line's valid range. The
 * checks go from a line id to its sub-arrays, then to an array's class and its element block, and
 * the first mismatch ends them through Fail. CheckEnvelopeModel takes its line count from the
 * caller, so CheckCutLineModel has to supply it first. CalcCutValidRange checks before it writes
 * through raw pointers.
 */
#include "steps/geometry/cut_line_model.h"

#include <algorithm>
#include <type_traits>

#include "base/arrays.h"
#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

constexpr int32_t kEnvelopeElements = 5;
// A valid range starts and ends with a run of this many valid samples.
constexpr int32_t kRunLength = 5;

// The array holds `count` elements in its own block (a host may have written Count).
template <class T>
void CheckHolds(const T* block, int32_t arrayCount, int32_t count) {
  if (arrayCount != count || !element_block::Holds(block, 0, count)) Fail(ErrorCode::IndexOutside);
}

// True when the array is of class Array; it must then hold `count` elements.
template <class Array>
bool CheckedAs(const TArrayBase& array, int32_t count) {
  const auto* typed = dynamic_cast<const Array*>(&array);
  if (typed == nullptr) return false;
  CheckHolds(typed->GetData(), typed->Count, count);
  // Validity bytes are a block of their own beside the heights, so their length needs a separate
  // check; CheckValid comes first so that absent bytes get their own error.
  if constexpr (std::is_same_v<Array, TdLBuffer>) {
    typed->CheckValid();
    if (!element_block::Holds(typed->Valid, 0, count)) Fail(ErrorCode::IndexOutside);
  }
  return true;
}

// The array classes of the cut-line model.
void CheckElements(const TArrayBase& array, int32_t count) {
  // The chain stops at the first class that matches. A matching class with a wrong count already
  // fails inside CheckedAs, so known is false only for a foreign class.
  const bool known = CheckedAs<TdLBuffer>(array, count) || CheckedAs<TDoubleAr>(array, count) ||
                     CheckedAs<TIntAr>(array, count) || CheckedAs<TBoolAr>(array, count) ||
                     CheckedAs<TInt64Ar>(array, count) || CheckedAs<TdLine2DAr>(array, count);
  if (!known) Fail(ErrorCode::WrongType);
}

// A per-cut-line line with one sub-array of `count` elements per cut line.
void CheckSubArrays(int32_t id, int32_t lines, int32_t count) {
  const TpArrayBaseAr& subArrays = GetLineArrayOfArrays(id);
  if (subArrays.Count != lines || !element_block::Holds(subArrays.GetData(), 0, lines)) {
    Fail(ErrorCode::IndexOutside);
  }
  for (int32_t i = 0; i < lines; ++i) {
    const TArrayBase* sub = subArrays.Get(i);
    // An empty slot must be refused here, since the next line dereferences it.
    if (sub == nullptr) Fail(ErrorCode::IndexOutside);
    CheckElements(*sub, count);
  }
}

}  // namespace

TCutLineCounts CheckCutLineModel(std::initializer_list<int32_t> sampleLines, std::initializer_list<int32_t> valueLines) {
  const TCutLineCounts counts{ParamValue<int32_t>(VRK_PID_CLn_LineCount), ParamValue<int32_t>(VRK_PID_CutRes_CutLen)};
  if (counts.Lines < 0 || counts.Samples < 0) Fail(ErrorCode::IndexOutside);
  for (int32_t id : sampleLines) CheckSubArrays(id, counts.Lines, counts.Samples);
  for (int32_t id : valueLines) CheckElements(GetLineArray(id, 0), counts.Lines);
  return counts;
}

void CheckEnvelopeModel(int32_t lines) {
  for (int32_t id : {VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
    CheckSubArrays(id, lines, kEnvelopeElements);
  }
  // Relies on the range lines having consecutive ids; an id inserted between these two would be
  // checked as well.
  for (int32_t id = VRK_LID_Cut_SegLoMinX; id <= VRK_LID_Cut_SegMinMaxValid; ++id) {
    CheckElements(GetLineArray(id, 0), kEnvelopeElements);
  }
}

TCutLineCounts CheckCenteredCutLineModel() {
  const TCutLineCounts counts = CheckCutLineModel(
      {VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask},
      {VRK_LID_Cut_TiltToBaseProf, VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid, VRK_LID_Cut_VRangeValid,
       VRK_LID_Cut_ZeroMove, VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut});
  CheckEnvelopeModel(counts.Lines);
  return counts;
}

TValidRange FindValidRange(std::span<const uint8_t> valid) {
  const int32_t n = static_cast<int32_t>(valid.size());
  TValidRange range{n, 0, false};
  for (int32_t j = 0, run = kRunLength; j < n; ++j) {
    // run counts down the valid samples still needed, and an invalid one starts it over. With
    // samples 3 to 9 valid it reaches 0 at j = 7, giving First = 7 - 4 = 3.
    run = valid[j] != 0 ? run - 1 : kRunLength;
    if (run == 0) {
      range.First = j - (kRunLength - 1);
      break;
    }
  }
  // The same from the end: samples 9 down to 5 give Last = 5 + 4 = 9.
  for (int32_t j = n - 1, run = kRunLength; j >= 1; --j) {
    run = valid[j] != 0 ? run - 1 : kRunLength;
    if (run == 0) {
      range.Last = j + (kRunLength - 1);
      break;
    }
  }
  // 3 < 9 - 5 is usable, while Last = 8 would not be. Without a run, n < 0 - 5 is false too.
  range.Usable = range.First < range.Last - 5;
  return range;
}

void CalcCutValidRange() {
  const TCutLineCounts counts = CheckCutLineModel(
      {VRK_LID_Cut_Lines}, {VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid, VRK_LID_Cut_VRangeValid});
  int32_t* first = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).GetData();
  int32_t* last = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).GetData();
  bool* usable = GetLineAs<TBoolAr>(VRK_LID_Cut_VRangeValid, 0).GetData();
  int32_t smallestFirst = counts.Samples, largestLast = 0;
  for (int32_t i = 0; i < counts.Lines; ++i) {
    const TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
    const TValidRange range = FindValidRange({line.Valid, static_cast<size_t>(line.Count)});
    first[i] = range.First;
    last[i] = range.Last;
    usable[i] = range.Usable;
    // A line valid only in samples 0 to 5 is unusable, yet its First = 0 would pull the overall
    // minimum down.
    if (!range.Usable) continue;
    smallestFirst = std::min(smallestFirst, range.First);
    largestLast = std::max(largestLast, range.Last);
  }
  SetParamValue<int32_t>(VRK_PID_CutRes_MinFirstValid, smallestFirst);
  SetParamValue<int32_t>(VRK_PID_CutRes_MaxLastValid, largestLast);
}
