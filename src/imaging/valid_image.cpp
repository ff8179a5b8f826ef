#include "imaging/valid_image.h"

#include <cstdint>

#include "base/error.h"
#include "base/error_codes.h"

void TImBufValid::Assign(const TImBuf* src, bool sizeOnly) {
  // Resetting first would lose the image when it is its own source.
  if (!src || src == this) return;
  const auto* validated = dynamic_cast<const TImBufValid*>(src);
  if (!validated) {
    TImBuf::Assign(src, sizeOnly);
    return;
  }
  Reset();
  TImBuf::Assign(src, sizeOnly);
  if (validated->Valid.HasData()) {
    Valid.Assign(&validated->Valid);
    ValidValue = validated->ValidValue;
  } else {
    Valid.Free();
  }
  UseOffsetXY = validated->UseOffsetXY;
  ZWithOffset = validated->ZWithOffset;
}

void TImBufValid::DigitToZ(int16_t digit, int mode, double* z) const {
  TImBuf::DigitToZ(digit, ResolveMode(mode), z);
}

bool TImBufValid::ZToDigit(double z, int mode, int16_t* digit) const {
  return TImBuf::ZToDigit(z, ResolveMode(mode), digit);
}

void TImBufValid::FreeValid() {
  if (!Valid.HasData()) return;
  Valid.Free();
  ValidValue = -1.0;
}

void TImBufValid::ClearValid() {
  ValidValue = -1.0;
  Valid.Free();
  Valid.AllocLike(this, 0);
}

void TImBufValid::SetValid(const TValidField* src) {
  if (!src) Fail(ErrorCode::NullPointer);
  const bool replace = src->HasData();
  if (replace && (src->SizeX != SizeX || src->SizeY != SizeY)) Fail(ErrorCode::MaskSizeMismatch);
  ValidValue = -1.0;
  if (replace) {
    Valid.Assign(src);
  } else {
    Valid.Free();
  }
}

bool TImBufValid::GetZBilinear(TdPoint2D pixel, int mode, double* z, bool* valid) const {
  CheckData();
  mode = ResolveMode(mode);
  if (mode > ZMode::WithOffset) Fail(ErrorCode::InvalidArgument);
  if (!z) Fail(ErrorCode::NullPointer);
  const bool readMask = valid && Valid.HasData();
  if (readMask) Valid.CheckSize(this);  // a mask of another size would be read outside
  // Written so that a NaN coordinate counts as outside.
  if (!(pixel.x >= 0 && pixel.x < SizeX && pixel.y >= 0 && pixel.y < SizeY)) return false;

  const int32_t ix = static_cast<int32_t>(pixel.x), iy = static_cast<int32_t>(pixel.y);
  const int32_t ix1 = ix + 1 < SizeX ? ix + 1 : ix;
  const int32_t iy1 = iy + 1 < SizeY ? iy + 1 : iy;
  const double fx = pixel.x - ix, fy = pixel.y - iy;
  // The order of the four terms is fixed: results are compared exactly.
  double height = At(ix, iy) * (1 - fx) * (1 - fy) + At(ix1, iy) * fx * (1 - fy) +
                  At(ix, iy1) * (1 - fx) * fy + At(ix1, iy1) * fx * fy;
  if (valid) {
    const auto maskAt = [this](int32_t x, int32_t y) {
      return Valid.Data[static_cast<ptrdiff_t>(y) * SizeX + x] != 0;
    };
    *valid = !readMask || (maskAt(ix, iy) && maskAt(ix1, iy) && maskAt(ix, iy1) && maskAt(ix1, iy1));
  }
  if (mode != ZMode::Digit) height *= ScaleZ;
  if (mode == ZMode::WithOffset) height += OffsetZ;
  *z = height;
  return true;
}

namespace {

// The exclusive end after a pixel index: Right after the last column, Bottom after
// the last row. A saturated index (a corner far outside) stays saturated.
int32_t EndAfter(int32_t index) { return index < INT32_MAX ? index + 1 : INT32_MAX; }

}  // namespace

void TImBufValid::CoordRectToPixelRect(TdRect2D world, TRoi* out) const {
  if (!out) Fail(ErrorCode::NullPointer);
  *out = TRoi{};
  world.Normalize();
  CheckData();
  TiPoint2D last, first;
  CoordToPixelI(world.Max, UseOffsetXY, &last, true);
  CoordToPixelI(world.Min, UseOffsetXY, &first, true);
  *out = TRoi{first.x, first.y, EndAfter(last.x), EndAfter(last.y)};
  // Clipping would pull a rectangle lying wholly right of or below the image onto
  // its last column or row; such a rectangle covers no pixel and fails like one
  // lying left of or above it.
  if (out->Left >= SizeX || out->Top >= SizeY) Fail(ErrorCode::RoiOutside);
  ClipRect(out);
}

bool TImBufValid::PixelRectToCoordRect(TRoi* r, TdRect2D* out) const {
  if (!out) Fail(ErrorCode::NullPointer);
  out->Min = out->Max = TdPoint2D(0, 0);
  NormRect(r);
  const bool changed = ClipRect(r);
  TdPoint2D a, b;
  PixelToCoordI(TiPoint2D(r->Left, r->Top), UseOffsetXY, &a);
  PixelToCoordI(TiPoint2D(r->Right - 1, r->Bottom - 1), UseOffsetXY, &b);
  *out = TdRect2D(a.x, a.y, b.x, b.y);
  return changed;
}
