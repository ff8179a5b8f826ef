#include "imaging/median_filter.h"

#include <cstdint>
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
    // The filter writes every element: the medians and, elsewhere, the input.
    std::unique_ptr<int16_t[]> out(NewBlock<int16_t>(img->Count));
    if (r->Width() <= kWindow || r->Height() <= kWindow) Fail(ErrorCode::UnusableValue);
    if (!FitsFilter(*img)) Fail(ErrorCode::InvalidArgument);
    const TOvelRegion region{r->Left, r->Top, r->Right, r->Bottom};
    if (!Ovel_MedianFilterLine(out.get(), img->Data, static_cast<uint16_t>(img->SizeX),
                               static_cast<uint16_t>(img->SizeY), region, kWindow, kWindow, kSampleBytes)) {
      Fail(ErrorCode::Internal);
    }
    img->SetData(out.get());  // clears MinMaxValid and sends Changed(0x80)
  });
}
