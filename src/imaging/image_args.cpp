/*
 * Prepares the arguments of image functions and finishes their results. Regions and masks are
 * checked against the source, SelectTarget settles which image is written, and TResultDigits gives
 * neighbour-reading functions a separate block until Commit.
 */
#include "imaging/image_args.h"

#include <cstring>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/raw_block.h"

void CheckImageAndRoi(const TImBuf* img, TRoi* r) {
  if (!img) Fail(ErrorCode::NullPointer);
  img->CheckData();
  // Fields of -1 must be expanded to the full extent before clipping, which would otherwise treat
  // them as coordinates.
  img->NormRect(r);
  img->ClipRect(r);
  img->CheckRoi(r);
}

TValidField* InputMask(TValidField* mask, const TImBuf& img) {
  if (!mask || !mask->HasData()) return nullptr;
  mask->CheckSize(&img);
  return mask;
}

void ImBufCheckArgs(TImBuf* img, TRoi* r, TValidField** mask) {
  CheckImageAndRoi(img, r);
  if (mask) *mask = InputMask(*mask, *img);
}

TImBuf* SelectTarget(TImBuf* src, TImBuf* dst, DestinationCopy copy) {
  if (!src) Fail(ErrorCode::NullPointer);
  src->CheckData();
  if (!dst || dst == src) return src;
  dst->Assign(src, copy == DestinationCopy::SizesOnly);
  return dst;
}

void MarkDigitsWritten(TImBuf& img) {
  // Cleared before the notification, so an override of Changed does not find the old range marked
  // as current.
  img.MinMaxValid = false;
  img.Changed(ImageChange::Digits);
}

void SetResultScaleZ(TImBuf& img, double scaleZ) {
  if (img.ScaleZ == scaleZ) return;
  img.ScaleZ = scaleZ;
  img.Changed(ImageChange::ScaleZ);
}

TResultDigits::TResultDigits(TImBuf* src, TImBuf* dst, DestinationCopy copy)
    : target_(SelectTarget(src, dst, copy)), digits_(target_->Data) {
  // A separate destination is written directly; only in-place work needs the temporary block.
  if (target_ != src) return;
  temporary_.reset(NewBlock<int16_t>(src->Count));
  digits_ = temporary_.get();
  if (copy == DestinationCopy::Whole) {
    std::memcpy(digits_, src->Data, static_cast<size_t>(src->Count) * sizeof(int16_t));
  }
}

void TResultDigits::Commit() {
  if (temporary_) {
    target_->SetData(temporary_.get());  // clears MinMaxValid and sends Changed(0x80)
  } else {
    MarkDigitsWritten(*target_);
  }
}
