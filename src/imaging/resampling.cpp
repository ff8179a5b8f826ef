#include "imaging/resampling.h"

#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/bilinear_sums.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/resampling_walk.h"
#include "imaging/valid_image.h"

namespace {

using resampling::TInlineConversions;
using resampling::TVirtualConversions;

// The steps both functions share: the checks of source, region and mask, the
// choice of the result digits, the working mask of the input pixels, the identity
// case, the walk over the region and the hand-over of the result.
class TResampling {
 public:
  // src null -103, without digits -116, region checks, a separate destination
  // takes src's sizes and properties, mask of another size -117, then no valid
  // inverse -53.
  TResampling(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, const TdCS3D& cs)
      : src_(src), region_(CheckedRegion(src, r)), result_(src, dst, DestinationCopy::SizesOnly) {
    input_ = InputMask(mask, *src);
    if (input_) {
      working_.Assign(input_);
    } else {
      working_.AllocLike(src, 1);
    }
    if (!cs.InvValid) Fail(ErrorCode::ImageOperation);
  }

  // The input mask that holds bytes, null when there is none.
  const TValidField* Input() const { return input_; }

  // Only pixels valid in extra as well are spread (sizes must be equal, -117).
  void RestrictTo(const TValidField* extra) { working_.And(extra); }

  // The identity case: a separate destination becomes a whole copy of the source,
  // in place nothing changes; maskOut becomes a copy of maskSource, or is freed
  // when there is none.
  void CopyUnresampled(TValidField* maskOut, const TValidField* maskSource) {
    if (&result_.Target() != src_) result_.Target().Assign(src_, false);
    if (!maskOut) return;
    if (maskSource) {
      maskOut->Assign(maskSource);
    } else {
      maskOut->Free();
    }
  }

  // The walk over the region, the heights taken from geometry's digits and its
  // pixel grid receiving the points; values null spreads the local heights.
  resampling::TWalk Walk(const TImBuf& geometry, const int16_t* values) const {
    TdPoint2D start;
    geometry.PixelToCoordI(TiPoint2D(region_.Left, region_.Top), false, &start);
    return {region_, working_.Data, src_->SizeX, start, src_->ScaleX, src_->ScaleY, geometry.Data, values};
  }

  // The received pixels into maskOut (when given) and their digits into the result
  // by resolve(digits, mask bytes or null), then the digits handed to the result
  // image. Everything that reads the input is done by then, so maskOut may be the
  // input mask itself.
  template <class Resolve>
  void Finish(const TImBuf& img, TValidField* maskOut, Resolve resolve) {
    if (maskOut) maskOut->AllocLike(&img, -1);  // every byte is written
    resolve(result_.Digits(), maskOut ? maskOut->Data : nullptr);
    result_.Commit();
  }

 private:
  static TRoi CheckedRegion(TImBuf* src, TRoi* r) {
    CheckImageAndRoi(src, r);
    return *r;
  }

  TImBuf* src_;
  TRoi region_;
  TResultDigits result_;
  TValidField* input_ = nullptr;
  TValidField working_;
};

// The library's validated images (any class derived from TImBufValid, none of which
// changes the conversions) get the inline forms; other images their virtual ones.
void Walk(const resampling::TWalk& walk, const TImBuf& geometry, const TdCS3D& cs, TBilinearSums& sums) {
  if (const auto* validated = dynamic_cast<const TImBufValid*>(&geometry)) {
    resampling::WalkValidated(walk, cs, TInlineConversions(*validated), sums);
  } else {
    resampling::WalkPixels(walk, cs, TVirtualConversions(geometry), sums);
  }
}

}  // namespace

void ImBufTransform(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs) {
  RunImageFunction([&] {
    TResampling job(src, dst, r, mask, cs);
    if (cs.IsIdentity()) return job.CopyUnresampled(maskOut, job.Input());
    TBilinearSums sums(*src, *r);
    Walk(job.Walk(*src, nullptr), *src, cs, sums);
    job.Finish(*src, maskOut, [&](int16_t* digits, uint8_t* received) {
      if (const auto* validated = dynamic_cast<const TImBufValid*>(src)) {
        sums.Resolve(TInlineConversions(*validated).HeightRule(), digits, received);
      } else {
        const TVirtualConversions conversions(*src);
        sums.ResolveBy([&](double mean) { return conversions.Digit(mean); }, digits, received);
      }
    });
  });
}

void ImBufTransformByHeight(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs,
                            TImBuf* height, TValidField* extraMask) {
  RunImageFunction([&] {
    TResampling job(src, dst, r, mask, cs);
    if (cs.IsIdentity()) return job.CopyUnresampled(maskOut, extraMask ? extraMask : job.Input());
    if (!height || height->SizeX != src->SizeX || height->SizeY != src->SizeY) Fail(ErrorCode::ImageOperation);
    if (extraMask) job.RestrictTo(extraMask);
    TBilinearSums sums(*src, *r);
    Walk(job.Walk(*height, src->Data), *height, cs, sums);
    job.Finish(*src, maskOut, [&](int16_t* digits, uint8_t* received) {
      sums.Resolve({TBilinearSums::TDigitRule::Kind::HalfUp}, digits, received);
    });
  });
}
