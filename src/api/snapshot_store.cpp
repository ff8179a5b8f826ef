/*
 * Keeps numbered sets of image copies and answers the host's questions about them. TakeSnapshot
 * builds a whole set from the engine's work images, while SetInputImage replaces one slot of set
 * 0. Lookups go through Image, which hides slots without samples, and the free functions reach it
 * through ReadImage on the store that SnapshotStore returns. Enabled governs all of this: while it
 * is false, lookups find nothing, and the next TakeSnapshot, SetInputImage or FindBuffer call
 * drops the sets.
 */
#include "api/snapshot_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/vrk_api.h"

namespace {
bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSnapshotSlots; }

// A copy of `source` into `target` (created when empty); false when the copy holds
// no samples or anything fails.
bool CopyInto(std::unique_ptr<TImBufValid>& target, const TImBufValid& source) noexcept {
  try {
    if (!target) target = std::make_unique<TImBufValid>();
    target->Assign(&source, false);
    return target->HasData();
  } catch (...) {
    return false;
  }
}
}  // namespace

bool TSarvelsBuffer3DSet::CopyWorkImage(int32_t k) noexcept {
  if (!IsSlot(k)) return false;
  // The engine lookup sits inside the try because this method is noexcept. A null or empty work
  // image, a failed copy and an exception all fall through to the reset, so the slot does not keep
  // an older or half-finished copy.
  try {
    const TImBufValid* work = vrk_IB_GetPtr(k);
    if (work != nullptr && work->HasData() && CopyInto(Images[k], *work)) return true;
  } catch (...) {
  }
  Images[k].reset();
  return false;
}

void CSarvelsBuffer3D::Clear() noexcept { Sets.clear(); }

int32_t CSarvelsBuffer3D::FindSetIndex(int32_t number) const noexcept {
  for (size_t i = 0; i < Sets.size(); ++i) {
    if (Sets[i]->Number == number) return static_cast<int32_t>(i);
  }
  return -1;
}

void CSarvelsBuffer3D::RemoveSet(int32_t number) noexcept {
  const int32_t index = FindSetIndex(number);
  // Erasing moves the later sets down by one, so an index from FindSetIndex is valid only until
  // the next removal.
  if (index >= 0) Sets.erase(Sets.begin() + index);
}

bool CSarvelsBuffer3D::TakeSnapshot(int32_t number) noexcept {
  if (!Enabled) {
    Clear();
    return false;
  }
  // The old set goes first, so a number is held by one set at most; if building the new set fails,
  // that number has none. With sets 0, 1, 2 stored, a new snapshot 1 leaves the order 0, 2, 1.
  RemoveSet(number);
  try {
    auto set = std::make_unique<TSarvelsBuffer3DSet>();
    set->Number = number;
    // The copy results are not used: a work image without samples leaves its slot null, and the
    // snapshot still counts as taken.
    for (int32_t k = 0; k < kSnapshotSlots; ++k) set->CopyWorkImage(k);
    Sets.push_back(std::move(set));
    return true;
  } catch (...) {
    return false;
  }
}

bool CSarvelsBuffer3D::SetInputImage(int32_t slot, const TImBufValid* image) noexcept {
  if (!Enabled) {
    Clear();
    return false;
  }
  if (image == nullptr || !IsSlot(slot)) return false;
  // Runs after the argument tests, so a bad call creates no set. True from TakeSnapshot means that
  // set 0 is stored, so the FindSetIndex below cannot give -1.
  if (FindSetIndex(0) < 0 && !TakeSnapshot(0)) return false;
  std::unique_ptr<TImBufValid>& target = Sets[FindSetIndex(0)]->Images[slot];
  try {
    if (!target) target = std::make_unique<TImBufValid>();
    target->Assign(image, false);
    return true;
  } catch (...) {
    return false;
  }
}

const TImBufValid* CSarvelsBuffer3D::Image(int32_t number, int32_t slot) const noexcept {
  if (!Enabled || !IsSlot(slot)) return nullptr;
  for (const auto& set : Sets) {
    const TImBufValid* image = set->Images[slot].get();
    if (set->Number == number && image != nullptr && image->HasData()) return image;
  }
  return nullptr;
}

bool CSarvelsBuffer3D::BufferExists(int32_t number, int32_t slot) const noexcept {
  return Image(number, slot) != nullptr;
}

TImBufValid* CSarvelsBuffer3D::FindBuffer(int32_t number, int32_t slot) noexcept {
  if (!Enabled) {
    Clear();
    return nullptr;
  }
  // The cast is legal because the images are created as non-const objects; it lets Image serve
  // both kinds of lookup.
  return const_cast<TImBufValid*>(Image(number, slot));
}

namespace {
template <class T, class Read>
T ReadImage(int32_t number, int32_t slot, T absent, Read read) noexcept {
  CSarvelsBuffer3D& store = SnapshotStore();
  // BufferExists is false while the store is disabled, so the Clear in FindBuffer is not reached
  // from here and reading alone drops no sets.
  if (!store.BufferExists(number, slot)) return absent;
  const TImBufValid* image = store.FindBuffer(number, slot);
  return image != nullptr ? read(*image) : absent;
}
}  // namespace

int32_t GetImageBufferSize(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1, [](const TImBufValid& image) { return image.Count; });
}
int32_t GetImageBufferSizeX(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1, [](const TImBufValid& image) { return image.SizeX; });
}
int32_t GetImageBufferSizeY(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1, [](const TImBufValid& image) { return image.SizeY; });
}
double GetImageBufferScaleX(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1.0, [](const TImBufValid& image) { return image.ScaleX; });
}
double GetImageBufferScaleY(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1.0, [](const TImBufValid& image) { return image.ScaleY; });
}
double GetImageBufferScaleZ(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, -1.0, [](const TImBufValid& image) { return image.ScaleZ; });
}
bool ImageBufferExists(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, false, [](const TImBufValid&) { return true; });
}
bool ImageBufferHasValidField(int32_t number, int32_t slot) noexcept {
  return ReadImage(number, slot, false, [](const TImBufValid& image) { return image.Valid.HasData(); });
}

bool GetImageBufferData(int32_t number, int32_t slot, int16_t* data) noexcept {
  if (data == nullptr) return false;
  return ReadImage(number, slot, false, [data](const TImBufValid& image) {
    if (image.Count < 2) return false;
    // memcpy counts bytes, so 100 samples take 200. No array length is passed in: the host must
    // provide room for GetImageBufferSize samples.
    std::memcpy(data, image.Data, static_cast<size_t>(image.Count) * sizeof(int16_t));
    return true;
  });
}

bool GetImageBufferValid(int32_t number, int32_t slot, uint8_t* valid) noexcept {
  if (valid == nullptr) return false;
  return ReadImage(number, slot, false, [valid](const TImBufValid& image) {
    // The mask must have exactly one byte per sample, because the host sizes its array by the
    // sample count; a mask of another length is refused.
    if (image.Count < 2 || !image.Valid.HasData() || image.Valid.Count != image.Count) return false;
    std::memcpy(valid, image.Valid.Data, static_cast<size_t>(image.Count));
    return true;
  });
}
