/*
 * Manages a raster's digit block and converts between pixels, digits, world coordinates and
 * heights. Alloc obtains the block, while Assign reuses it when the pixel count matches. Both then
 * rebuild Origin, on which the coordinate conversions and GetWorldRect depend. The digit range is
 * a cache that UpdateMinMax refreshes on demand, with MinMaxValid telling whether it is current.
 * Mirroring, transposing, SetData and Assign report what they altered as change bits through
 * Changed.
 */
#include "imaging/height_image.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "imaging/digit_range.h"
#include "imaging/raw_block.h"

namespace {

// The per-axis properties that Assign compares and copies, with their change bit.
struct TPropertyBit {
  double TImBuf::*field;
  unsigned bit;
};
constexpr TPropertyBit kAssignedProperties[] = {
    {&TImBuf::OffsetX, ImageChange::OffsetXY}, {&TImBuf::ScaleX, ImageChange::ScaleXY},
    {&TImBuf::ExtraX, ImageChange::ExtraXY},   {&TImBuf::OffsetY, ImageChange::OffsetXY},
    {&TImBuf::ScaleY, ImageChange::ScaleXY},   {&TImBuf::ExtraY, ImageChange::ExtraXY},
    {&TImBuf::OffsetZ, ImageChange::OffsetZ},  {&TImBuf::ScaleZ, ImageChange::ScaleZ},
    {&TImBuf::ExtraZ, ImageChange::ExtraZ},
};

// Pixel coordinates refer to pixel centres. On a centred axis of 5 pixels with scale 2 the origin
// is 4, so without offset pixel 0 maps to -4 and pixel 4 to 4.
double AxisToWorld(double pixel, double scale, double offset, double origin, bool withOffset) {
  double world = pixel * scale;
  if (withOffset) world += offset;
  return world - origin;
}

// Undoes AxisToWorld step by step in reverse order, so withOffset must have the same value in both
// directions. The scale must not be 0.
double AxisToPixel(double world, double scale, double offset, double origin, bool withOffset) {
  double shifted = world + origin;
  if (withOffset) shifted -= offset;
  return shifted / scale;
}

// Both tests are written so that a NaN coordinate counts as outside.
template <class T>
bool InsideAxis(T value, int32_t size) {
  return value >= 0 && value < size;
}

// Moves value onto the nearest pixel of the axis; true when it had to move.
template <class T>
bool ClampAxis(T& value, int32_t size) {
  // The negated test also catches NaN, which becomes pixel 0.
  if (!(value >= 0)) {
    value = 0;
    return true;
  }
  if (value >= size) {
    value = static_cast<T>(size - 1);
    return true;
  }
  return false;
}

// A strict test leaves the point as it is, even outside; otherwise the point is clamped, and the
// result tells whether it was inside beforehand.
template <class Point>
bool FitIntoImage(Point& p, int32_t sizeX, int32_t sizeY, bool strict) {
  if (strict) return InsideAxis(p.x, sizeX) && InsideAxis(p.y, sizeY);
  // Both axes are clamped before the results are combined, because a short-circuiting && would
  // leave y unclamped whenever x had moved.
  const bool movedX = ClampAxis(p.x, sizeX);
  const bool movedY = ClampAxis(p.y, sizeY);
  return !movedX && !movedY;
}

template <class T>
void RequireTarget(T* target) {
  if (!target) Fail(ErrorCode::NullPointer);
}

}  // namespace

TImBuf::TImBuf() { Reset(); }

// Reset releases Data only when it is a separate block, so the retained block is deleted exactly
// once, here.
TImBuf::~TImBuf() {
  Reset();
  delete[] KeepBuffer;
}

void TImBuf::UpdateOrigin() {
  if (Centered) {
    // Half the distance between the first and last pixel centres: 5 pixels at scale 2 give 4. It
    // has to be recomputed after a change of size, scale or centring.
    Origin = TdPoint2D((SizeX - 1) * ScaleX / 2, (SizeY - 1) * ScaleY / 2);
  } else {
    Origin = TdPoint2D(0, 0);
  }
}

