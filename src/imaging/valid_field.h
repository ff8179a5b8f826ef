#pragma once
// TValidField: the validity mask of an image, one byte per pixel in the image's row
// order, 0 for an invalid and non-zero (the library writes 1) for a valid pixel. A
// mask without bytes counts as absent wherever a mask is optional. It is embedded
// in every TImBufValid handed to hosts, so its layout is binary interface.

#include <cstddef>
#include <cstdint>

#include "base/layout_pins.h"
#include "base/plane_geometry.h"
#include "imaging/roi.h"

class TImBuf;

class TValidField {
 public:
  TValidField() = default;
  // The mask owns a raw block: copies go through Assign.
  TValidField(const TValidField&) = delete;
  TValidField& operator=(const TValidField&) = delete;
  virtual ~TValidField() { Free(); }

  void Free();
  // (Re)sizes the mask, keeping the block when the byte count stays. init > 0 (any
  // non-zero value) marks every pixel valid, 0 invalid, < 0 leaves the bytes as they
  // are. A side below 1 or a count beyond int32 is -100; no memory -2 (mask empty).
  void Alloc(int sizeX, int sizeY, int init);
  void AllocLike(const TImBuf* img, int init);
  void Assign(const TValidField* src);

  void CheckData() const;
  void CheckSize(const TImBuf* img) const;
  void CheckSameSize(const TValidField* other) const;

  // The region must lie within the mask as it stands: 0 <= Left <= Right <= SizeX
  // and 0 <= Top <= Bottom <= SizeY, else -119 (no -1 fields, no clipping; an empty
  // region passes). Null region -103.
  void CheckRect(const TRoi* roi) const;
  // Mark every pixel inside / outside the region invalid. No bytes -116; CheckRect.
  void ClearRect(const TRoi* roi);
  void ClearOutside(const TRoi* roi);

  uint8_t GetValue(TiPoint2D p) const;
  // Byte-wise AND on validity: a byte becomes 0 where other's is 0 and stays
  // otherwise. No bytes -116; other null -103, of another size -117.
  void And(const TValidField* other);
  // Every invalid pixel becomes valid (1) and every valid one invalid (0). No bytes
  // -116.
  void Invert();

  bool HasData() const { return Data != nullptr; }

  uint8_t* Data = nullptr;  // pixel (x, y) at y * SizeX + x
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  int32_t Count = 0;

 private:
  void ClearBlock(int32_t fromX, int32_t toX, int32_t fromY, int32_t toY);
};

// Field offsets are interface; these hold for the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TValidField, Data) == 8 && offsetof(TValidField, SizeX) == 16 &&
              offsetof(TValidField, SizeY) == 20 && offsetof(TValidField, Count) == 24);
static_assert(sizeof(TValidField) == 32);
SARVELS_LAYOUT_PINS_END
