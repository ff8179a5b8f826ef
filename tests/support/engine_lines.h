#pragma once
// Engine lines and parameters written directly, as a step would leave them, for
// tests of what the high-level interface reads from them.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/plane_geometry.h"
#include "engine/line_registry.h"
#include "engine/param_registry.h"

// Plain line `id` (or sub-array `subArray` of a per-cut-line line) := values.
template <class Array>
void SetLine(int32_t id, int32_t subArray, const std::vector<typename Array::Element>& values) {
  Array& line = GetLineAs<Array>(id, subArray);
  line.SetSize(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) line.Set(static_cast<int>(i), values[i]);
}

// A per-cut-line line with `count` empty sub-arrays.
inline void SetSubArrays(int32_t id, int32_t count) { SetLineSubArrayCount(id, count); }

// The segment from (x, y) along the unit direction (dx, dy) for len.
inline TdLine2D Segment(double x, double y, double dx, double dy, double len, bool valid) {
  TdLine2D line;
  line.x = x;
  line.y = y;
  line.DirX = dx;
  line.DirY = dy;
  line.Len = len;
  line.Valid = valid;
  return line;
}

template <class T>
void SetParam(int32_t id, T value) {
  GetParamAs<T>(id).Value = value;
}