// The retained block stays whatever KeepMemory says; any other block is released.
// With KeepMemory set, Data is either null or the retained block.
void TImBuf::FreeData() {
  if (Data != KeepBuffer) delete[] Data;
  Data = nullptr;
}

void TImBuf::Reset() {
  FreeData();
  Kind = SizeX = SizeY = Count = 0;
  // Set directly, since UpdateOrigin would give a centred image of size 0 an origin of -0.5.
  Origin = TdPoint2D(0, 0);
  Centered = true;
  OffsetX = OffsetY = OffsetZ = 0;
  ScaleX = ScaleY = ScaleZ = 1;
  ExtraX = ExtraY = ExtraZ = 0.0001;
  MinDigit = MaxDigit = 0;
  MinMaxValid = true;
}

void TImBuf::Changed(unsigned) {}

void TImBuf::Alloc(int sizeX, int sizeY, int kind) {
  // Resetting before the argument check means that a failed Alloc leaves an empty image, not the
  // previous one.
  Reset();
  if (sizeX < 1 || sizeX > kMaxSide || sizeY < 1 || sizeY > kMaxSide || kind < 0) {
    Fail(ErrorCode::InvalidArgument);
  }
  const int64_t count = static_cast<int64_t>(sizeX) * sizeY;  // at most 32767^2 < 2^31
  if (KeepMemory) {
    // The retained block only grows: after 100 x 100 pixels, an image of 50 x 50 reuses the block
    // and KeepCapacity stays 10000.
    if (KeepCapacity < count) {
      // Released first: the old block is never needed again and the peak stays low.
      delete[] KeepBuffer;
      // Pointer and capacity are cleared before the new request, so that a failure there leaves no
      // dangling block behind.
      KeepBuffer = nullptr;
      KeepCapacity = 0;
      KeepBuffer = NewBlock<int16_t>(count);
      KeepCapacity = static_cast<int32_t>(count);
    }
    Data = KeepBuffer;
  } else {
    Data = NewBlock<int16_t>(count);
  }
  Kind = kind;
  SizeX = sizeX;
  SizeY = sizeY;
  Count = static_cast<int32_t>(count);
  UpdateOrigin();
  MinMaxValid = false;
}

void TImBuf::Assign(const TImBuf* src, bool sizeOnly) {
  if (src == this) return;  // the digits and properties are already the source's
  if (!src) {
    Reset();
    Fail(ErrorCode::NullPointer);
  }
  if (!src->HasData()) {
    Reset();
    return;
  }
  unsigned bits = 0;
  // Only the pixel count has to match: a 4 x 3 image takes over a 6 x 2 source in its own block of
  // 12 digits. With equal counts, equal widths imply equal heights, so comparing SizeX is enough.
  if (Data && Count == src->Count) {
    if (SizeX != src->SizeX) bits |= ImageChange::Dimensions;
    SizeX = src->SizeX;
    SizeY = src->SizeY;
  } else {
    Alloc(src->SizeX, src->SizeY, src->Kind);
  }
  if (sizeOnly) {
    // The block now holds old or uninitialised digits, which the cached range does not describe.
    MinMaxValid = false;
  } else {
    CopyDigitsFrom(*src);
    bits |= ImageChange::Digits;
  }
  bits |= CopyProperties(*src);
  Centered = src->Centered;
  // Must follow CopyProperties and the copy of Centered, because the origin is computed from both
  // the scales and the flag.
  UpdateOrigin();
  if (bits) Changed(bits);
}

void TImBuf::CopyDigitsFrom(const TImBuf& src) {
  if (!src.MinMaxValid && Count > 0) {
    // The source's cache is stale: its range comes with the copy, in the same pass.
    CopyDigitsWithRange(Data, src.Data, Count, &src.MinDigit, &src.MaxDigit);
    src.MinMaxValid = true;
  } else {
    std::memcpy(Data, src.Data, static_cast<size_t>(Count) * sizeof(int16_t));
  }
  if (!src.MinMaxValid) src.UpdateMinMax();
  MinDigit = src.MinDigit;
  MaxDigit = src.MaxDigit;
  MinMaxValid = src.MinMaxValid;
}

