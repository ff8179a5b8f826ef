/*
 * Manages the byte block of a validity mask: sizing, copying, checking, clearing and combining.
 * Alloc is where a block is obtained, and AllocLike and Assign go through it, so Data, the sizes
 * and Count change together. The operations that touch bytes run their checks first, so a failed
 * check leaves the mask as it was.
 */
#include "imaging/valid_field.h"

#include <cstring>
#include <limits>

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/height_image.h"
#include "imaging/raw_block.h"
#include "imaging/row_blocks.h"

namespace {

// Row kernels (row_blocks.h): a whole mask is one row of Count bytes.
[[gnu::noinline]] void ClearWhereInvalid(const uint8_t* __restrict other, int32_t n, uint8_t* __restrict bytes) {
  // On validity rather than bits, so that any non-zero byte counts as valid.
  ForEachInRow(n, [&](int32_t i) { bytes[i] = other[i] == 0 ? 0 : bytes[i]; });
}

[[gnu::noinline]] void InvertBytes(uint8_t* __restrict bytes, int32_t n) {
  ForEachInRow(n, [&](int32_t i) { bytes[i] = bytes[i] == 0 ? 1 : 0; });
}

}  // namespace

void TValidField::Free() {
  delete[] Data;
  Data = nullptr;
  SizeX = SizeY = Count = 0;
}

void TValidField::Alloc(int sizeX, int sizeY, int init) {
  if (sizeX < 1 || sizeY < 1) Fail(ErrorCode::InvalidArgument);
  // Widened before multiplying: 65536 x 65536 would overflow a 32-bit product, but here reaches
  // the limit check as 2^32.
  const int64_t count = static_cast<int64_t>(sizeX) * sizeY;
  if (count > std::numeric_limits<int32_t>::max()) Fail(ErrorCode::InvalidArgument);
  // Only the byte count decides reuse, so going from 4 x 6 to 6 x 4 keeps the block. Freeing
  // before allocating leaves an empty mask, not stale sizes, if memory runs out.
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

void TValidField::CheckRect(const TRoi* roi) const {
  if (!roi) Fail(ErrorCode::NullPointer);
  const bool insideX = 0 <= roi->Left && roi->Left <= roi->Right && roi->Right <= SizeX;
  const bool insideY = 0 <= roi->Top && roi->Top <= roi->Bottom && roi->Bottom <= SizeY;
  if (!insideX || !insideY) Fail(ErrorCode::RoiInverted);
}

// Zeroes columns from ... to - 1 of the rows from ... to - 1; the ranges lie in the mask.
void TValidField::ClearBlock(int32_t fromX, int32_t toX, int32_t fromY, int32_t toY) {
  // Besides skipping empty ranges, this keeps a negative width from becoming a huge size_t in
  // memset.
  if (fromX >= toX) return;
  for (int32_t y = fromY; y < toY; ++y) {
    std::memset(Data + static_cast<ptrdiff_t>(y) * SizeX + fromX, 0, static_cast<size_t>(toX - fromX));
  }
}

void TValidField::ClearRect(const TRoi* roi) {
  CheckData();
  CheckRect(roi);
  ClearBlock(roi->Left, roi->Right, roi->Top, roi->Bottom);
}

// Four disjoint blocks surround the region. For a 10 x 8 mask and columns 2 ... 4 of rows 1 ... 3,
// they are row 0, columns 0 ... 1 and 5 ... 9 of rows 1 ... 3, and rows 4 ... 7.
void TValidField::ClearOutside(const TRoi* roi) {
  CheckData();
  CheckRect(roi);
  ClearBlock(0, SizeX, 0, roi->Top);
  ClearBlock(0, roi->Left, roi->Top, roi->Bottom);
  ClearBlock(roi->Right, SizeX, roi->Top, roi->Bottom);
  ClearBlock(0, SizeX, roi->Bottom, SizeY);
}

uint8_t TValidField::GetValue(TiPoint2D p) const {
  CheckData();
  if (p.x < 0 || p.x >= SizeX || p.y < 0 || p.y >= SizeY) Fail(ErrorCode::IndexOutOfRange);
  return Data[static_cast<ptrdiff_t>(p.y) * SizeX + p.x];
}

void TValidField::And(const TValidField* other) {
  CheckData();
  // A mask emptied by Free has sizes 0, so as other it fails here as a size mismatch, before its
  // bytes are checked.
  CheckSameSize(other);
  other->CheckData();
  // The kernel's __restrict pointers must not overlap, so a mask combined with itself has to stop
  // here.
  if (other == this) return;  // every byte is already valid in both
  ClearWhereInvalid(other->Data, Count, Data);
}

void TValidField::Invert() {
  CheckData();
  InvertBytes(Data, Count);
}
