#include "engine/result_buffer.h"

#include "base/error.h"
#include "base/error_codes.h"

namespace {

// The degree sign as the one byte of the Windows Latin-1 code page that hosts
// display it with.
constexpr char kDegreeSign[] = "\xB0";

struct TDisplayDefault {
  int32_t First;
  int32_t Last;
  const char* Unit;
  int32_t Decimals;
};

// Lengths in millimetres, angles in degrees, the K-factor without unit. The other
// indices have no default and keep what the host set.
constexpr TDisplayDefault kDisplayDefaults[] = {
    {1, 2, "mm", 4},   {3, 3, kDegreeSign, 2},   {4, 10, "mm", 4},  {11, 11, "", 3},
    {12, 15, "mm", 4}, {16, 25, kDegreeSign, 2}, {26, 33, "mm", 4}, {65, 65, "mm", 4},
};

void ApplyDisplayDefault(int32_t index, TStats& slot) {
  for (const TDisplayDefault& range : kDisplayDefaults) {
    if (index < range.First || index > range.Last) continue;
    slot.DispUnitFactor = 1.0;
    slot.DispUnit = range.Unit;
    slot.DispDecimals = range.Decimals;
    return;
  }
}

// Runs action(index, slot) for one result index, or for all of them with -1, each
// slot under the slot lock.
template <class Action>
void ForEachResult(int32_t index, Action action) {
  if (index != -1) return ChangeResultSlot(index, [&](TStats& slot) { action(index, slot); });
  for (int32_t i = kFirstResultIndex; i <= kLastResultIndex; ++i) {
    ChangeResultSlot(i, [&](TStats& slot) { action(i, slot); });
  }
}

}  // namespace

TStats& GetResultSlot(int32_t index) {
  if (index < kFirstResultIndex || index > kLastResultIndex) Fail(ErrorCode::IndexOutOfRange);
  return ResultBuffer()[index];
}

TStats CopyResultSlot(int32_t index) {
  const TStats& slot = GetResultSlot(index);
  const std::lock_guard<std::mutex> lock(ResultSlotLock());
  return slot;
}

void StoreRatedResult(int32_t index, const TCustomStats& results) {
  ChangeResultSlot(index, [&](TStats& slot) {
    slot.AssignResults(results);
    slot.Rate();
  });
}

void ClearResultValues(int32_t index) {
  ChangeResultSlot(index, [](TStats& slot) { slot.ClearValues(); });
}

void InitResultBuffer() {
  // Reset is the constructed state: tag 0, no values, limits or rating, display
  // factor 1 without unit or decimals, range disabled.
  {
    const std::lock_guard<std::mutex> lock(ResultSlotLock());
    for (TStats& slot : ResultBuffer()) slot.Reset();
  }
  ResetResultDisplay(-1);
}

void ResetResultDisplay(int32_t index) { ForEachResult(index, ApplyDisplayDefault); }

void ResetRateMode(int32_t index) {
  ForEachResult(index, [](int32_t, TStats& slot) { slot.RateMode = -1; });
}

void ExecRating(int32_t index) {
  ForEachResult(index, [](int32_t, TStats& slot) { slot.Rate(); });
}
