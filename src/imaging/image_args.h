#pragma once
// The conventions every image function follows, and the helpers that carry them out.
//
// - Argument order: source image, then the destination image where there is one,
//   then the TRoi*, then the mask or masks, then the scalars.
// - Region: normalised, clipped and checked in place against the source
//   (CheckImageAndRoi), so after the call the caller's record holds the region used.
//   Pixels outside it keep their digits unless the function says otherwise.
// - Destination: null or the source itself means in place. Any other destination
//   first becomes a copy of the source, whole or, where the function writes every
//   pixel, of sizes and properties only; the source then stays unchanged
//   (SelectTarget). A function that reads neighbours writes into TResultDigits, so
//   every result is computed from the unchanged input.
// - Masks: an input mask that holds bytes must have the image's size (-117); one
//   without bytes counts as absent (InputMask). A mask the function writes is
//   allocated to the image's size.
// - Result: MinMaxValid cleared and Changed(0x80) (MarkDigitsWritten); a function
//   that sets a new height scale sends Changed(0x02) when it changed
//   (SetResultScaleZ).
// - Failure frame: a function that allocates or calls further operations runs its
//   body in RunImageFunction (failure_frames.h). ImBufCheckArgs and the threshold
//   mask have no frame: their errors keep module 0.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/debug_check.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// img null -103, img without digits -116; then NormRect, ClipRect and CheckRoi on r.
void CheckImageAndRoi(const TImBuf* img, TRoi* r);

// The mask a function reads: null when mask is null or holds no bytes; otherwise
// mask, after the check that it has img's size (-117).
TValidField* InputMask(TValidField* mask, const TImBuf& img);

// The common check of the statistics functions: CheckImageAndRoi, then *mask
// replaced by InputMask (mask itself may be null: no mask).
void ImBufCheckArgs(TImBuf* img, TRoi* r, TValidField** mask);

// What a separate destination takes from the source before the function writes it.
enum class DestinationCopy {
  Whole,      // digits included: the function changes only some pixels
  SizesOnly,  // sizes and properties: the function writes every pixel
};

// The image a function writes: src when dst is null or src itself, otherwise dst
// after dst->Assign(src, copy == SizesOnly). src null -103, without digits -116
// (checked before dst is touched).
TImBuf* SelectTarget(TImBuf* src, TImBuf* dst, DestinationCopy copy);

// MinMaxValid cleared and Changed(0x80): the digits of img were written.
void MarkDigitsWritten(TImBuf& img);

// Sets the height scale of a result image; Changed(0x02) when it differed.
void SetResultScaleZ(TImBuf& img, double scaleZ);

// The result digits of a function that reads neighbours. With a separate
// destination they are the destination's own digits; in place they are a
// temporary block copied into the image by Commit: with Whole a copy of the
// source's digits (pixels the function does not write keep their values), with
// SizesOnly uninitialised, since the function writes every pixel. Until Commit the source's digits
// are unchanged, and a failure before it leaves the source image untouched.
class TResultDigits {
 public:
  TResultDigits(TImBuf* src, TImBuf* dst, DestinationCopy copy);

  TImBuf& Target() const { return *target_; }
  int16_t* Digits() const { return digits_; }
  int16_t& At(int32_t x, int32_t y) const {
    SARVELS_DCHECK(x >= 0 && x < target_->SizeX && y >= 0 && y < target_->SizeY);
    return digits_[static_cast<ptrdiff_t>(y) * target_->SizeX + x];
  }

  // Hands the digits to the target and marks them written.
  void Commit();

 private:
  TImBuf* target_;
  std::unique_ptr<int16_t[]> temporary_;
  int16_t* digits_;
};
