#pragma once
// Debug dumps of height images as ".fd3" files (layout in ovel/fd3_format.h) in the
// dump folder of base/debug_dump.h, replacing an earlier dump of the same name. Like
// every dump writer they never throw, never report, and do nothing while the switch
// is off.

#include <cstdint>
#include <string_view>

// Writes the width x height digits (row by row) under the base name of name with
// ".fd3". Nothing unless the switch is on, digits is not null, width and height are
// at least 2 and each scale is at least 1e-10.
void WriteDebugImage(std::string_view name, const int16_t* digits, int16_t width, int16_t height, float scaleX,
                     float scaleY, float scaleZ) noexcept;

// The same with every digit whose valid byte is 0 written as 0; the mask itself is
// not written. Nothing either when valid is null or the copy cannot be made.
void WriteDebugImageValid(std::string_view name, const uint8_t* valid, const int16_t* digits, int16_t width,
                          int16_t height, float scaleX, float scaleY, float scaleZ) noexcept;
