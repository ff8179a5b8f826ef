#include "steps/geometry/surface_classes.h"

#include <algorithm>

#include "base/arrays.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "imaging/roi.h"
#include "imaging/set_value.h"
#include "imaging/threshold.h"

TUsedPeaks ReadUsedPeaks() {
  const TIntAr& line = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  TUsedPeaks used{};
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) used[slot] = line.Get(slot);
  return used;
}

int16_t ClassDigit(const TImBuf& classes, double classValue) {
  int16_t digit = 0;
  classes.ZToDigit(classValue, -1, &digit);
  return digit;
}

void MarkDigitRange(TImBuf& img, int32_t lo, int32_t hi, TValidField& out) {
  constexpr int32_t kMin = INT16_MIN, kMax = INT16_MAX;
  if (lo > kMax || hi < kMin || lo > hi) {
    out.AllocLike(&img, 0);  // no digit lies in the range
    return;
  }
  const auto low = static_cast<int16_t>(std::max(lo, kMin));
  const auto high = static_cast<int16_t>(std::min(hi, kMax));
  TRoi whole = TRoi::Full();
  ImBufThreshold(&img, &out, &whole, low, false, &high);
}

void WriteClass(TImBuf& classes, TValidField& pixels, int16_t digit, TValidField& members) {
  TRoi whole = TRoi::Full();
  ImBufSetValue(&classes, nullptr, &whole, &pixels, digit, false);
  OrMask(members, pixels);
}

void OrMask(TValidField& into, const TValidField& other) {
  into.CheckSameSize(&other);
  other.CheckData();
  // Bytes of 0 and 1 give 0 and 1; any other non-zero byte stays non-zero (valid).
  for (int32_t i = 0; i < into.Count; ++i) into.Data[i] |= other.Data[i];
}
