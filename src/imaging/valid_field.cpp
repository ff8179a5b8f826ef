#include "imaging/valid_field.h"

#include <cstring>
#include <limits>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/height_image.h"
#include "imaging/raw_block.h"

void TValidField::Free() {
  delete[] Data;
  Data = nullptr;
  SizeX = SizeY = Count = 0;
}

void TValidField::Alloc(int sizeX, int sizeY, int init) {
  if (sizeX < 1 || sizeY < 1) Fail(ErrorCode::InvalidArgument);
  const int64_t count = static_cast<int64_t>(sizeX) * sizeY;
  if (count > std::numeric_limits<int32_t>::max()) Fail(ErrorCode::InvalidArgument);
  if (!Data || Count != count) {
    Free();
    Data = NewBlock<uint8_t>(count);
  }
  SizeX = sizeX;
  SizeY = sizeY;
  Count = static_cast<int32_t>(count);
  if (init >= 0) std::memset(Data, init != 0 ? 1 : 0, static_cast<size_t>(Count));
}

void TValidField::AllocLike(const TImBuf* img, int init) {
  if (!img) Fail(ErrorCode::NullPointer);
  img->CheckData();
  Alloc(img->SizeX, img->SizeY, init);
}

void TValidField::Assign(const TValidField* src) {
  if (src == this) return;  // the bytes are already the source's
  if (!src) Fail(ErrorCode::NullPointer);
  src->CheckData();
  Alloc(src->SizeX, src->SizeY, -1);
  std::memcpy(Data, src->Data, static_cast<size_t>(Count));
}

void TValidField::CheckData() const {
  if (!Data) Fail(ErrorCode::NoData);
}

void TValidField::CheckSize(const TImBuf* img) const {
  if (!img) Fail(ErrorCode::NullPointer);
  CheckData();
  if (SizeX != img->SizeX || SizeY != img->SizeY) Fail(ErrorCode::MaskSizeMismatch);
}

void TValidField::CheckSameSize(const TValidField* other) const {
  if (!other) Fail(ErrorCode::NullPointer);
  CheckData();
  if (SizeX != other->SizeX || SizeY != other->SizeY) Fail(ErrorCode::MaskSizeMismatch);
}

uint8_t TValidField::GetValue(TiPoint2D p) const {
  CheckData();
  if (p.x < 0 || p.x >= SizeX || p.y < 0 || p.y >= SizeY) Fail(ErrorCode::IndexOutOfRange);
  return Data[static_cast<ptrdiff_t>(p.y) * SizeX + p.x];
}

void TValidField::And(const TValidField* other) {
  CheckData();
  CheckSameSize(other);
  other->CheckData();
  // On validity rather than bits, so that any non-zero byte counts as valid.
  for (int32_t i = 0; i < Count; ++i) {
    if (other->Data[i] == 0) Data[i] = 0;
  }
}
