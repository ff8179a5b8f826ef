// TSarvelsMain::Calculate: the host's arrays into the main object's image buffers,
// the radius table reloaded, then the evaluation driver and the contour-element
// statistics.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "api/error_mapping.h"
#include "api/sarvels_main.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "engine/work_images.h"

namespace {

constexpr double kSmallestScale = 1e-20;
constexpr double kLeastUsedScale = 1e-14;

// NaN and infinities fail as well as scales below the smallest.
bool ScaleUsable(double scale) { return std::isfinite(scale) && scale >= kSmallestScale; }
double UsedScale(double scale) { return scale < kLeastUsedScale ? kLeastUsedScale : scale; }

bool SizesUsable(int32_t sizeX, int32_t sizeY) {
  if (sizeX < 2 || sizeY < 2 || sizeX > TImBuf::kMaxSide || sizeY > TImBuf::kMaxSide) return false;
  return static_cast<int64_t>(sizeX) * sizeY <= std::numeric_limits<int32_t>::max();
}

// The scales of the host (raised to the least used scale), each change announced.
void SetScales(TImBufValid& image, double scaleX, double scaleY, double scaleZ) {
  if (image.ScaleX != scaleX) {
    image.ScaleX = scaleX;
    image.UpdateOrigin();
    image.Changed(ImageChange::ScaleXY);
  }
  if (image.ScaleY != scaleY) {
    image.ScaleY = scaleY;
    image.UpdateOrigin();
    image.Changed(ImageChange::ScaleXY);
  }
  if (image.ScaleZ != scaleZ) {
    image.ScaleZ = scaleZ;
    image.Changed(ImageChange::ScaleZ);
  }
}

// A buffer of the new size whose mask has that size too: a mask left from an
// image of another size must never meet the new digits. The blocks are kept when
// the size stays, so repeated calculations reuse their storage. `maskInit` as in
// TValidField::Alloc: 1 every pixel valid, 0 invalid.
void Reallocate(TImBufValid& image, int32_t sizeX, int32_t sizeY, int32_t kind, int maskInit) {
  image.Alloc(sizeX, sizeY, kind);
  image.Valid.Alloc(sizeX, sizeY, maskInit);
  image.ValidValue = -1.0;  // a new mask
  image.Changed(ImageChange::All);
}

// A result buffer that shows nothing until the pre-processing fills it.
void ReallocateResult(TImBufValid& image, int32_t sizeX, int32_t sizeY, int32_t kind) {
  Reallocate(image, sizeX, sizeY, kind, 0);
  std::fill_n(image.Data, image.Count, int16_t{0});
}

}  // namespace

int32_t TSarvelsMain::Calculate(const int16_t* height, const int16_t* second, int32_t sizeX, int32_t sizeY,
                                double scaleX, double scaleY, double scaleZ) {
  if (height == nullptr || !SizesUsable(sizeX, sizeY) || !ScaleUsable(scaleX) || !ScaleUsable(scaleY) ||
      !ScaleUsable(scaleZ)) {
    return ApiCode::UnusableArgument;
  }
  const double sx = UsedScale(scaleX);
  const double sy = UsedScale(scaleY);
  const double sz = UsedScale(scaleZ);
  // The new image replaces the old: the statistics of the old one are not served.
  Results.Cont1.StatisticsComplete = false;
  try {
    Reallocate(HeightInput, sizeX, sizeY, ImageKind::Height, 1);
    HeightInput.SetData(height);
    SetScales(HeightInput, sx, sy, sz);
    Reallocate(SecondInput, sizeX, sizeY, ImageKind::Second, 1);
    if (second != nullptr) SecondInput.SetData(second);
    SetScales(SecondInput, sx, sy, sz);
    ReallocateResult(ResultProfile, sizeX, sizeY, ImageKind::Height);
    SetScales(ResultProfile, sx, sy, sz);
    ReallocateResult(ResultCamera, sizeX, sizeY, ImageKind::Second);
    SetScales(ResultCamera, sx, sy, sz);
    Results.ImageWidth = sizeX;
    Results.ImageHeight = sizeY;
    ReloadRadiusCorrTable();
  } catch (const TErr& err) {
    return err.IsError() ? err.Code : ErrorCode::Internal;
  } catch (...) {
    return ErrorCode::Internal;
  }
  int32_t code = Evaluation.Calculate(&HeightInput, second != nullptr ? &SecondInput : nullptr, &ResultProfile,
                                      &ResultCamera, UseSnapshots);
  if (code == 0) {
    code = Results.Cont1.ComputeStatistics();
    if (code == ApiCode::NotComputed) code = 0;
  }
  return code;
}
