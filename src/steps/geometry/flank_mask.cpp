#include "steps/geometry/flank_mask.h"

#include <array>
#include <optional>
#include <utility>

#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/erosion.h"
#include "imaging/gap_filling.h"
#include "imaging/roi.h"
#include "imaging/set_value.h"
#include "imaging/valid_field.h"
#include "steps/geometry/column_runs.h"
#include "steps/geometry/step_protocol.h"

namespace {

// A class window is 10 classes of the histogram per unit of its setting wide on
// each side of the peak.
constexpr int64_t kClassesPerWidthUnit = 10;

// The window mask loses one pixel at the ends of its runs along the rows and two
// along the columns, so that single slopes at surface borders fall out.
constexpr int kWindowErosionX = 1;
constexpr int kWindowErosionY = 2;

// Class gaps up to this long between pixels of a surface are filled.
constexpr int kMaxClassGap = 50;

// The slope digits lo ... hi of the window around a surface's peak.
std::pair<int32_t, int32_t> WindowDigits(const TImBuf& slope, const TFlankMaskSettings& s, int32_t slot) {
  const int64_t width = kClassesPerWidthUnit * (slot == SurfaceSlot::FlatArea ? s.ClassWidthFlat : s.ClassWidth);
  const int64_t peak = s.UsedPeaks[slot];
  int16_t lo = 0, hi = 0;
  slope.ZToDigit(s.SlopeOffset + static_cast<double>(peak - width) * s.SlopeStep, -1, &lo);
  slope.ZToDigit(s.SlopeOffset + static_cast<double>(peak + width) * s.SlopeStep, -1, &hi);
  return {lo, hi};
}

// First pass: each surface's window of slopes, eroded, written as its class;
// members := every pixel of a window. A pixel in two windows keeps the later class.
void ClassifyByWindows(TImBufValid& slope, TImBufValid& classes, const TFlankMaskSettings& s, TValidField& members) {
  members.AllocLike(&classes, 0);
  TValidField window;
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    if (!HasPeak(s.UsedPeaks[slot])) continue;
    const auto [lo, hi] = WindowDigits(slope, s, slot);
    MarkDigitRange(slope, lo, hi, window);
    ValidErodeN(&window, kWindowErosionX, kWindowErosionY);
    WriteClass(classes, window, ClassDigit(classes, SurfaceClassValue(slot)), members);
  }
}

// Second pass: of each class, its longest run in every column and the runs longer
// than a sixteenth of it stay members. Returns each class's runs.
std::array<std::optional<TColumnRuns>, SurfaceSlot::Count> KeepMainRuns(TImBufValid& classes, const TUsedPeaks& used,
                                                                         TValidField& members) {
  std::array<std::optional<TColumnRuns>, SurfaceSlot::Count> runs;
  members.AllocLike(&classes, 0);
  TValidField own;
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    if (!HasPeak(used[slot])) continue;
    CheckUserBreak();
    const int16_t digit = ClassDigit(classes, SurfaceClassValue(slot));
    MarkDigitRange(classes, digit, digit, own);
    runs[slot].emplace(own);
    ClearShortRuns(own, *runs[slot]);
    OrMask(members, own);
  }
  return runs;
}

void ComputeFlankMask() {
  const TdLBuffer& smoothed = GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHistFlt, 0);
  const TFlankMaskSettings settings{ReadUsedPeaks(), ParamValue<int32_t>(VRK_PID_Fix_Lev_MaskClassWidth),
                                    ParamValue<int32_t>(VRK_PID_Fix_Lev_MaskClassWidthFlat), smoothed.OffsetX,
                                    smoothed.ScaleX};
  CreateFlankMask(GetImageBuffer(WorkImage::YSlope), GetImageBuffer(WorkImage::ClassImage), settings);
}

}  // namespace

void CreateFlankMask(TImBufValid& slope, TImBufValid& classes, const TFlankMaskSettings& settings) {
  TRoi whole = TRoi::Full();
  ImBufSetValue(&slope, nullptr, &whole, &slope.Valid, kInvalidClassDigit, true);
  classes.Assign(&slope, false);

  TValidField members;
  ClassifyByWindows(slope, classes, settings, members);
  CheckUserBreak();
  whole = TRoi::Full();
  ImBufFillGaps(&classes, nullptr, &whole, &members, kMaxClassGap, kMaxClassGap);

  const auto runs = KeepMainRuns(classes, settings.UsedPeaks, members);
  whole = TRoi::Full();
  const int16_t noSurface = ClassDigit(classes, kNoSurfaceClass);
  ImBufSetValue(&classes, nullptr, &whole, &members, noSurface, true);

  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    if (!runs[slot]) continue;
    CheckUserBreak();
    ForceClassOrder(classes, members, *runs[slot], ClassDigit(classes, SurfaceClassValue(slot)), noSurface);
  }
  classes.SetValid(&members);
}

void CalcCreateMask(int32_t mode) { RunGeometryStep(StepId::CreateMask, mode, ComputeFlankMask); }
