/*
 * Owns two pairs of blocks, samples with validity bytes and a temporary pair, and keeps each pair
 * the same shape. A resize allocates the temporary pair, copies pieces over with CopyToTemp and
 * lets TempToData make it the line's own. ValidEnabled decides whether validity bytes are
 * allocated and copied, and it outlives FreeData so that the next allocation brings them back. The
 * scales are kept apart from the samples until ApplyScaleZ folds them in. Neither the allocation
 * nor the copy methods here set Count.
 */
#include "base/profile_line.h"

#include <algorithm>
#include <cmath>

#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"

using element_block::Checked;

namespace {

// Scales at or below this magnitude would make the axis collapse.
constexpr double kMinScale = 1e-30;

// The magnitude is tested, so negative scales pass. XToIndex divides by ScaleX and relies on this
// lower bound.
double CheckedScale(double v) {
  if (std::fabs(v) < kMinScale) Fail(ErrorCode::UnusableValue);
  return v;
}

// A block of n samples with, when withValidity, a block of n validity bytes; both
// or neither are allocated.
void AllocSamples(int n, bool withValidity, void** samples, uint8_t** validity) {
  double* newSamples = element_block::New<double>(n);
  if (withValidity) {
    try {
      *validity = element_block::New<uint8_t>(n);
    } catch (...) {
      // Without this the sample block would leak when the second allocation throws. The caller's
      // sample pointer is written last, so it stays unchanged on failure.
      element_block::Delete(newSamples);
      throw;
    }
  }
  *samples = newSamples;
}

}  // namespace

// The release happens while the object is still a TdLBuffer: virtual calls made from the base
// destructor would no longer reach this class's FreeData and FreeTemp.
TdLBuffer::~TdLBuffer() { TdLBuffer::FreeAll(); }

void TdLBuffer::ResetProperties() {
  DeleteValid();
  OffsetX = OffsetZ = 0;
  ScaleX = ScaleZ = 1.0;
}

void TdLBuffer::AllocData(int n) {
  CheckAllocCount(n);
  // Overwriting a held pointer would leak its block, so FreeData or TempToData must have emptied
  // both fields first.
  if (Data != nullptr || Valid != nullptr) Fail(ErrorCode::Internal);
  AllocSamples(n, ValidEnabled, &Data, &Valid);
}

void TdLBuffer::AllocTemp(int n) {
  CheckAllocCount(n);
  TempCount = n;
  if (Temp != nullptr || TempValid != nullptr) Fail(ErrorCode::Internal);
  AllocSamples(n, ValidEnabled, &Temp, &TempValid);
}

// ValidEnabled stays as it is, so a following AllocData allocates validity bytes again.
void TdLBuffer::FreeData() {
  element_block::Delete(GetData());
  element_block::Delete(Valid);
  Data = nullptr;
  Valid = nullptr;
}

void TdLBuffer::FreeTemp() {
  element_block::Delete(static_cast<double*>(Temp));
  element_block::Delete(TempValid);
  Temp = nullptr;
  TempValid = nullptr;
  TempCount = 0;
}

// Every check comes before the first write, so a failure leaves the temporary blocks untouched.
// Inserting 2 samples at index 3 of a line of 5 would take the calls (0, 0, 3) and (3, 5, 2) on
// temporary blocks of 7.
void TdLBuffer::CopyToTemp(int src, int dst, int n) {
  const double* const data = GetData();
  double* const temp = static_cast<double*>(Temp);
  if (data == nullptr || temp == nullptr) Fail(ErrorCode::Internal);
  if (ValidEnabled && (Valid == nullptr || TempValid == nullptr)) Fail(ErrorCode::Internal);
  if (!element_block::Holds(data, src, n) || !element_block::Holds(temp, dst, n)) Fail(ErrorCode::IndexOutside);
  if (ValidEnabled && (!element_block::Holds(Valid, src, n) || !element_block::Holds(TempValid, dst, n))) {
    Fail(ErrorCode::IndexOutside);
  }
  std::copy_n(data + src, n, temp + dst);
  if (ValidEnabled) std::copy_n(Valid + src, n, TempValid + dst);
}

