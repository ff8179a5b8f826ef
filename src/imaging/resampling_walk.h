#pragma once
// The walk of the resampling over its region: every pixel that the working mask marks
// valid becomes a 3-D point, the point is taken into the local frame of the
// coordinate system, and where it lands inside the image it spreads a value onto the
// four pixels around it (bilinear_sums.h).
//
// The pixel's world X and Y (without offsets) start at the landing image's position
// of the region's first pixel and advance by repeated addition of the source's pitch,
// X restarting in every row; its height is its digit's in the default height mode.
// The walk runs per pixel, so the conversions are written out inline for the
// library's validated images, with the operations of their virtual forms in the same
// order (TImBufValid::DigitToZ in the default mode, TImBuf::CoordToPixel without
// offsets and strict, TdCS3D::ToLocal), and the parts that do not change along a row
// or down a column computed once. An image of another class goes through its virtual
// operations.

#include <cstddef>
#include <cstdint>

#include "base/debug_check.h"
#include "base/spatial_geometry.h"
#include "imaging/bilinear_sums.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"

namespace resampling {

inline constexpr int kDefaultMode = -1;  // the image's default height mode

// A point's local frame, taken apart: the local coordinates of (x, y, h) are
// Rot * ((x, y, h) - Origin), each row of the product summed from left to right.
struct TLocalFrame {
  explicit TLocalFrame(const TdCS3D& cs) : origin(cs.Origin), m(cs.Rot.m) {}

  // The products of a row of Rot with one difference: the same for a whole row (y)
  // or column (x) of the image.
  struct TParts {
    double x, y, z;
  };
  TParts ColumnParts(double x) const {
    const double dx = x - origin.x;
    return {m[0][0] * dx, m[1][0] * dx, m[2][0] * dx};
  }
  TParts RowParts(double y) const {
    const double dy = y - origin.y;
    return {m[0][1] * dy, m[1][1] * dy, m[2][1] * dy};
  }

  TdPoint3D ToLocal(const TParts& column, const TParts& row, double h) const {
    const double dz = h - origin.z;
    return TdPoint3D(column.x + row.x + m[0][2] * dz, column.y + row.y + m[1][2] * dz,
                     column.z + row.z + m[2][2] * dz);
  }

  TdPoint3D origin;
  const double (&m)[3][3];
};

// The conversions of a validated image: a digit's height in the default mode, and
// a local point's fractional pixel (without offsets, strict: false outside).
struct TInlineConversions {
  explicit TInlineConversions(const TImBufValid& img)
      : scaleZ(img.ScaleZ),
        offsetZ(img.OffsetZ),
        withOffset(img.DefaultMode() == ZMode::WithOffset),
        originX(img.Origin.x),
        originY(img.Origin.y),
        scaleX(img.ScaleX),
        scaleY(img.ScaleY),
        sizeX(img.SizeX),
        sizeY(img.SizeY) {}

  double Height(int16_t digit) const { return withOffset ? digit * scaleZ + offsetZ : digit * scaleZ; }

  // Written so that a NaN coordinate counts as outside.
  bool Land(double x, double y, double* qx, double* qy) const {
    *qx = (x + originX) / scaleX;
    *qy = (y + originY) / scaleY;
    return *qx >= 0 && *qx < sizeX && *qy >= 0 && *qy < sizeY;
  }

  TBilinearSums::TDigitRule HeightRule() const {
    return {TBilinearSums::TDigitRule::Kind::Height, scaleZ, offsetZ, withOffset};
  }

  double scaleZ, offsetZ;
  bool withOffset;
  double originX, originY, scaleX, scaleY;
  int32_t sizeX, sizeY;
};

// The same through the image's virtual operations (a plain TImBuf has no default
// height mode and fails with -100).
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

// What a walk reads.
struct TWalk {
  TRoi region;           // checked against the images
  const uint8_t* valid;  // the working mask, of the images' size
  int32_t sizeX;         // the images' width
  TdPoint2D start;       // the world position of the region's first pixel
  double stepX, stepY;   // the source's pitch
  const int16_t* heights;  // the digits that give the points' heights
  const int16_t* values;   // the digits spread, or null: spread the local height
};

// The walk one pixel at a time: the plain form, for any conversions. The first
// pixel's height is asked for even when it is invalid, so that conversions that fail
// do so before anything is spread; invalid pixels are otherwise passed over before
// their height is looked up.
template <class Conversions>
void WalkPixels(const TWalk& walk, const TdCS3D& cs, const Conversions& conversions, TBilinearSums& sums) {
  const TRoi& r = walk.region;
  SARVELS_DCHECK(walk.valid && walk.heights && r.Left >= 0 && r.Left < r.Right && r.Right <= walk.sizeX);
  SARVELS_DCHECK(r.Top >= 0 && r.Top < r.Bottom);
  const TLocalFrame frame(cs);
  conversions.Height(walk.heights[static_cast<ptrdiff_t>(r.Top) * walk.sizeX + r.Left]);
  double y = walk.start.y;
  for (int32_t row = r.Top; row < r.Bottom; ++row, y += walk.stepY) {
    const TLocalFrame::TParts rowParts = frame.RowParts(y);
    double x = walk.start.x;
    const ptrdiff_t rowStart = static_cast<ptrdiff_t>(row) * walk.sizeX;
    for (int32_t column = r.Left; column < r.Right; ++column, x += walk.stepX) {
      const ptrdiff_t k = rowStart + column;
      if (!walk.valid[k]) continue;
      const TdPoint3D local = frame.ToLocal(frame.ColumnParts(x), rowParts, conversions.Height(walk.heights[k]));
      double qx, qy;
      if (!conversions.Land(local.x, local.y, &qx, &qy)) continue;
      sums.Spread(qx, qy, walk.values ? static_cast<double>(walk.values[k]) : local.z);
    }
  }
}

// The walk of a validated image with the vector loops on: each row in blocks, where
// the pixels of a block land computed two at a time, then spread block by block
// (TBilinearSums::SpreadLandings); the same sums as WalkPixels with the same
// conversions. No memory -2.
void WalkValidated(const TWalk& walk, const TdCS3D& cs, const TInlineConversions& conversions, TBilinearSums& sums);

}  // namespace resampling
