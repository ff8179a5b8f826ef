// The images of step 15 in leveled coordinates: the class image, the second source
// image and the heights.

#include <limits>

#include "engine/module.h"
#include "imaging/gap_filling.h"
#include "imaging/median_filter.h"
#include "imaging/resampling.h"
#include "imaging/roi.h"
#include "imaging/set_value.h"
#include "imaging/valid_field.h"
#include "steps/geometry/leveling.h"

namespace {

// Gaps that resampling leaves (pixels no source pixel landed near) are filled up
// to this many pixels along rows and columns.
constexpr int kMaxResampledGap = 5;

// The height mask for the companion images: pre's mask when it has one.
TValidField* HeightMask(TImBufValid& pre) { return pre.Valid.HasData() ? &pre.Valid : nullptr; }

// Only pixels within one digit of the class of a surface with a peak stay valid,
// and they take that class's digit exactly.
void SnapClasses(TImBufValid& classes, const TUsedPeaks& used) {
  TValidField snapped;
  snapped.AllocLike(&classes, 0);
  TValidField near;
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    if (!HasPeak(used[slot])) continue;
    CheckUserBreak();
    const int16_t digit = ClassDigit(classes, SurfaceClassValue(slot));
    MarkDigitRange(classes, int32_t{digit} - 1, int32_t{digit} + 1, near);
    WriteClass(classes, near, digit, snapped);
  }
  classes.SetValid(&snapped);
}

}  // namespace

TdCS3D ResamplingSystem(const TdCS3D& cs, bool active) {
  TdCS3D system = cs;
  const TdPoint3D& origin = cs.Origin;
  const bool shifted = origin.x != 0 || origin.y != 0 || origin.z != 0;
  // Nothing builds a rotation from this angle: the rotation stays the identity.
  if (active && shifted && cs.IsIdentity()) system.Angles.z = std::numeric_limits<double>::denorm_min();
  return system;
}

void LevelClassImage(TImBufValid& classes, TImBufValid& pre, const TdCS3D& cs, const TUsedPeaks& used) {
  TValidField received;
  TRoi whole = TRoi::Full();
  ImBufTransformByHeight(&classes, nullptr, &whole, &classes.Valid, &received, cs, &pre, HeightMask(pre));
  classes.SetValid(&received);
  whole = TRoi::Full();
  ImBufSetValue(&classes, nullptr, &whole, &classes.Valid, kInvalidClassDigit, true);
  CheckUserBreak();
  whole = TRoi::Full();
  ImBufFillGaps(&classes, nullptr, &whole, &received, kMaxResampledGap, kMaxResampledGap);
  SnapClasses(classes, used);
}

void LevelSecondImage(TImBufValid& second, TImBufValid& leveled, TImBufValid& pre, const TdCS3D& cs) {
  TValidField received;
  TRoi whole = TRoi::Full();
  ImBufTransformByHeight(&second, &leveled, &whole, &second.Valid, &received, cs, &pre, HeightMask(pre));
  leveled.SetValid(&received);
  whole = TRoi::Full();
  ImBufFillGaps(&leveled, nullptr, &whole, &received, kMaxResampledGap, kMaxResampledGap);
  leveled.SetValid(&received);
}

void LevelHeights(TImBufValid& pre, TImBufValid& raw, TImBufValid& leveled, const TdCS3D& cs) {
  TValidField received;
  TRoi whole = TRoi::Full();
  ImBufTransform(&pre, &raw, &whole, &pre.Valid, &received, cs);
  raw.SetValid(&received);
  whole = TRoi::Full();
  ImBufFillGaps(&raw, &leveled, &whole, &received, kMaxResampledGap, kMaxResampledGap);
  leveled.SetValid(&received);
  whole = TRoi::Full();
  ImBufMedianFilter(&leveled, &whole);
}