// Returns the bits of the properties that differed; Kind is copied without being reported.
unsigned TImBuf::CopyProperties(const TImBuf& src) {
  Kind = src.Kind;
  unsigned bits = 0;
  for (const TPropertyBit& property : kAssignedProperties) {
    double& mine = this->*property.field;
    const double theirs = src.*property.field;
    if (!(mine == theirs)) {  // a NaN on either side counts as a change
      mine = theirs;
      bits |= property.bit;
    }
  }
  return bits;
}

void TImBuf::MirrorX() {
  CheckData();
  for (int32_t y = 0; y < SizeY; ++y) {
    int16_t* row = Data + static_cast<ptrdiff_t>(y) * SizeX;
    std::reverse(row, row + SizeX);
  }
  MinMaxValid = false;
  Changed(ImageChange::Digits);
}

void TImBuf::MirrorY() {
  CheckData();
  // Rows are swapped in pairs from the outside in. With 5 rows these are 0 and 4, then 1 and 3,
  // and the middle row stays.
  for (int32_t top = 0, bottom = SizeY - 1; top < bottom; ++top, --bottom) {
    int16_t* upper = Data + static_cast<ptrdiff_t>(top) * SizeX;
    std::swap_ranges(upper, upper + SizeX, Data + static_cast<ptrdiff_t>(bottom) * SizeX);
  }
  MinMaxValid = false;
  Changed(ImageChange::Digits);
}

void TImBuf::Transpose() {
  CheckData();
  // Allocated before anything is modified, so a failed allocation leaves the image intact.
  const std::unique_ptr<int16_t[]> turned(NewBlock<int16_t>(Count));
  int16_t* next = turned.get();
  // Each old column becomes a new row, so pixel (x, y) moves to (y, x): rows "1 2 3" and "4 5 6"
  // turn into "1 4", "2 5" and "3 6".
  for (int32_t x = 0; x < SizeX; ++x) {
    for (int32_t y = 0; y < SizeY; ++y) *next++ = At(x, y);
  }
  // The sizes may be swapped only after the loop, because At indexes with the old SizeX.
  std::swap(SizeX, SizeY);
  // Copied back instead of exchanging pointers, since Data may be the retained block that
  // KeepBuffer also refers to. The set of digits is unchanged, so the min/max cache keeps its
  // state.
  std::memcpy(Data, turned.get(), static_cast<size_t>(Count) * sizeof(int16_t));
  std::swap(OffsetX, OffsetY);
  std::swap(ScaleX, ScaleY);
  std::swap(ExtraX, ExtraY);
  UpdateOrigin();
  Changed(ImageChange::All);
}

void TImBuf::PixelToCoord(TdPoint2D pixel, bool withOffset, TdPoint2D* world) const {
  RequireTarget(world);
  world->x = AxisToWorld(pixel.x, ScaleX, OffsetX, Origin.x, withOffset);
  world->y = AxisToWorld(pixel.y, ScaleY, OffsetY, Origin.y, withOffset);
}

void TImBuf::PixelToCoordI(TiPoint2D pixel, bool withOffset, TdPoint2D* world) const {
  PixelToCoord(TdPoint2D(pixel.x, pixel.y), withOffset, world);
}

bool TImBuf::CoordToPixel(TdPoint2D world, bool withOffset, TdPoint2D* pixel, bool strict) const {
  RequireTarget(pixel);
  TdPoint2D p(AxisToPixel(world.x, ScaleX, OffsetX, Origin.x, withOffset),
              AxisToPixel(world.y, ScaleY, OffsetY, Origin.y, withOffset));
  const bool inside = FitIntoImage(p, SizeX, SizeY, strict);
  *pixel = p;
  return inside;
}

