// Normalisation, clipping and checks of regions of interest against an image. All
// of it is comparisons and assignments of int32 values, so any region a host hands
// in is handled without overflow.

#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"

namespace {

void RequireRegion(const TRoi* r) {
  if (!r) Fail(ErrorCode::NullPointer);
}

void NormAxis(int32_t& low, int32_t& high, int32_t size) {
  if (low == TRoi::kFullExtent) low = 0;
  if (high == TRoi::kFullExtent) high = size;
}

// One axis of ClipRect: low onto a pixel of the axis (size >= 1), then high into
// low ... size. An inverted range thus becomes empty at low.
void ClipAxis(int32_t& low, int32_t& high, int32_t size) {
  if (low < 0) {
    low = 0;
  } else if (low >= size) {
    low = size - 1;
  }
  if (high < low) {
    high = low;
  } else if (high > size) {
    high = size;
  }
}

}  // namespace

void TImBuf::NormRect(TRoi* r) const {
  CheckData();
  RequireRegion(r);
  NormAxis(r->Left, r->Right, SizeX);
  NormAxis(r->Top, r->Bottom, SizeY);
}

bool TImBuf::ClipRect(TRoi* r) const {
  CheckData();
  RequireRegion(r);
  const TRoi before = *r;
  ClipAxis(r->Left, r->Right, SizeX);
  ClipAxis(r->Top, r->Bottom, SizeY);
  CheckRoi(r);
  return !(*r == before);
}

void TImBuf::CheckRect(const TRoi* r) const {
  CheckData();
  RequireRegion(r);
  if (r->Right < r->Left || r->Bottom < r->Top) Fail(ErrorCode::RoiInverted);
  if (r->Right <= 0 || r->Bottom <= 0 || r->Left >= SizeX || r->Top >= SizeY) Fail(ErrorCode::RoiOutside);
}

void TImBuf::CheckRoi(const TRoi* r) const {
  CheckRect(r);
  if (r->Right == r->Left || r->Bottom == r->Top) Fail(ErrorCode::RoiEmpty);
}
