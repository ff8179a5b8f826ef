#pragma once
// Writing one digit into the pixels of a region.

#include <cstdint>

#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// Every region pixel of the target becomes value; with a mask holding bytes only
// those whose byte differs from flag (flag true: the bytes other than 1, the invalid
// pixels; flag false: the bytes other than 0). The target is src when dst is null or
// src itself, else dst after becoming a whole copy of src. src null -103, without
// digits -116, region checks on src, then the mask checked against src (-117).
void ImBufSetValue(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int16_t value, bool flag);
