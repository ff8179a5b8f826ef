#pragma once
// The result buffer: the statistics that the evaluations leave over the cut lines,
// one TStats per result index, each with the host's display settings and a rating
// against nominal value and limits. Hosts address indices 1 to 96; for 1 to 64 the
// index is also the number of the statistic's rating criterion.

#include <array>
#include <cstdint>
#include <mutex>

#include "base/statistics.h"

inline constexpr int32_t kResultSlotCount = 97;
inline constexpr int32_t kFirstResultIndex = 1;
inline constexpr int32_t kLastResultIndex = 96;

// Rate modes a host may set: -1 (not rated) to 7 (the kinds with and without
// absolute values; rating the range is not offered to hosts).
inline constexpr int32_t kNotRatedMode = -1;
inline constexpr int32_t kHighestHostRateMode = 7;

using TResultBuffer = std::array<TStats, kResultSlotCount>;

TResultBuffer& ResultBuffer();

// The slot of a result index 1 to 96; -101 for any other index. For reads on the
// engine's thread; a write goes through ChangeResultSlot (below).
TStats& GetResultSlot(int32_t index);

// A host may copy a slot (vrk_RB_GetResult) from another thread while a step writes
// it, or set its display while a step rates it. Every write of a slot and every copy
// holds this lock for the moment it takes, so that a copy shows the slot as it was
// before a write or after it, never a mix.
std::mutex& ResultSlotLock();

// A copy of the slot of index 1 to 96 (-101 otherwise) with its display tag; the
// copy holds no stored values.
TStats CopyResultSlot(int32_t index);

// Runs change(slot) on the slot of index 1 to 96 (-101 otherwise, before change
// runs) while no copy is taken.
template <class Change>
void ChangeResultSlot(int32_t index, Change&& change) {
  TStats& slot = GetResultSlot(index);
  const std::lock_guard<std::mutex> lock(ResultSlotLock());
  change(slot);
}

// An evaluation's statistic into its slot: the results of `results` (count, extremes,
// mean, deviation, range and their indices), then the rating with the slot's limits.
void StoreRatedResult(int32_t index, const TCustomStats& results);

// Values and results of the slot cleared; limits, rating settings and display stay.
void ClearResultValues(int32_t index);

// Every slot to its constructed state (display tag 0, no values, limits or rating,
// range disabled), then the display defaults.
void InitResultBuffer();

// The following take one index 1 to 96, or -1 for all of them; -101 otherwise.
// Display unit, factor and decimals of the indices that have defaults.
void ResetResultDisplay(int32_t index);
// Rate mode -1 (not rated).
void ResetRateMode(int32_t index);
// Rates against the slot's current nominal value, limits and rate mode.
void ExecRating(int32_t index);
