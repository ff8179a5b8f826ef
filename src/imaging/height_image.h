#pragma once
// TImBuf: a raster of SizeX x SizeY signed 16-bit samples ("digits"), stored row by
// row, with per-axis offsets and scales that turn pixels and digits into world
// coordinates and heights, an optional centred origin, a cached minimum and maximum
// and an allocation kept across resizes.
//
// Hosts of the vrk_ interface read the fields of images handed to them directly, so
// the field order and widths and the order of the virtual operations are binary
// interface: new virtual operations may only be appended by a new interface version.

#include <cstddef>
#include <cstdint>

#include "base/debug_check.h"
#include "base/layout_pins.h"
#include "base/plane_geometry.h"
#include "imaging/roi.h"

// Bits passed to TImBuf::Changed: which properties an operation changed.
namespace ImageChange {
inline constexpr unsigned ScaleXY = 0x01;
inline constexpr unsigned ScaleZ = 0x02;
inline constexpr unsigned OffsetXY = 0x04;  // also the centring
inline constexpr unsigned OffsetZ = 0x08;
inline constexpr unsigned ExtraXY = 0x10;
inline constexpr unsigned ExtraZ = 0x20;
inline constexpr unsigned Dimensions = 0x40;
inline constexpr unsigned Digits = 0x80;
inline constexpr unsigned All = 0xFF;
}  // namespace ImageChange

// Height modes of the digit conversions.
namespace ZMode {
inline constexpr int Digit = 0;         // the digit itself
inline constexpr int Scaled = 1;        // digit x ScaleZ
inline constexpr int WithOffset = 2;    // digit x ScaleZ + OffsetZ
}  // namespace ZMode

class TImBuf {
 public:
  static constexpr int32_t kMaxSide = 32767;

  TImBuf();
  // The image owns raw blocks: copies go through Assign.
  TImBuf(const TImBuf&) = delete;
  TImBuf& operator=(const TImBuf&) = delete;

  // The order of these declarations is the order of the virtual-operation table.
  virtual void UpdateOrigin();
  virtual ~TImBuf();
  virtual void Reset();
  virtual void Changed(unsigned bits);
  virtual void Assign(const TImBuf* src, bool sizeOnly);
  virtual void MirrorX();
  virtual void MirrorY();
  virtual void Transpose();
  virtual void PixelToCoord(TdPoint2D pixel, bool withOffset, TdPoint2D* world) const;
  virtual void PixelToCoordI(TiPoint2D pixel, bool withOffset, TdPoint2D* world) const;
  virtual void DigitToZ(int16_t digit, int mode, double* z) const;
  virtual bool CoordToPixel(TdPoint2D world, bool withOffset, TdPoint2D* pixel, bool strict) const;
  virtual bool CoordToPixelI(TdPoint2D world, bool withOffset, TiPoint2D* pixel, bool strict) const;
  virtual bool ZToDigit(double z, int mode, int16_t* digit) const;
  virtual int16_t GetMinAboveMin() const;
  virtual void SetCentered(bool centered);

  // A new image of the given size with uninitialised digits; every other property
  // returns to its default. Sides 1 to kMaxSide, kind >= 0 (-100); no memory -2.
  void Alloc(int sizeX, int sizeY, int kind);
  void UpdateMinMax() const;
  void SetData(const int16_t* src);
  void GetData(int16_t* dst) const;
  void CheckData() const;
  TdPoint2D GetOrigin() const { return Origin; }
  // Rectangle spanned by the centres of the first and last pixel, without offsets.
  TdRect2D GetWorldRect() const;

  // Regions of interest (see roi.h). Each fails with -116 on an image without
  // digits and -103 on a null region. Only a region that NormRect and ClipRect
  // have brought into the image and CheckRoi has accepted is safe to index with.
  //
  // -1 fields to the full extent; other values stay.
  void NormRect(TRoi* r) const;
  // Moves the region into the image (an empty or inverted region collapses onto
  // its Left/Top edge), then CheckRoi. True when any field changed.
  bool ClipRect(TRoi* r) const;
  // Right < Left or Bottom < Top -119; wholly left of, above, right of or below the
  // image -120. A region that only partly covers the image passes.
  void CheckRect(const TRoi* r) const;
  // CheckRect, then an empty region (Right = Left or Bottom = Top) -118.
  void CheckRoi(const TRoi* r) const;

  bool HasData() const { return Data != nullptr; }
  // The digit of pixel (x, y), which must lie in the image.
  int16_t At(int x, int y) const {
    SARVELS_DCHECK(x >= 0 && x < SizeX && y >= 0 && y < SizeY);
    return Data[static_cast<ptrdiff_t>(y) * SizeX + x];
  }

  int32_t Kind = 0;  // 1 height image, 0 camera image
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  int32_t Count = 0;
  int16_t* Data = nullptr;  // pixel (x, y) at y * SizeX + x
  TdPoint2D Origin;
  bool Centered = true;
  int16_t* KeepBuffer = nullptr;
  int32_t KeepCapacity = 0;
  bool KeepMemory = true;
  double OffsetX = 0;
  double OffsetY = 0;
  double OffsetZ = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  double ScaleZ = 1;
  double ExtraX = 0.0001;
  double ExtraY = 0.0001;
  double ExtraZ = 0.0001;
  // The min/max cache is brought up to date by readers as well.
  mutable int16_t MinDigit = 0;
  mutable int16_t MaxDigit = 0;
  mutable bool MinMaxValid = true;

 private:
  void FreeData();
  void CopyDigitsFrom(const TImBuf& src);
  unsigned CopyProperties(const TImBuf& src);
};

// Field offsets are interface; these hold for the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TImBuf, Kind) == 8 && offsetof(TImBuf, SizeX) == 12 && offsetof(TImBuf, SizeY) == 16 &&
              offsetof(TImBuf, Count) == 20 && offsetof(TImBuf, Data) == 24);
static_assert(offsetof(TImBuf, Origin) == 32 && offsetof(TImBuf, Centered) == 56 &&
              offsetof(TImBuf, KeepBuffer) == 64 && offsetof(TImBuf, KeepCapacity) == 72 &&
              offsetof(TImBuf, KeepMemory) == 76);
static_assert(offsetof(TImBuf, OffsetX) == 80 && offsetof(TImBuf, OffsetY) == 88 && offsetof(TImBuf, OffsetZ) == 96 &&
              offsetof(TImBuf, ScaleX) == 104 && offsetof(TImBuf, ScaleY) == 112 &&
              offsetof(TImBuf, ScaleZ) == 120);
static_assert(offsetof(TImBuf, ExtraX) == 128 && offsetof(TImBuf, ExtraY) == 136 && offsetof(TImBuf, ExtraZ) == 144 &&
              offsetof(TImBuf, MinDigit) == 152 && offsetof(TImBuf, MaxDigit) == 154 &&
              offsetof(TImBuf, MinMaxValid) == 156);
static_assert(sizeof(TImBuf) == 160);
SARVELS_LAYOUT_PINS_END
