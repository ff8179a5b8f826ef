#include "api/meas_program_groups.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"

namespace {

// Stores value into field; true when that changed the field.
template <class T>
bool Replace(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

template <class T>
bool ClampInto(T& field, T low, T high) {
  return Replace(field, std::clamp(field, low, high));
}

// One decimal, halves away from zero. A value whose tenfold overflows is far beyond
// any decimals and stays as it is, rather than turning infinite.
double RoundToTenth(double value) {
  if (!std::isfinite(value * 10)) return value;
  return RoundDigits(value, 1);
}

// The inner flank type is 0 or 1; so is the outer one of a split flank.
bool CheckFlank(bool isSplit, int32_t& innerType, int32_t& outerType) {
  bool changed = ClampInto(innerType, 0, 1);
  if (isSplit) changed |= ClampInto(outerType, 0, 1);
  return changed;
}

}  // namespace

bool TFormTypeGroup::Check() {
  bool changed = ClampInto(CEdgeType, 0, 2);
  if (CEdgeType == 1) changed |= ClampInto(CEdgeSubTypeR, 0, 1);
  if (CEdgeType == 2) {
    changed |= ClampInto(CEdgeSubTypeR, 0, 2);
    changed |= ClampInto(CEdgeSubTypeF, 0, 1);
  }
  if (CEdgeType == 1 || CEdgeType == 2) {
    changed |= ClampInto(CEdgeNumerator, 1.0, 99.9);
    changed |= ClampInto(CEdgeDenominator, 1.0, 99.9);
  }
  changed |= Replace(CEdgeNumerator, RoundToTenth(CEdgeNumerator));
  changed |= Replace(CEdgeDenominator, RoundToTenth(CEdgeDenominator));
  changed |= CheckFlank(isSplitFlank_L, FlankTypeI_L, FlankTypeO_L);
  changed |= CheckFlank(isSplitFlank_H, FlankTypeI_H, FlankTypeO_H);
  return changed;
}