// Ownership moves with the pointers and no sample is copied. The temporary fields are set to null
// so that FreeTemp can't release blocks that now belong to the line.
void TdLBuffer::TempToData() {
  FreeData();
  Data = Temp;
  Valid = TempValid;
  Temp = nullptr;
  TempValid = nullptr;
  TempCount = 0;
}

void TdLBuffer::CopyData(const TArrayBase& src) {
  const auto* line = dynamic_cast<const TdLBuffer*>(&src);
  if (line == nullptr) Fail(ErrorCode::WrongType);
  if (line == this) return;
  // Both blocks must hold this line's Count, which is not taken from the source: the line has to
  // be sized before the call.
  if (!element_block::Holds(GetData(), 0, Count) || !element_block::Holds(line->GetData(), 0, Count)) {
    Fail(ErrorCode::Internal);
  }
  std::copy_n(line->GetData(), Count, GetData());
  if (line->ValidEnabled) {
    AllocValid();
  } else {
    DeleteValid();
  }
  OffsetX = line->OffsetX;
  OffsetZ = line->OffsetZ;
  ScaleX = line->ScaleX;
  ScaleZ = line->ScaleZ;
  // AllocValid does nothing on an empty line, so the test is on this line's own flag and not on
  // the source's.
  if (ValidEnabled) std::copy_n(Checked(line->Valid, Count), Count, Checked(Valid, Count));
}

const char* TdLBuffer::ClassName() const { return "TdLBuffer"; }

int32_t TdLBuffer::UsableCount() const {
  if (!ValidEnabled) return Count;
  // The shorter of Count and the block's length bounds the scan, which keeps it inside the block.
  const int64_t bytes = std::min<int64_t>(Count, element_block::Length(Valid));
  return static_cast<int32_t>(std::count_if(Valid, Valid + bytes, [](uint8_t b) { return b != 0; }));
}

int TdLBuffer::CheckMinCount(int n, bool validOnly) const {
  if (!validOnly) return TArrayBase::CheckMinCount(n, false);
  const int32_t usable = UsableCount();
  // No usable sample is a failure even for n <= 0. With 3 valid samples out of 5, n = 3 returns 3
  // and n = 4 fails with TooFewValues.
  if (usable > 0 && usable >= n) return usable;
  Fail(n > 1 ? ErrorCode::TooFewValues : ErrorCode::NoData);
}

bool TdLBuffer::HasMinCount(int n, bool validOnly) const {
  // The cheap test on Count comes first, so validity bytes are scanned only when the line is long
  // enough. An empty line gives false for every n.
  if (Count <= 0 || Count < n) return false;
  if (!validOnly) return true;
  const int32_t usable = UsableCount();
  return usable > 0 && usable >= n;
}

void TdLBuffer::Fill(int index, int n, double v) {
  CheckRange(index, n);
  std::fill_n(GetData() + index, n, v);
}

void TdLBuffer::FillAll(double v) { Fill(0, Count, v); }

void TdLBuffer::CheckValid() const {
  if (!ValidEnabled) Fail(ErrorCode::NoValidity);
}

// Validity bytes that already exist are overwritten too; an empty line without validity stays
// without.
void TdLBuffer::CreateValid(uint8_t v) {
  AllocValid();
  if (ValidEnabled) std::fill_n(Checked(Valid, Count), Count, v);
}

// New validity bytes are 0 (invalid) until the caller sets them.
void TdLBuffer::AllocValid() {
  // An existing array keeps its flags, so callers may use this to make sure that one is there.
  if (ValidEnabled || Count <= 0) return;
  if (Valid != nullptr) Fail(ErrorCode::Internal);
  Valid = element_block::New<uint8_t>(Count);
  ValidEnabled = true;
}

// Afterwards IsValid reports every sample as valid, whatever its byte was.
void TdLBuffer::DeleteValid() {
  ValidEnabled = false;
  element_block::Delete(Valid);
  Valid = nullptr;
}

void TdLBuffer::SetValidRange(int index, int n, uint8_t v) {
  CheckValid();
  CheckRange(index, n);
  std::fill_n(Checked(Valid, Count) + index, n, v);
}

