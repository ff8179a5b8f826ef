#pragma once
// TImBufValid: the height image together with its validity mask. It is the type of
// every image buffer the library keeps and hands to hosts, who read its fields
// directly: the layout below and the virtual-operation table inherited unchanged
// from TImBuf (no operations added, four replaced) are binary interface.

#include <cstddef>
#include <cstdint>

#include "base/layout_pins.h"
#include "base/plane_geometry.h"
#include "imaging/height_image.h"
#include "imaging/valid_field.h"

class TImBufValid : public TImBuf {
 public:
  TImBufValid() = default;
  // The image owns raw blocks: copies go through Assign.
  TImBufValid(const TImBufValid&) = delete;
  TImBufValid& operator=(const TImBufValid&) = delete;
  // The mask is released with its member, then the digits and the kept block.
  ~TImBufValid() override = default;

  // A null source or the image itself changes nothing. A plain TImBuf source copies
  // the image part and leaves the mask; a validated source replaces everything,
  // the mask included (also with sizeOnly).
  void Assign(const TImBuf* src, bool sizeOnly) override;
  // A negative mode stands for the default mode (see DefaultMode).
  void DigitToZ(int16_t digit, int mode, double* z) const override;
  bool ZToDigit(double z, int mode, int16_t* digit) const override;

  void FreeValid();
  // Replaces the mask by one of the image's size with every pixel invalid.
  void ClearValid();
  // A mask with bytes must have the image's size (-117) and is copied; one without
  // bytes frees the own mask.
  void SetValid(const TValidField* src);
  // Bilinear height at a fractional pixel; false when the pixel lies outside the
  // image (z and valid then untouched). valid, when given, is the AND of the four
  // neighbours' mask bytes, or true when the image has no mask.
  bool GetZBilinear(TdPoint2D pixel, int mode, double* z, bool* valid) const;

  // World rectangle to the region of the pixels it covers (corners rounded to whole
  // pixels, with the X/Y offsets when UseOffsetXY is set), clipped into the image.
  // A rectangle wholly outside the image fails with -120 (-118 when clipping left it
  // empty); out is {0, 0, 0, 0} before any check and the region found after it.
  void CoordRectToPixelRect(TdRect2D world, TRoi* out) const;
  // Region (normalised and clipped in place) to the world rectangle between the
  // centres of its first and last pixel. Returns ClipRect's result.
  bool PixelRectToCoordRect(TRoi* r, TdRect2D* out) const;

  // The height mode that a negative mode stands for.
  int DefaultMode() const { return ZWithOffset ? ZMode::WithOffset : ZMode::Scaled; }

  TValidField Valid;
  double ValidValue = -1.0;  // kept with the mask; -1 whenever the mask is replaced
  bool UseOffsetXY = false;  // the rectangle conversions use the X/Y offsets
  bool ZWithOffset = false;  // the default height mode includes OffsetZ

 private:
  int ResolveMode(int mode) const { return mode < 0 ? DefaultMode() : mode; }
};

// Field offsets are interface; these hold for the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TImBufValid, Valid) == 160 && offsetof(TImBufValid, ValidValue) == 192 &&
              offsetof(TImBufValid, UseOffsetXY) == 200 && offsetof(TImBufValid, ZWithOffset) == 201);
static_assert(sizeof(TImBufValid) == 208);
SARVELS_LAYOUT_PINS_END
