// vrk_RB_: the result buffer's display and rating settings, and the rating-exclude
// counts. None of the setters invalidates or rates: the host calls
// vrk_RB_ExecRating or runs the evaluation again.

#include <mutex>
#include <utility>

#include "engine/module.h"
#include "engine/rating_exclude.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"

// The display setters need only an initialised module, so a host may call them while
// a step writes the slots; they, like every write of a slot, hold the slot lock.

void vrk_RB_SetDispTag(int32_t index, int32_t tag) {
  CheckModuleInitialised();
  ChangeResultSlot(index, [&](TStats& slot) { slot.DispTag = tag; });
}

void vrk_RB_ResetAllDispTags() {
  CheckModuleInitialised();
  const std::lock_guard<std::mutex> lock(ResultSlotLock());
  for (TStats& slot : ResultBuffer()) slot.DispTag = 0;
}

void vrk_RB_SetDispUnitFactor(int32_t index, double factor) {
  CheckModuleInitialised();
  ChangeResultSlot(index, [&](TStats& slot) { slot.DispUnitFactor = factor; });
}

void vrk_RB_SetDispUnit(int32_t index, std::string unit) {
  CheckModuleInitialised();
  ChangeResultSlot(index, [&](TStats& slot) { slot.DispUnit = std::move(unit); });
}

void vrk_RB_SetDispDecimals(int32_t index, int32_t decimals) {
  CheckModuleInitialised();
  ChangeResultSlot(index, [&](TStats& slot) { slot.DispDecimals = decimals; });
}

void vrk_RB_ResetDisp(int32_t index) {
  CheckModuleInitialised();
  ResetResultDisplay(index);
}

void vrk_RB_SetNominal(int32_t index, double value, bool use) {
  CheckModuleReady();
  ChangeResultSlot(index, [&](TStats& slot) {
    slot.Nominal = value;
    slot.UseNominal = use;
  });
}

void vrk_RB_SetLowLimit(int32_t index, double value, bool use) {
  CheckModuleReady();
  ChangeResultSlot(index, [&](TStats& slot) {
    slot.LowLimit = value;
    slot.UseLowLimit = use;
  });
}

void vrk_RB_SetHighLimit(int32_t index, double value, bool use) {
  CheckModuleReady();
  ChangeResultSlot(index, [&](TStats& slot) {
    slot.HighLimit = value;
    slot.UseHighLimit = use;
  });
}

void vrk_RB_SetRateMode(int32_t index, int32_t mode) {
  CheckModuleReady();
  ChangeResultSlot(index, [&](TStats& slot) {
    if (mode < kNotRatedMode || mode > kHighestHostRateMode) Fail(ErrorCode::InvalidArgument);
    slot.RateMode = mode;
  });
}

void vrk_RB_ResetRateMode(int32_t index) {
  CheckModuleReady();
  ResetRateMode(index);
}

void vrk_RB_ExecRating(int32_t index) {
  CheckModuleReady();
  ExecRating(index);
}

// Init guard: a host may read a result while a step runs; the copy shows the slot
// before or after the step's write.
TStats vrk_RB_GetResult(int32_t index) {
  CheckModuleInitialised();
  return CopyResultSlot(index);
}

int32_t vrk_CE_GetRatingExclude(int32_t bit) {
  CheckModuleInitialised();
  return GetRatingExclude(bit);
}
