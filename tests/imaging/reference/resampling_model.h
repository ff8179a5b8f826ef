#pragma once
// Resampling as it was first written: virtual conversions per pixel, one spread call
// per point, separate sum and weight arrays. The reference model that the faster
// passes must match bit for bit, and the "before" of their benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "base/spatial_geometry.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"
#include "imaging/resampling.h"

namespace reference {

namespace resampling_detail {


constexpr int kDefaultMode = -1;  // the image's default height mode

// Per pixel of the whole image, the sum of the values spread onto it and the sum of
// their weights, both in single precision, and the mask of the pixels that received
// any weight. Results are compared exactly, so the arithmetic below is fixed: the
// weights are products of single-precision fractions, a value times its weight is
// formed in double precision and added to the single-precision sum.
class TBilinearAccumulator {
 public:
  TBilinearAccumulator(const TImBuf& img, const TRoi& region)
      : sums_(ZeroedBlock(img.Count)),
        weights_(ZeroedBlock(img.Count)),
        sizeX_(img.SizeX),
        count_(img.Count),
        lastColumn_(region.Right - 1),
        lastRow_(region.Bottom - 1) {
    received_.AllocLike(&img, 0);
  }

  // Spreads value onto the pixel that holds the fractional pixel q, which lies
  // inside the image, and onto its right, lower and lower-right neighbours. A
  // neighbour receives its share only while its column and row lie before the
  // region's last ones (the region, not the image, bounds the spreading).
  void Spread(TdPoint2D q, double value) {
    const int32_t i = TruncToInt(q.x);
    const int32_t j = TruncToInt(q.y);
    const float fx = static_cast<float>(q.x - i);
    const float fy = static_cast<float>(q.y - j);
    const ptrdiff_t k = static_cast<ptrdiff_t>(j) * sizeX_ + i;
    const bool right = i < lastColumn_;
    Add(k, (1 - fx) * (1 - fy), value);
    if (right) Add(k + 1, fx * (1 - fy), value);
    if (j < lastRow_) {
      Add(k + sizeX_, (1 - fx) * fy, value);
      if (right) Add(k + sizeX_ + 1, fx * fy, value);
    }
  }

  // Every pixel with weight becomes valid with the digit toDigit(sum / weight), the
  // quotient in double precision; every other pixel becomes 0 and invalid.
  template <class ToDigit>
  void Resolve(int16_t* digits, ToDigit toDigit) {
    for (ptrdiff_t k = 0; k < count_; ++k) {
      const bool hit = weights_[k] > 0;
      received_.Data[k] = hit ? 1 : 0;
      digits[k] = hit ? toDigit(static_cast<double>(sums_[k]) / weights_[k]) : int16_t{0};
    }
  }

  const TValidField& Received() const { return received_; }

 private:
  static std::unique_ptr<float[]> ZeroedBlock(int32_t count) {
    std::unique_ptr<float[]> block(NewBlock<float>(count));
    std::fill_n(block.get(), count, 0.0f);
    return block;
  }

  void Add(ptrdiff_t k, float weight, double value) {
    sums_[k] = static_cast<float>(sums_[k] + weight * value);
    weights_[k] += weight;
  }

  std::unique_ptr<float[]> sums_;
  std::unique_ptr<float[]> weights_;
  TValidField received_;
  int32_t sizeX_;
  int32_t count_;
  int32_t lastColumn_;
  int32_t lastRow_;
};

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

  // Spreads every region pixel that the working mask marks valid. The pixel's world
  // X and Y (without offsets) start at geometry's position of the region's first
  // pixel and advance by repeated addition of the source's pitch: X restarts in
  // every row. heightAt(k) is the height of pixel k, asked for every region pixel;
  // the point is taken into the local frame and lands on geometry's pixel grid,
  // where it spreads valueAt(k, local) when it falls inside the image.
  template <class HeightAt, class ValueAt>
  void Spread(TBilinearAccumulator& sums, const TImBuf& geometry, const TdCS3D& cs, HeightAt heightAt,
              ValueAt valueAt) const {
    TdPoint2D start;
    geometry.PixelToCoordI(TiPoint2D(region_.Left, region_.Top), false, &start);
    const double stepX = src_->ScaleX;
    const double stepY = src_->ScaleY;
    const uint8_t* valid = working_.Data;
    double y = start.y;
    for (int32_t row = region_.Top; row < region_.Bottom; ++row, y += stepY) {
      double x = start.x;
      const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * src_->SizeX;
      for (int32_t column = region_.Left; column < region_.Right; ++column, x += stepX) {
        const ptrdiff_t k = rowStart + column;
        const double h = heightAt(k);
        if (!valid[k]) continue;
        const TdPoint3D local = cs.ToLocal(TdPoint3D(x, y, h));
        TdPoint2D q;
        if (geometry.CoordToPixel(TdPoint2D(local.x, local.y), false, &q, true)) sums.Spread(q, valueAt(k, local));
      }
    }
  }

  // The means into the result digits by toDigit, the validity into maskOut, then
  // the digits handed to the result image.
  template <class ToDigit>
  void Finish(TBilinearAccumulator& sums, TValidField* maskOut, ToDigit toDigit) {
    sums.Resolve(result_.Digits(), toDigit);
    if (maskOut) maskOut->Assign(&sums.Received());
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

// The integer part of the value (toward zero), limited to the digit range.
inline int16_t TruncatedDigit(double value) {
  constexpr int32_t kMin = std::numeric_limits<int16_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(std::clamp(TruncToInt(value), kMin, kMax));
}

}  // namespace resampling_detail


inline void ImBufTransform(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs) {
  RunImageFunction([&] {
    resampling_detail::TResampling job(src, dst, r, mask, cs);
    if (cs.IsIdentity()) return job.CopyUnresampled(maskOut, job.Input());
    resampling_detail::TBilinearAccumulator sums(*src, *r);
    const auto heightAt = [src](ptrdiff_t k) {
      double h = 0;
      src->DigitToZ(src->Data[k], resampling_detail::kDefaultMode, &h);
      return h;
    };
    const auto localHeight = [](ptrdiff_t, const TdPoint3D& local) { return local.z; };
    job.Spread(sums, *src, cs, heightAt, localHeight);
    job.Finish(sums, maskOut, [src](double mean) {
      int16_t digit = 0;
      src->ZToDigit(mean, resampling_detail::kDefaultMode, &digit);  // a saturated digit is kept as it is
      return digit;
    });
  });
}

inline void ImBufTransformByHeight(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs,
                            TImBuf* height, TValidField* extraMask) {
  RunImageFunction([&] {
    resampling_detail::TResampling job(src, dst, r, mask, cs);
    if (cs.IsIdentity()) return job.CopyUnresampled(maskOut, extraMask ? extraMask : job.Input());
    if (!height || height->SizeX != src->SizeX || height->SizeY != src->SizeY) Fail(ErrorCode::ImageOperation);
    if (extraMask) job.RestrictTo(extraMask);
    resampling_detail::TBilinearAccumulator sums(*src, *r);
    const auto heightAt = [height](ptrdiff_t k) {
      double h = 0;
      height->DigitToZ(height->Data[k], resampling_detail::kDefaultMode, &h);
      return h;
    };
    const auto rawDigit = [src](ptrdiff_t k, const TdPoint3D&) { return static_cast<double>(src->Data[k]); };
    job.Spread(sums, *height, cs, heightAt, rawDigit);
    job.Finish(sums, maskOut, [](double mean) { return resampling_detail::TruncatedDigit(mean + 0.5); });
  });
}

}  // namespace reference
