/*
 * Answers requests for results by identifier, either as a statistic over the cut lines or as the
 * value on one cut line. The identifier is looked up in a constant table: a match reads a
 * statistics slot, an engine parameter or an element of an engine line, and a miss goes on to
 * Cont1. The value methods refresh the evaluation mask first, while the availability methods ask
 * engine flags instead. ImageWidth and ImageHeight must be set before identifiers relative to half
 * the image are read.
 */
#include "api/results.h"

#include "api/cut_line_access.h"
#include "api/error_mapping.h"
#include "base/arrays.h"
#include "engine/form_type.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_table.h"

namespace {

// ---- Sarvel_GetResult: statistics of result slots ----

// Identifiers First .. First + Count - 1 read the slot's statistics with the
// selectors FirstSelector, FirstSelector + 1, ...
struct TSlotRow {
  int32_t First;
  int32_t Count;
  int32_t Slot;
  int32_t Bit;
  int32_t FirstSelector;
};

// Identifier 183 falls in the row of 181, so its selector is Mean + (183 - 181) = 2, the maximum
// of slot 33. Chipping needs two rows on one slot, because 72 is the maximum and not the minimum
// that a run of two would give.
constexpr TSlotRow kSlotRows[] = {
    {11, 4, 1, CalcBit::Radius, StatSelector::Mean},
    {181, 4, 33, CalcBit::Radius, StatSelector::Mean},
    {21, 4, 11, CalcBit::KFactor, StatSelector::Mean},
    {31, 4, 12, CalcBit::KFactor, StatSelector::Mean},
    {41, 4, 13, CalcBit::KFactor, StatSelector::Mean},
    {51, 4, 14, CalcBit::KFactor, StatSelector::Mean},
    {71, 1, 65, CalcBit::Chipping, StatSelector::Mean},
    {72, 1, 65, CalcBit::Chipping, StatSelector::Max},
    {81, 4, 7, CalcBit::FormDeviation, StatSelector::Mean},
    {85, 4, 8, CalcBit::FormDeviation, StatSelector::Mean},
    {89, 4, 9, CalcBit::FormDeviation, StatSelector::Mean},
    {93, 4, 10, CalcBit::FormDeviation, StatSelector::Mean},
};

const TSlotRow* FindSlotRow(int32_t id) {
  for (const TSlotRow& row : kSlotRows) {
    if (id >= row.First && id < row.First + row.Count) return &row;
  }
  return nullptr;
}

// The leveling borders, read without gate (identifiers 201 to 204).
constexpr int32_t kFirstBorderId = 201;
constexpr int32_t kLastBorderId = 204;

// ---- Sarvel_GetResultLine: elements of engine lines ----

enum class TPart : uint8_t {
  Value,       // the double itself
  X,           // x of a point
  Y,           // y of a point
  StartX,      // a line's start point
  StartY,
  EndX,        // a line's end point (start + direction x length)
  EndY,
  SignCode,    // KF_ArSign: 10 for bit 0, plus 100 for bit 1
  StatsMax,    // Max of a statistics element
  XFromHalf,   // x less half the image width
  YFromHalf,   // y less half the image height
};

// Identifier, line, part of the element, evaluation bit (0: no bit gate) and the
// sub-array of a per-cut-line line whose element cutLine is read.
struct TLineRow {
  int32_t Id;
  int32_t Line;
  TPart Part;
  int32_t Bit;
  // Only the parts Value, X and Y use it; ReadLineElement takes sub-array 0 for the others, so
  // their rows have to keep 0 here.
  int32_t SubArray;
};

// An identifier added here also needs a range in kAvailableLineRows, or ResultAvailableLine passes
// the question on to Cont1.
constexpr TLineRow kLineRows[] = {
    {11, VRK_LID_RC_Radius, TPart::Value, CalcBit::Radius, 0},
    {15, VRK_LID_RC_Center, TPart::X, 0, 0},
    {16, VRK_LID_RC_Center, TPart::Y, 0, 0},
    {181, VRK_LID_RC_Radius, TPart::Value, 0, 1},
    {185, VRK_LID_RC_Center, TPart::X, 0, 1},
    {186, VRK_LID_RC_Center, TPart::Y, 0, 1},
    {21, VRK_LID_KF_Factor, TPart::Value, CalcBit::KFactor, 0},
    {31, VRK_LID_KF_Radius, TPart::Value, CalcBit::KFactor, 0},
    {41, VRK_LID_KF_LenA, TPart::Value, CalcBit::KFactor, 0},
    {51, VRK_LID_KF_LenB, TPart::Value, CalcBit::KFactor, 0},
    {25, VRK_LID_KF_KRDeltaPt, TPart::X, 0, 0},
    {26, VRK_LID_KF_KRDeltaPt, TPart::Y, 0, 0},
    {27, VRK_LID_KF_KFTopPt, TPart::X, 0, 0},
    {28, VRK_LID_KF_KFTopPt, TPart::Y, 0, 0},
    {45, VRK_LID_KF_KFLoPt, TPart::X, 0, 0},
    {46, VRK_LID_KF_KFLoPt, TPart::Y, 0, 0},
    {55, VRK_LID_KF_KFHiPt, TPart::X, 0, 0},
    {56, VRK_LID_KF_KFHiPt, TPart::Y, 0, 0},
    {47, VRK_LID_KF_LoLine, TPart::StartX, 0, 0},
    {48, VRK_LID_KF_LoLine, TPart::StartY, 0, 0},
    {49, VRK_LID_KF_LoLine, TPart::EndX, 0, 0},
    {50, VRK_LID_KF_LoLine, TPart::EndY, 0, 0},
    {57, VRK_LID_KF_HiLine, TPart::StartX, 0, 0},
    {58, VRK_LID_KF_HiLine, TPart::StartY, 0, 0},
    {59, VRK_LID_KF_HiLine, TPart::EndX, 0, 0},
    {60, VRK_LID_KF_HiLine, TPart::EndY, 0, 0},
    {40, VRK_LID_KF_ArSign, TPart::SignCode, 0, 0},
    {61, VRK_LID_Cut_TiltToBaseProf, TPart::Value, 0, 0},
    {81, VRK_LID_FD_StDvLo, TPart::StatsMax, 0, 0},
    {85, VRK_LID_FD_StDvCirc, TPart::StatsMax, 0, 0},
    {89, VRK_LID_FD_StDvHi, TPart::StatsMax, 0, 0},
    {93, VRK_LID_FD_StDv, TPart::StatsMax, 0, 0},
    {205, VRK_LID_Cut_OrgPt, TPart::X, 0, 0},
    {206, VRK_LID_Cut_OrgPt, TPart::Y, 0, 0},
    {207, VRK_LID_Cut_OrgPt, TPart::XFromHalf, 0, 0},
    {208, VRK_LID_Cut_OrgPt, TPart::YFromHalf, 0, 0},
    {209, VRK_LID_Cut_OrgSlope, TPart::X, 0, 0},
    {210, VRK_LID_Cut_OrgSlope, TPart::Y, 0, 0},
};

const TLineRow* FindLineRow(int32_t id) {
  for (const TLineRow& row : kLineRows) {
    if (row.Id == id) return &row;
  }
  return nullptr;
}

// The element cutLine of the row's line, as the row's part says; a TErr when it
// cannot be read (engine guard, missing line, index outside, another class).
double ReadLineElement(const TLineRow& row, int32_t cutLine, int32_t width, int32_t height) {
  CheckModuleReady();
  switch (row.Part) {
    case TPart::Value: return GetLineAs<TDoubleAr>(row.Line, row.SubArray).Get(cutLine);
    case TPart::X: return GetLineAs<TdPoint2DAr>(row.Line, row.SubArray).Get(cutLine).x;
    case TPart::Y: return GetLineAs<TdPoint2DAr>(row.Line, row.SubArray).Get(cutLine).y;
    // Integer division drops the half: with a width of 1025, a point at x = 600 gives 600 - 512 =
    // 88.
    case TPart::XFromHalf: return GetLineAs<TdPoint2DAr>(row.Line, 0).Get(cutLine).x - width / 2;
    case TPart::YFromHalf: return GetLineAs<TdPoint2DAr>(row.Line, 0).Get(cutLine).y - height / 2;
    case TPart::StartX: return GetLineAs<TdLine2DAr>(row.Line, 0).Get(cutLine).GetStartPoint().x;
    case TPart::StartY: return GetLineAs<TdLine2DAr>(row.Line, 0).Get(cutLine).GetStartPoint().y;
    case TPart::EndX: return GetLineAs<TdLine2DAr>(row.Line, 0).Get(cutLine).GetEndPoint().x;
    case TPart::EndY: return GetLineAs<TdLine2DAr>(row.Line, 0).Get(cutLine).GetEndPoint().y;
    case TPart::SignCode: {
      // Both bits can be set at once: 1 gives 10, 2 gives 100, 3 gives 110 and 0 gives 0. Other
      // bits are ignored.
      const int16_t sign = GetLineAs<TShortAr>(row.Line, 0).Get(cutLine);
      return ((sign & 1) != 0 ? 10 : 0) + ((sign & 2) != 0 ? 100 : 0);
    }
    case TPart::StatsMax: return GetLineAs<TCuStatsAr>(row.Line, 0).Get(cutLine).Max;
  }
  Fail(ErrorCode::Internal);
}

// ---- availability ----

bool RadiusValid() { return IsParamTrue(VRK_PID_RadRes_ResValid); }
bool SecondRadiusValid() { return RadiusValid() && IsChamferedEdgeType(); }
bool KFactorValid() { return IsParamTrue(VRK_PID_KFRes_ResValid); }
bool KFactorNotIsoValid() { return KFactorValid() && !IsISO13715(); }
bool ChippingValid() { return IsParamTrue(VRK_PID_CHRes_ResValid); }
bool DeviationValid() { return IsParamTrue(VRK_PID_FDRes_DevResValid); }
// One of the three flags is enough, so 85 to 88 can be available while the other deviation
// identifiers, which need VRK_PID_FDRes_DevResValid, are not.
bool ArcDeviationValid() {
  return DeviationValid() || IsParamTrue(VRK_PID_FDRes_RadResValid) || IsParamTrue(VRK_PID_FDRes_EllipseResValid);
}
bool Always() { return true; }

// Both ends belong to the range, unlike the first-and-count form of TSlotRow. The condition is a
// function, so it is evaluated anew at each query.
struct TAvailableRow {
  int32_t First;
  int32_t Last;
  bool (*Available)();
};

constexpr TAvailableRow kAvailableRows[] = {
    {11, 14, RadiusValid},       {181, 184, SecondRadiusValid}, {21, 24, KFactorNotIsoValid},
    {31, 34, KFactorNotIsoValid}, {41, 44, KFactorValid},        {51, 54, KFactorValid},
    {71, 72, ChippingValid},     {81, 84, DeviationValid},      {85, 88, ArcDeviationValid},
    {89, 96, DeviationValid},    {201, 204, Always},
};

// Covers just the identifiers with a value per cut line, so 12 is found in kAvailableRows but not
// here. Gaps such as 29 and 30 or 52 to 54 go on to Cont1, which answers false for them.
constexpr TAvailableRow kAvailableLineRows[] = {
    {11, 11, RadiusValid},        {15, 16, RadiusValid},         {181, 181, SecondRadiusValid},
    {185, 186, SecondRadiusValid}, {21, 21, KFactorNotIsoValid},  {25, 28, KFactorNotIsoValid},
    {31, 31, KFactorNotIsoValid}, {40, 41, KFactorValid},        {45, 51, KFactorValid},
    {55, 60, KFactorValid},       {61, 61, Always},              {205, 210, Always},
    {85, 85, ArcDeviationValid},  {81, 81, DeviationValid},      {89, 89, DeviationValid},
    {93, 93, DeviationValid},
};

template <size_t N>
const TAvailableRow* FindAvailableRow(const TAvailableRow (&rows)[N], int32_t id) {
  for (const TAvailableRow& row : rows) {
    if (id >= row.First && id <= row.Last) return &row;
  }
  return nullptr;
}

// -2507 of the contour-element part is "not available" to the host.
int32_t NotServedAsNotAvailable(int32_t code) { return code == ApiCode::NotServed ? ApiCode::NotAvailable : code; }

}  // namespace

