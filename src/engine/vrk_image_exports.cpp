// vrk_IB_: the work images and the leveling coordinate system as hosts see them.

#include "engine/module.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"

namespace {
// GetImageBuffer is called only for its slot check; its result is dropped. The returned reference
// serves both reading and writing, so an out-of-range slot fails before the Tag array is indexed.
int32_t& TagOf(int32_t slot) {
  GetImageBuffer(slot);  // -101 outside the slots
  return WorkImages().Tag[slot];
}
}  // namespace

int32_t vrk_IB_Count() {
  CheckModuleInitialised();
  return WorkImages().Count;
}

TImBufValid* vrk_IB_GetPtr(int32_t slot) {
  CheckModuleInitialised();
  return &GetImageBuffer(slot);
}

// Compares addresses, not pixels, so a copy of a work image is not found. Null is answered early
// because it would otherwise match a slot whose image has not been created.
int32_t vrk_IB_SearchID(const TImBufValid* image) {
  CheckModuleInitialised();
  if (image == nullptr) return -1;
  const TImArray& images = WorkImages();
  for (int32_t slot = 0; slot < kWorkImageCount; ++slot) {
    if (images.Buffer[slot] == image) return slot;
  }
  return -1;
}

int32_t vrk_IB_GetTag(int32_t slot) {
  CheckModuleInitialised();
  return TagOf(slot);
}

int32_t vrk_IB_SetTag(int32_t slot, int32_t tag) {
  CheckModuleInitialised();
  TagOf(slot) = tag;
  return slot;
}

TdCS3D vrk_IB_GetCoordSystem() {
  CheckModuleInitialised();
  return GetLevCoordSystem();
}

// The conversion reads the leveling system without its lock, hence the ready guard rather than the
// init guard used for copying the system.
TdPoint3D vrk_IB_PointToLeveled(TdPoint3D p) {
  CheckModuleReady();
  return LevPointToLeveled(p);
}

TdPoint3D vrk_IB_PointToSrc(TdPoint3D p) {
  CheckModuleReady();
  return LevPointToSrc(p);
}

void vrk_CE_CheckSrcImages() {
  CheckModuleInitialised();
  CheckSrcImages();
}
