#include "imaging/resampling.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/bilinear_sums.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/valid_image.h"

// The walk over the region runs per pixel, so the conversions it needs are written
// out inline for the library's validated images, with the operations of their virtual
// forms in the same order (TImBufValid::DigitToZ and ZToDigit in the default mode,
// TImBuf::CoordToPixel without offsets and strict, TdCS3D::ToLocal), and the parts
// that do not change along a row or over the image computed once. An image of
// another class goes through its virtual operations (a plain TImBuf, which has no
// default height mode, fails there with -100).

namespace {

constexpr int kDefaultMode = -1;  // the image's default height mode

// A point's local frame, taken apart: the local coordinates of (x, y, h) are
// Rot * ((x, y, h) - Origin), each row of the product summed from left to right.
struct TLocalFrame {
  explicit TLocalFrame(const TdCS3D& cs) : origin(cs.Origin), m(cs.Rot.m) {}

  // The products with y - Origin.y, the same for a whole row of the image.
  struct TRowPart {
    double x, y, z;
  };
  TRowPart RowPart(double y) const {
    const double dy = y - origin.y;
    return {m[0][1] * dy, m[1][1] * dy, m[2][1] * dy};
  }

  TdPoint3D ToLocal(double x, const TRowPart& row, double h) const {
    const double dx = x - origin.x, dz = h - origin.z;
    return TdPoint3D(m[0][0] * dx + row.x + m[0][2] * dz, m[1][0] * dx + row.y + m[1][2] * dz,
                     m[2][0] * dx + row.z + m[2][2] * dz);
  }

  TdPoint3D origin;
  const double (&m)[3][3];
};

// The conversions of an image the walk needs: a digit's height in the default mode
// and a local point's fractional pixel (without offsets, strict: false outside).
class TInlineConversions {
 public:
  explicit TInlineConversions(const TImBufValid& img)
      : scaleZ_(img.ScaleZ),
        offsetZ_(img.OffsetZ),
        withOffset_(img.DefaultMode() == ZMode::WithOffset),
        originX_(img.Origin.x),
        originY_(img.Origin.y),
        scaleX_(img.ScaleX),
        scaleY_(img.ScaleY),
        sizeX_(img.SizeX),
        sizeY_(img.SizeY) {}

  double Height(int16_t digit) const { return withOffset_ ? digit * scaleZ_ + offsetZ_ : digit * scaleZ_; }

  // Written so that a NaN coordinate counts as outside.
  bool Land(double x, double y, double* qx, double* qy) const {
    *qx = (x + originX_) / scaleX_;
    *qy = (y + originY_) / scaleY_;
    return *qx >= 0 && *qx < sizeX_ && *qy >= 0 && *qy < sizeY_;
  }

  TBilinearSums::TDigitRule HeightRule() const {
    return {TBilinearSums::TDigitRule::Kind::Height, scaleZ_, offsetZ_, withOffset_};
  }

 private:
  double scaleZ_, offsetZ_;
  bool withOffset_;
  double originX_, originY_, scaleX_, scaleY_;
  int32_t sizeX_, sizeY_;
};

// The same through the image's virtual operations.
class TVirtualConversions {
 public:
  explicit TVirtualConversions(const TImBuf& img) : img_(img) {}

  double Height(int16_t digit) const {
    double h = 0;
    img_.DigitToZ(digit, kDefaultMode, &h);
    return h;
  }

  bool Land(double x, double y, double* qx, double* qy) const {
    TdPoint2D q;
    const bool inside = img_.CoordToPixel(TdPoint2D(x, y), false, &q, true);
    *qx = q.x;
    *qy = q.y;
    return inside;
  }

  int16_t Digit(double z) const {
    int16_t digit = 0;
    img_.ZToDigit(z, kDefaultMode, &digit);  // a saturated digit is kept as it is
    return digit;
  }

 private:
  const TImBuf& img_;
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
  // every row. The point (X, Y, height of pixel k) is taken into the local frame and
  // lands on geometry's pixel grid, where it spreads valueAt(k, local) when it falls
  // inside the image. Invalid pixels are passed over before their height is looked
  // up, which has no effect for conversions that cannot fail; the first pixel's
  // height is always asked for, so that conversions that fail do so here.
  template <class Conversions, class ValueAt>
  void Spread(TBilinearSums& sums, const TImBuf& geometry, const Conversions& conversions, const int16_t* heights,
              const TdCS3D& cs, ValueAt valueAt) const {
    TdPoint2D start;
    geometry.PixelToCoordI(TiPoint2D(region_.Left, region_.Top), false, &start);
    const double stepX = src_->ScaleX;
    const double stepY = src_->ScaleY;
    const int32_t sizeX = src_->SizeX;
    const uint8_t* valid = working_.Data;
    const TLocalFrame frame(cs);
    conversions.Height(heights[static_cast<ptrdiff_t>(region_.Top) * sizeX + region_.Left]);
    double y = start.y;
    for (int32_t row = region_.Top; row < region_.Bottom; ++row, y += stepY) {
      const TLocalFrame::TRowPart rowPart = frame.RowPart(y);
      double x = start.x;
      const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * sizeX;
      for (int32_t column = region_.Left; column < region_.Right; ++column, x += stepX) {
        const ptrdiff_t k = rowStart + column;
        if (!valid[k]) continue;
        const TdPoint3D local = frame.ToLocal(x, rowPart, conversions.Height(heights[k]));
        double qx, qy;
        if (conversions.Land(local.x, local.y, &qx, &qy)) sums.Spread(qx, qy, valueAt(k, local));
      }
    }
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
  ResultDigits result_;
  TValidField* input_ = nullptr;
  TValidField working_;
};

// The library's validated images (any class derived from TImBufValid, none of which
// changes the conversions) get the inline forms; other images their virtual ones.
template <class Body>
void WithConversions(const TImBuf& img, Body body) {
  if (const auto* validated = dynamic_cast<const TImBufValid*>(&img)) {
    body(TInlineConversions(*validated));
  } else {
    body(TVirtualConversions(img));
  }
}

}  // namespace

void ImBufTransform(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask, TValidField* maskOut, TdCS3D cs) {
  RunImageFunction([&] {
    TResampling job(src, dst, r, mask, cs);
    if (cs.IsIdentity()) return job.CopyUnresampled(maskOut, job.Input());
    TBilinearSums sums(*src, *r);
    const auto localHeight = [](ptrdiff_t, const TdPoint3D& local) { return local.z; };
    WithConversions(*src, [&](const auto& conversions) {
      job.Spread(sums, *src, conversions, src->Data, cs, localHeight);
      using TConversions = std::decay_t<decltype(conversions)>;
      job.Finish(*src, maskOut, [&](int16_t* digits, uint8_t* received) {
        if constexpr (std::is_same_v<TConversions, TInlineConversions>) {
          sums.Resolve(conversions.HeightRule(), digits, received);
        } else {
          sums.ResolveBy([&](double mean) { return conversions.Digit(mean); }, digits, received);
        }
      });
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
    const int16_t* values = src->Data;
    const auto rawDigit = [values](ptrdiff_t k, const TdPoint3D&) { return static_cast<double>(values[k]); };
    WithConversions(*height, [&](const auto& conversions) {
      job.Spread(sums, *height, conversions, height->Data, cs, rawDigit);
    });
    job.Finish(*src, maskOut, [&](int16_t* digits, uint8_t* received) {
      sums.Resolve({TBilinearSums::TDigitRule::Kind::HalfUp}, digits, received);
    });
  });
}
