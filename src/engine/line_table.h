#pragma once
// The engine's line table: the fixed ID, array type and name of every array-valued
// datum that the steps exchange (histograms, the centre line, the cut lines and the
// per-cut-line results). The line registry is built from LineTable. IDs, names,
// array types and per-cut-line flags are external interface; hosts address lines by
// the VRK_LID_ constants below.

#include <cstdint>

// One row of LineTable. A per-cut-line line holds one sub-array of the array type per
// cut line; a plain line is one array of it. The kind is carried along and read by
// nothing.
struct TLineTableRow {
  int32_t Id;
  int32_t ArrayTypeId;  // ArrayTypeId (2001 to 2010); 0 in the terminator row
  bool PerCutLine;
  int32_t Kind;
  const char* Name;
};

// Number of lines; LineTable holds one row more, the terminator.
inline constexpr int32_t kLineCount = 104;

// The line rows in table order, ended by a row with array type ID 0.
extern const TLineTableRow LineTable[kLineCount + 1];

// Line IDs: VRK_LID_ followed by the line's name.
#define VRK_LINE_ROW(id, type, perCutLine, kind, name) inline constexpr int32_t VRK_LID_##name = id;
#include "engine/line_table_rows.inc"
#undef VRK_LINE_ROW