void TdLBuffer::SetValidAll(uint8_t v) { SetValidRange(0, Count, v); }

void TdLBuffer::GetValidAr(TBoolAr* dst) const {
  if (dst == nullptr) Fail(ErrorCode::InvalidArgument);
  CheckMinCount(-1, false);
  dst->SetSize(Count);
  if (!ValidEnabled) {
    dst->FillAll(true);
    return;
  }
  const uint8_t* bytes = Checked(Valid, Count);
  std::transform(bytes, bytes + Count, dst->GetData(), [](uint8_t b) { return b != 0; });
}

void TdLBuffer::SetValidAr(const TBoolAr* src) {
  if (src == nullptr) Fail(ErrorCode::InvalidArgument);
  CheckMinCount(-1, false);
  // The source is checked before AllocValid, so a failure here can't leave the line with a new
  // array that marks every sample invalid.
  src->CheckMinCount(Count, false);
  const bool* flags = Checked(src->GetData(), Count);
  AllocValid();
  std::transform(flags, flags + Count, Checked(Valid, Count), [](bool f) { return static_cast<uint8_t>(f); });
}

void TdLBuffer::SetScaleX(double v) { ScaleX = CheckedScale(v); }

void TdLBuffer::SetOffsetX(double v) { OffsetX = v; }

void TdLBuffer::SetScaleZ(double v) { ScaleZ = CheckedScale(v); }

void TdLBuffer::SetOffsetZ(double v) { OffsetZ = v; }

// Without withOffset, OffsetZ goes on applying to the rescaled samples. For a sample of 3, ScaleZ
// 2 and OffsetZ 1, the call stores 7 and clears the offset, or stores 6 and keeps it; both stand
// for 7.
void TdLBuffer::ApplyScaleZ(bool withOffset) {
  if (Data == nullptr) Fail(ErrorCode::NoData);
  double* samples = Checked(GetData(), Count);
  if (withOffset) {
    for (int32_t i = 0; i < Count; ++i) samples[i] = samples[i] * ScaleZ + OffsetZ;
    OffsetZ = 0;
  } else {
    for (int32_t i = 0; i < Count; ++i) samples[i] = samples[i] * ScaleZ;
  }
  // Resetting the scale keeps the represented values the same and stops a second call from scaling
  // again.
  ScaleZ = 1.0;
}

void TdLBuffer::GetMinMaxRange(double* min, double* max, int index, int n, bool ignoreValid) const {
  if (min == nullptr || max == nullptr) Fail(ErrorCode::InvalidArgument);
  CheckRange(index, n);
  *min = *max = 0;
  if (Data == nullptr) Fail(ErrorCode::NoData);
  const double* samples = Checked(GetData(), Count);
  // A line whose validity block is missing is treated as fully valid, as in IsValid.
  const bool byValidity = !ignoreValid && ValidEnabled && Valid != nullptr;
  const uint8_t* valid = byValidity ? Checked(Valid, Count) : nullptr;
  bool first = true;
  for (int i = index; i < index + n; ++i) {
    if (byValidity && valid[i] == 0) continue;
    const double v = samples[i];
    // The first counting sample sets both extremes; otherwise the initial 0 would remain as the
    // minimum of an all-positive line.
    if (first) {
      *min = *max = v;
      first = false;
    } else if (v < *min) {
      *min = v;
    } else if (v > *max) {
      *max = v;
    }
  }
}

void TdLBuffer::GetMinMax(double* min, double* max, bool ignoreValid) const {
  GetMinMaxRange(min, max, 0, Count, ignoreValid);
}

// Saturating conversion: an x far outside, or NaN, gives an index outside the line.
bool TdLBuffer::XToIndex(double x, int* index) const {
  if (index == nullptr) Fail(ErrorCode::InvalidArgument);
  *index = RoundToInt(std::floor((x - OffsetX) / ScaleX + 0.5));
  // The index is stored even when it lies outside. With OffsetX 10 and ScaleX 0.5, x = 11.3 gives
  // floor(2.6 + 0.5) = 3, the sample at 11.5.
  return *index >= 0 && *index < Count;
}