int32_t TSarvelsResults::GetResult(int32_t id, double* value) {
  *value = 0;
  // GetStatValue tests the stored mask and does not renew it, so a change in the parameter set
  // would go unnoticed without this call.
  RefreshMask();
  if (const TSlotRow* row = FindSlotRow(id)) {
    // Apart from a failed slot read, only the bit can refuse the value here. The validity flags
    // behind kAvailableRows are not asked; a host learns about them through ResultAvailable.
    return GetStatValue(row->Slot, 1.0, row->Bit, row->FirstSelector + (id - row->First), value);
  }
  if (id >= kFirstBorderId && id <= kLastBorderId) {
    // 201 and 203 are the left border, 202 and 204 the right one; the second pair is taken
    // relative to half an image size. With a left border of 700 and a width of 1000, 201 gives 700
    // and 203 gives 200.
    const bool left = id == kFirstBorderId || id == kFirstBorderId + 2;
    GetParamAsDouble(left ? VRK_PID_LevRes_LeftBorderLev : VRK_PID_LevRes_RightBorderLev, value);
    // Identifier 204 takes half the height, not half the width, as hosts expect.
    if (id == kFirstBorderId + 2) *value -= ImageWidth / 2;
    if (id == kLastBorderId) *value -= ImageHeight / 2;
    return 0;
  }
  return NotServedAsNotAvailable(Cont1.GetResult(id, value));
}

