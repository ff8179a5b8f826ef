#include "steps/geometry/slope_limit.h"

#include <algorithm>
#include <cstdint>

#include "imaging/threshold.h"

void LimitSlopes(TImBufValid& slope, const TRoi& area, double limit, TValidField& mask) {
  if (!(limit > 0)) return;
  // The digit saturates; with a Z offset in the default mode it can be negative,
  // and the band is then empty.
  int16_t bound = 0;
  slope.ZToDigit(limit, -1, &bound);
  const auto lowest = static_cast<int16_t>(std::clamp<int32_t>(-int32_t{bound}, INT16_MIN, INT16_MAX));
  TRoi region = area;
  ImBufThreshold(&slope, &mask, &region, lowest, false, &bound);
  mask.And(&slope.Valid);
  slope.SetValid(&mask);
}
