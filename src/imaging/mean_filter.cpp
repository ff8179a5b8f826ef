#include "imaging/mean_filter.h"

#include <algorithm>
#include <optional>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/moving_mean.h"
#include "imaging/truncating_divider.h"

namespace {

constexpr int kMaxWidth = TTruncatingDivider::kMaxDivisor;

// The window must be smaller than the extent it runs over. With both directions the
// Y test takes the larger of the region's width and height (every caller filters
// one direction per call).
void CheckWindowFits(const TRoi& r, int64_t window, bool alongX, bool alongY) {
  if (alongX && r.Width() <= window) Fail(ErrorCode::ImageOperation);
  if (alongY && std::max(alongX ? r.Width() : 0, r.Height()) <= window) Fail(ErrorCode::ImageOperation);
}

TDigitRows RegionRows(int16_t* digits, const TImBuf& img, const TRoi& r) {
  return TDigitRows{digits + static_cast<ptrdiff_t>(r.Top) * img.SizeX + r.Left, img.SizeX};
}

}  // namespace

// The passes keep the input rows they still need themselves, so the result is
// written straight into the target, in place as well, with no copy of the image.
void ImBufMeanFilter(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, int width, unsigned dirBits) {
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    TImBuf* target = SelectTarget(src, dst, DestinationCopy::Whole);
    InputMask(mask, *src);  // checked for its size only
    if (width > kMaxWidth) Fail(ErrorCode::ImageOperation);
    const bool alongX = (dirBits & MeanFilterDirection::AlongX) != 0;
    const bool alongY = (dirBits & MeanFilterDirection::AlongY) != 0;
    if (width < 3 || !(alongX || alongY)) return;
    const int32_t window = width | 1;
    CheckWindowFits(*r, window, alongX, alongY);

    // Regions lie inside an image after the checks, so their sides fit int32.
    const auto regionWidth = static_cast<int32_t>(r->Width());
    const auto regionHeight = static_cast<int32_t>(r->Height());
    const TDigitRows source = RegionRows(src->Data, *src, *r);
    const TDigitRows result = RegionRows(target->Data, *target, *r);
    // The Y pass reads the X pass's result when there is one.
    const TDigitRows columnInput = alongX ? result : source;
    std::optional<TRowMeanPass> rows;
    std::optional<TColumnMeanPass> columns;
    if (alongX) rows.emplace(window, regionWidth);
    if (alongY) columns.emplace(window, regionWidth, columnInput.base == result.base);

    if (rows) rows->Run(source, result, regionHeight);
    if (columns) columns->Run(columnInput, result, regionHeight);
    MarkDigitsWritten(*target);
  });
}
