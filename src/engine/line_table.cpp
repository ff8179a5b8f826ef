/*
 * Expands the shared row list into the constant-initialised LineTable and closes it with a
 * terminator row.
 */
#include "engine/line_table.h"

#include "base/array_factory.h"

#define VRK_LINE_ROW(id, type, perCutLine, kind, name) {id, kArrayTypeIdOf<type>, perCutLine, kind, #name},
constinit const TLineTableRow LineTable[kLineCount + 1] = {
#include "engine/line_table_rows.inc"
    {0, 0, false, 0, nullptr},
};
#undef VRK_LINE_ROW
