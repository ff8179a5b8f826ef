#include "imaging/median_filter.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"
#include "ovel/ovel.h"

namespace {

constexpr uint16_t kWindow = 3;
constexpr int32_t kSampleBytes = 2;

// The filter takes the sides as 16-bit values.
bool FitsFilter(const TImBuf& img) {
  constexpr int32_t limit = std::numeric_limits<uint16_t>::max();
  return img.SizeX <= limit && img.SizeY <= limit;
}

}  // namespace

void ImBufMedianFilter(TImBuf* img, TRoi* r) {
  RunImageFunction([&] {
    CheckImageAndRoi(img, r);
    std::unique_ptr<int16_t[]> input(NewBlock<int16_t>(img->Count));
    if (r->Width() <= kWindow || r->Height() <= kWindow) Fail(ErrorCode::UnusableValue);
    if (!FitsFilter(*img)) Fail(ErrorCode::InvalidArgument);
    // The filter writes every element of its output, the medians and, elsewhere, the
    // input: filtering a copy of the digits straight into the image gives the image
    // what copying a separate output into it would, with one copy of the image
    // instead of two. The filter writes nothing when it fails.
    std::memcpy(input.get(), img->Data, static_cast<size_t>(img->Count) * sizeof(int16_t));
    const TOvelRegion region{r->Left, r->Top, r->Right, r->Bottom};
    if (!Ovel_MedianFilterLine(img->Data, input.get(), static_cast<uint16_t>(img->SizeX),
                               static_cast<uint16_t>(img->SizeY), region, kWindow, kWindow, kSampleBytes)) {
      Fail(ErrorCode::Internal);
    }
    MarkDigitsWritten(*img);
  });
}
