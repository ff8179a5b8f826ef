// The pre-filter of the height image a host hands to Sarvel_Calculate: a band of
// valid digits from the "COMMON" settings of the fixed-parameter file.

#include <cstdint>

#include "api/evaluation.h"
#include "api/fixed_parameters.h"
#include "imaging/roi.h"
#include "imaging/set_value.h"
#include "imaging/threshold.h"

namespace {

namespace LoadModeBit {
inline constexpr int32_t ZRange = 1;        // the band from ZRangeLow and ZRangeHigh
inline constexpr int32_t AboveMinimum = 2;  // the lowest digit level is invalid ...
inline constexpr int32_t IsolatedMinimum = 4;  // ... only when the next lies more than 10 above
}  // namespace LoadModeBit

constexpr int16_t kLowestValid = -32767;
constexpr int16_t kHighestValid = 32767;
constexpr int16_t kInvalidDigit = -32768;
constexpr int32_t kIsolatedGap = 10;

// The band's ends in digits; a height that saturates the conversion leaves its end.
void ZRangeBand(const TImBufValid& image, const TPreFilterSettings& settings, int16_t* low, int16_t* high) {
  int16_t digit = 0;
  if (image.ZToDigit(settings.ZRangeLow, -1, &digit)) *low = digit;
  if (image.ZToDigit(settings.ZRangeHigh, -1, &digit)) *high = digit;
}

// Raises the lower end above the image's lowest digit level, in 16 bits.
void RaiseAboveMinimum(const TImBufValid& image, int32_t loadMode, int16_t* low) {
  image.UpdateMinMax();
  const int16_t minimum = image.MinDigit;
  const auto aboveMinimum = static_cast<int16_t>(minimum + 1);
  if (aboveMinimum <= *low) return;
  if ((loadMode & LoadModeBit::IsolatedMinimum) != 0) {
    if (image.GetMinAboveMin() - minimum > kIsolatedGap) *low = aboveMinimum;
  } else {
    *low = aboveMinimum;
  }
}

}  // namespace

void PrefilterHeightImage(TImBufValid* image) {
  if (image == nullptr || !image->HasData()) return;
  const TPreFilterSettings& settings = PreFilterSettings();
  const int32_t loadMode = settings.LoadMode;
  int16_t low = kLowestValid;
  int16_t high = kHighestValid;
  if ((loadMode & LoadModeBit::ZRange) != 0) ZRangeBand(*image, settings, &low, &high);
  if ((loadMode & (LoadModeBit::AboveMinimum | LoadModeBit::IsolatedMinimum)) != 0) {
    RaiseAboveMinimum(*image, loadMode, &low);
  }
  TRoi whole = TRoi::Full();
  if (loadMode == 0) {
    ImBufThreshold(image, &image->Valid, &whole, kLowestValid, true, nullptr);
  } else {
    ImBufThreshold(image, &image->Valid, &whole, low, false, &high);
  }
  whole = TRoi::Full();
  ImBufSetValue(image, nullptr, &whole, &image->Valid, kInvalidDigit, true);
}