bool TImBuf::CoordToPixelI(TdPoint2D world, bool withOffset, TiPoint2D* pixel, bool strict) const {
  RequireTarget(pixel);
  TdPoint2D exact;
  // The strict mode keeps the exact position unclamped; its result is ignored because the test
  // belongs to the rounded pixel. A position of -0.4 is outside for CoordToPixel but rounds to
  // pixel 0, which is inside.
  CoordToPixel(world, withOffset, &exact, true);
  TiPoint2D p = RoundPoint(exact);
  const bool inside = FitIntoImage(p, SizeX, SizeY, strict);
  *pixel = p;
  return inside;
}

void TImBuf::DigitToZ(int16_t digit, int mode, double* z) const {
  switch (mode) {
    case ZMode::Digit:
      RequireTarget(z);
      *z = digit;
      return;
    case ZMode::Scaled:
      RequireTarget(z);
      *z = digit * ScaleZ;
      return;
    case ZMode::WithOffset:
      RequireTarget(z);
      *z = digit * ScaleZ + OffsetZ;
      return;
    default:
      Fail(ErrorCode::InvalidArgument);
  }
}

// Inverts DigitToZ for the same mode and returns false when the rounded value had to be saturated.
// With ScaleZ 0.5, a height of 20000 in the scaled mode gives 40000, beyond the 16-bit range.
bool TImBuf::ZToDigit(double z, int mode, int16_t* digit) const {
  double value = 0;
  switch (mode) {
    case ZMode::Digit: value = z; break;
    case ZMode::Scaled: value = z / ScaleZ; break;
    case ZMode::WithOffset: value = (z - OffsetZ) / ScaleZ; break;
    default: Fail(ErrorCode::InvalidArgument);
  }
  RequireTarget(digit);
  bool saturated = false;
  *digit = RoundToShort(value, &saturated);
  return !saturated;
}

int16_t TImBuf::GetMinAboveMin() const {
  if (!Data) return INT16_MIN;
  // MinDigit is the bound for the search, so it has to be current first.
  if (!MinMaxValid) UpdateMinMax();
  return SmallestDigitAbove(Data, Count, MinDigit);
}

void TImBuf::SetCentered(bool centered) {
  const bool changed = Centered != centered;
  Centered = centered;
  UpdateOrigin();
  // Centring has no bit of its own and is reported with the offsets.
  if (changed) Changed(ImageChange::OffsetXY);
}

void TImBuf::UpdateMinMax() const {
  if (!Data || Count <= 0) return;
  DigitRange(Data, Count, &MinDigit, &MaxDigit);
  MinMaxValid = true;
}

void TImBuf::SetData(const int16_t* src) {
  // src must provide Count digits, as its length cannot be checked here.
  RequireTarget(src);
  CheckData();
  std::memcpy(Data, src, static_cast<size_t>(Count) * sizeof(int16_t));
  MinMaxValid = false;
  Changed(ImageChange::Digits);
}

void TImBuf::GetData(int16_t* dst) const {
  RequireTarget(dst);
  CheckData();
  std::memcpy(dst, Data, static_cast<size_t>(Count) * sizeof(int16_t));
}

void TImBuf::CheckData() const {
  if (!Data) Fail(ErrorCode::NoData);
}

TdRect2D TImBuf::GetWorldRect() const {
  // The span runs between pixel centres, so a side of one pixel has extent 0. With 5 pixels at
  // scale -2 the span is -8 and the origin -4, and the ordered interval -8 to 0 becomes -4 to 4.
  const double spanX = SizeX > 0 ? (SizeX - 1) * ScaleX : 0;
  const double spanY = SizeY > 0 ? (SizeY - 1) * ScaleY : 0;
  TdRect2D rect(0, 0, spanX, spanY);  // orders the corners when a scale is negative
  rect.Min = TdPoint2D(rect.Min.x - Origin.x, rect.Min.y - Origin.y);
  rect.Max = TdPoint2D(rect.Max.x - Origin.x, rect.Max.y - Origin.y);
  return rect;
}
