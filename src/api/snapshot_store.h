#pragma once
// Snapshot store: numbered copies of the engine's first ten work images, taken at
// fixed points of a high-level calculation for the host to inspect afterwards.
// Every operation reports failure by its result; no exception leaves the store.

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/valid_image.h"

inline constexpr int32_t kSnapshotSlots = 10;

struct TSarvelsBuffer3DSet {
  TSarvelsBuffer3DSet() = default;
  TSarvelsBuffer3DSet(const TSarvelsBuffer3DSet&) = delete;
  TSarvelsBuffer3DSet& operator=(const TSarvelsBuffer3DSet&) = delete;
  virtual ~TSarvelsBuffer3DSet() = default;

  // Copies work image k into slot k; false (and slot k empty) when k lies outside
  // 0 to 9 or the work image holds no samples.
  bool CopyWorkImage(int32_t k) noexcept;

  std::unique_ptr<TImBufValid> Images[kSnapshotSlots];
  int32_t Number = 0;
};

class CSarvelsBuffer3D {
 public:
  CSarvelsBuffer3D() = default;
  CSarvelsBuffer3D(const CSarvelsBuffer3D&) = delete;
  CSarvelsBuffer3D& operator=(const CSarvelsBuffer3D&) = delete;
  virtual ~CSarvelsBuffer3D() = default;

  void Clear() noexcept;
  // Replaces the set `number` by copies of the work images 0 to 9.
  bool TakeSnapshot(int32_t number) noexcept;
  // Puts a copy of `image` into slot `slot` of set 0 (taken first when missing).
  bool SetInputImage(int32_t slot, const TImBufValid* image) noexcept;
  bool BufferExists(int32_t number, int32_t slot) const noexcept;
  TImBufValid* FindBuffer(int32_t number, int32_t slot) noexcept;
  int32_t FindSetIndex(int32_t number) const noexcept;
  void RemoveSet(int32_t number) noexcept;

  bool Enabled = false;

 private:
  const TImBufValid* Image(int32_t number, int32_t slot) const noexcept;

  std::vector<std::unique_ptr<TSarvelsBuffer3DSet>> Sets;
};

CSarvelsBuffer3D& SnapshotStore();

// The readers of the image-buffer exports: the absent answer when the store has no
// image with samples for (number, slot).
int32_t GetImageBufferSize(int32_t number, int32_t slot) noexcept;
int32_t GetImageBufferSizeX(int32_t number, int32_t slot) noexcept;
int32_t GetImageBufferSizeY(int32_t number, int32_t slot) noexcept;
double GetImageBufferScaleX(int32_t number, int32_t slot) noexcept;
double GetImageBufferScaleY(int32_t number, int32_t slot) noexcept;
double GetImageBufferScaleZ(int32_t number, int32_t slot) noexcept;
bool ImageBufferExists(int32_t number, int32_t slot) noexcept;
bool ImageBufferHasValidField(int32_t number, int32_t slot) noexcept;
// Copy GetImageBufferSize samples (mask bytes) into the host's array.
bool GetImageBufferData(int32_t number, int32_t slot, int16_t* data) noexcept;
bool GetImageBufferValid(int32_t number, int32_t slot, uint8_t* valid) noexcept;