int32_t TSarvelsResults::GetResultLine(int32_t id, int32_t cutLine, double* value, bool* valid) {
  *value = 0;
  *valid = false;
  RefreshMask();
  const TLineRow* row = FindLineRow(id);
  // Cont1 has an evaluation mask of its own and refreshes it inside this call; the RefreshMask
  // above does not reach it.
  if (row == nullptr) return NotServedAsNotAvailable(Cont1.GetResultLine(id, cutLine, value, valid));
  *valid = true;
  // Rows with bit 0 skip this gate. *valid is already true, so the host can tell a value that was
  // not computed from an identifier without per-cut-line results.
  if (row->Bit != 0 && (row->Bit & EvaluationMask) == 0) return ApiCode::NotComputed;
  try {
    *value = ReadLineElement(*row, cutLine, ImageWidth, ImageHeight);
    return 0;
  } catch (...) {
    *value = 0;
    return ApiCode::NotComputed;
  }
}

bool TSarvelsResults::ResultAvailable(int32_t id) {
  if (const TAvailableRow* row = FindAvailableRow(kAvailableRows, id)) return row->Available();
  return Cont1.ResultAvailable(id);
}

bool TSarvelsResults::ResultAvailableLine(int32_t id, int32_t cutLine) {
  // The range is checked before either table, so even rows with Always are refused for a cut line
  // outside 0 to GetNumCutLines() - 1. A count that cannot be read refuses as well.
  if (cutLine < 0) return false;
  try {
    if (cutLine >= GetNumCutLines()) return false;
  } catch (...) {
    return false;
  }
  if (const TAvailableRow* row = FindAvailableRow(kAvailableLineRows, id)) return row->Available();
  return Cont1.ResultAvailableLine(id, cutLine);
}
