/*
 * Manages the work images that steps share and the leveling coordinate system between source and
 * leveled space. InitWorkImages must come first: it creates the images that GetImageBuffer then
 * hands out by slot. Source images enter through SetSrcImages, which checks their structure and
 * copies them, and CheckSrcImages then tests the stored pair. The leveling system is copied and
 * written under a lock, while the point conversions read it directly.
 */
#include "engine/work_images.h"

#include <new>

#include "base/error.h"
#include "base/error_codes.h"

// The array owns its images, so references from GetImageBuffer and pointers given to hosts end
// with it.
TImArray::~TImArray() {
  for (TImBufValid*& image : Buffer) {
    delete image;
    image = nullptr;
  }
}

// Existing images are kept, so a repeated call fills only the gaps, also after an earlier call ran
// out of memory. Tags are reset on each call that gets through the loop.
void CreateImageBuffers() {
  TImArray& images = WorkImages();
  for (TImBufValid*& image : images.Buffer) {
    if (image != nullptr) continue;
    image = new (std::nothrow) TImBufValid();
    if (image == nullptr) Fail(ErrorCode::OutOfMemory);
  }
  for (int32_t& tag : images.Tag) tag = 0;
}

void InitWorkImages() {
  CreateImageBuffers();
  ResetLevCoordSystem();
}

TImBufValid& GetImageBuffer(int32_t slot) {
  TImArray& images = WorkImages();
  // Count is a public field that can be changed, so the fixed array size is tested as well. The
  // null test comes last, once the index is known to be in range.
  if (slot < 0 || slot >= images.Count || slot >= kWorkImageCount || images.Buffer[slot] == nullptr) {
    Fail(ErrorCode::IndexOutOfRange);
  }
  return *images.Buffer[slot];
}

namespace {

// A host-made image whose fields disagree would make every reader run outside its
// digits: its data must match its sizes, and a mask its image.
void CheckImageStructure(const TImBuf& image) {
  // No data and a count of 0 is an empty image and passes; no data with a positive count fails.
  if (image.Data == nullptr) {
    if (image.Count > 0) Fail(ErrorCode::NoData);
    return;
  }
  const bool sidesOk = image.SizeX >= 1 && image.SizeX <= TImBuf::kMaxSide && image.SizeY >= 1 &&
                       image.SizeY <= TImBuf::kMaxSide;
  // The product is formed in 64 bits so that it cannot overflow before the comparison. A 4 by 3
  // image must have Count 12; with 11 it fails.
  if (!sidesOk || static_cast<int64_t>(image.SizeX) * image.SizeY != image.Count) {
    Fail(ErrorCode::UnusableValue);
  }
  // The mask exists only in the derived class, so a plain TImBuf ends here, as does an image whose
  // mask has no data.
  const auto* validated = dynamic_cast<const TImBufValid*>(&image);
  if (validated == nullptr || validated->Valid.Data == nullptr) return;
  const TValidField& mask = validated->Valid;
  if (mask.SizeX != image.SizeX || mask.SizeY != image.SizeY || mask.Count != image.Count) {
    Fail(ErrorCode::MaskSizeMismatch);
  }
}

void CopySource(const TImBuf* source, int32_t slot) {
  if (source == nullptr) return;
  // Checked before the copy, so a rejected source leaves its slot as it was.
  CheckImageStructure(*source);
  GetImageBuffer(slot).Assign(source, false);
}

}  // namespace

void SetSrcImages(const TImBuf* height, const TImBuf* second) {
  if (WorkImages().Count < 2) Fail(ErrorCode::IndexOutOfRange);
  // The height image is copied before the second is checked, so a rejected second image leaves the
  // new height image in place.
  CopySource(height, WorkImage::SourceHeight);
  CopySource(second, WorkImage::SourceSecond);
}

void CheckSrcImages() {
  if (WorkImages().Count < 2) Fail(ErrorCode::IndexOutOfRange);
  const TImBufValid& height = GetImageBuffer(WorkImage::SourceHeight);
  height.CheckData();
  // Checked again although SetSrcImages did so, because a host can change a stored image through
  // vrk_IB_GetPtr.
  CheckImageStructure(height);
  if (height.Kind != ImageKind::Height) Fail(ErrorCode::UnexpectedType);
  const TImBufValid& second = GetImageBuffer(WorkImage::SourceSecond);
  // The second image is optional: without data the check ends successfully. With data, a 4 by 2
  // image beside a 4 by 3 height image fails.
  if (!second.HasData()) return;
  CheckImageStructure(second);
  if (second.Kind != ImageKind::Second) Fail(ErrorCode::UnexpectedType);
  if (second.SizeX != height.SizeX || second.SizeY != height.SizeY) Fail(ErrorCode::ImageSizeOrScale);
}

void ResetLevEvalArea() {
  TLevEvalArea& area = LevEvalArea();
  area.Area = TdRect2D(0, 0, 0, 0);
  area.Pixels = TRoi{0, 0, 0, 0};
}

TdCS3D GetLevCoordSystem() {
  const std::lock_guard<std::mutex> lock(LevCoordSystemLock());
  // The return value is copied before the lock is released, so the caller gets a consistent
  // system.
  return LevCoordSystem();
}

void SetLevCoordSystem(const TdCS3D& cs) {
  const std::lock_guard<std::mutex> lock(LevCoordSystemLock());
  LevCoordSystem() = cs;
}

void ResetLevCoordSystem() {
  const std::lock_guard<std::mutex> lock(LevCoordSystemLock());
  LevCoordSystem().Reset();
}

// Only builds a system from the current tilt angles; it takes effect once passed to
// SetLevCoordSystem.
TdCS3D LevCoordSystemAt(const TdPoint3D& origin) { return TdCS3D(origin, LevTiltAngles()); }

// Takes no lock, so it must not run while another thread writes the system.
TdPoint3D LevPointToLeveled(const TdPoint3D& p) { return LevCoordSystem().ToLocal(p); }

TdPoint3D LevPointToSrc(const TdPoint3D& p) { return LevCoordSystem().ToGlobal(p); }
