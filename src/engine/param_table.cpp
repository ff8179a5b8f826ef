/*
 * Expands one row list twice, under different macro definitions, into ParamTable and
 * ParamDefaultTable, so row i describes the same parameter in both. The two finders search them
 * linearly by ID.
 */
#include "engine/param_table.h"

#include <algorithm>

namespace {

struct TChecks {
  bool Low;
  bool High;
};
constexpr TChecks kChecksNO{false, false};
constexpr TChecks kChecksL{true, false};
constexpr TChecks kChecksH{false, true};
constexpr TChecks kChecksLH{true, true};

template <class Row>
const Row* FindRowById(const Row* rows, int32_t count, int32_t id) {
  const Row* end = rows + count;
  const Row* row = std::find_if(rows, end, [id](const Row& r) { return r.Id == id; });
  return row == end ? nullptr : row;
}

}  // namespace

// Pastes the checks column onto kChecks: L selects kChecksL, giving CheckLow true and CheckHigh
// false.
#define VRK_PARAM_ROW(id, type, name, group, checks, ...) \
  {id, ParamType::type, #name, group, kChecks##checks.Low, kChecks##checks.High},
#define VRK_PARAM_ROW_NO_DEFAULT VRK_PARAM_ROW
constinit const TParamTableRow ParamTable[kParamCount + 1] = {
#include "engine/param_table_rows.inc"
    {0, 0, nullptr, 0, false, false},
};
#undef VRK_PARAM_ROW_NO_DEFAULT
#undef VRK_PARAM_ROW

// Brace initialisation refuses any literal that its value type cannot hold exactly.
#define VRK_PARAM_ROW(id, type, name, group, checks, value, min, max) \
  {id, TParamRangeOf<ParamType::type>{value, min, max}},
// A parameter without a default still takes a row; otherwise later rows would shift against
// ParamTable.
#define VRK_PARAM_ROW_NO_DEFAULT(id, type, name, group, checks) {id, TNoDefault{}},
constinit const TParamDefaultRow ParamDefaultTable[kParamCount] = {
#include "engine/param_table_rows.inc"
};
#undef VRK_PARAM_ROW_NO_DEFAULT
#undef VRK_PARAM_ROW

const TParamTableRow* FindParamTableRow(int32_t id) {
  // kParamCount leaves out the terminator, so its Id 0 is never returned as a parameter.
  return FindRowById(ParamTable, kParamCount, id);
}

const TParamDefaultRow* FindParamDefaultRow(int32_t id) {
  return FindRowById(ParamDefaultTable, kParamCount, id);
}
