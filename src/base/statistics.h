#pragma once
// Statistics over the cut lines of an evaluation: count, extrema with the index they
// were given with, mean, population standard deviation and range, rated against a
// nominal value and lower and upper limits. TStats is what the result buffer keeps
// and hands to vrk_ hosts by value, so the field order and widths and the order of
// the virtual operations of all three classes are binary interface (pinned below).

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/layout_pins.h"

// A list of doubles that grows by exactly one value per Add.
class TCustomDAr {
 public:
  TCustomDAr() noexcept = default;
  TCustomDAr(const TCustomDAr&) = delete;
  TCustomDAr& operator=(const TCustomDAr&) = delete;

  // Virtual operations in their interface order.
  virtual ~TCustomDAr();
  virtual void Clear();
  // n values, all 0. A negative n fails with -104; memory exhaustion with -2 and an
  // empty list.
  virtual void Alloc(int n, bool zero);
  virtual int Add(double v);
  // One value more at the end (0), the old ones kept; -2 leaves the list unchanged.
  virtual int Grow();
  virtual void Fill(double v);

  int GetCount() const { return Count; }
  double Get(int i) const;  // -101 outside

  double* Data = nullptr;
  int32_t Count = 0;
};

// Rate modes: the kind in bits 0 and 1, and two flags.
namespace RateModeBits {
inline constexpr int32_t KindMask = 3;
inline constexpr int32_t KindMinMax = 0;
inline constexpr int32_t KindMin = 1;
inline constexpr int32_t KindMax = 2;
inline constexpr int32_t KindMean = 3;
inline constexpr int32_t Absolute = 4;  // compare absolute values with the limits
inline constexpr int32_t RateRange = 8;  // rate the range in place of the mean
}  // namespace RateModeBits

// Outcomes of Rate.
namespace RatingCode {
inline constexpr int32_t RangeUnavailable = -5;
inline constexpr int32_t LimitsCrossed = -4;
inline constexpr int32_t NoLimit = -3;
inline constexpr int32_t StatisticInvalid = -2;
inline constexpr int32_t NotRated = -1;
inline constexpr int32_t Within = 0;
inline constexpr int32_t BelowLow = 1;
inline constexpr int32_t AboveHigh = 2;
inline constexpr int32_t Both = 3;
}  // namespace RatingCode

// Range states.
namespace RangeStateCode {
inline constexpr int32_t Disabled = -2;
inline constexpr int32_t Invalid = -1;
inline constexpr int32_t NotComputed = 0;
inline constexpr int32_t Valid = 1;
}  // namespace RangeStateCode

inline constexpr int32_t kNoIndex = -2;  // index of an extreme or the mean not set

class TCustomStats {
 public:
  TCustomStats() noexcept = default;
  // Copies carry every field but the stored values: the copy's list is empty.
  TCustomStats(const TCustomStats& other);
  TCustomStats& operator=(const TCustomStats& other);

  // Virtual operations in their interface order.
  virtual ~TCustomStats();
  virtual void Reset();
  virtual void ClearValues();
  virtual void ClearLimits();
  virtual void ClearRating();
  // Begins a series of expected length n (room reserved when n > 0).
  virtual void Start(int n);
  virtual void Add(double v, int index);
  // Mean and population standard deviation of the stored values; the values are
  // released. Fails with -101 when fewer values are stored than were added.
  virtual void Calc();
  virtual void AssignResults(const TCustomStats& src);
  // Sets Rating (and RatedValue, Deviation) from the statistic, RateMode and limits.
  virtual void Rate();

  TCustomDAr Values;
  double DispUnitFactor = 1.0;
  std::string DispUnit;
  int32_t DispDecimals = 0;
  int32_t Count = 0;
  double Min = 0;
  int32_t MinIndex = kNoIndex;
  double Max = 0;
  int32_t MaxIndex = kNoIndex;
  double Mean = 0;  // the running sum until Calc
  int32_t MeanIndex = kNoIndex;
  double StdDev = 0;
  double Nominal = 0;
  bool UseNominal = false;
  double LowLimit = 0;
  bool UseLowLimit = false;
  double HighLimit = 0;
  bool UseHighLimit = false;
  int32_t RateMode = -1;
  int32_t Rating = RatingCode::NotRated;
  double Range = 0;
  int32_t RangeState = RangeStateCode::Disabled;
  double RatedValue = 0;
  double Deviation = 0;

 private:
  void CopyAllButValues(const TCustomStats& other);
  // Count, extremes, mean, deviation and range with their indices and state.
  void CopyResults(const TCustomStats& src);
  // The rating once the limits are known to be usable; returns the outcome.
  int32_t RateAgainstLimits();
};

// The result-buffer form of a statistic: adds a display tag for the host.
class TStats : public TCustomStats {
 public:
  TStats() noexcept = default;
  TStats(const TStats&) = default;
  TStats& operator=(const TStats&) = default;
  ~TStats() override;
  void Reset() override;

  int32_t DispTag = 0;
};

// Layout of the x86-64 ABIs of both builds (std::string is 32 bytes in both).
SARVELS_LAYOUT_PINS_BEGIN
static_assert(sizeof(TCustomDAr) == 24 && offsetof(TCustomDAr, Data) == 8 && offsetof(TCustomDAr, Count) == 16);
static_assert(offsetof(TCustomStats, Values) == 8 && offsetof(TCustomStats, DispUnitFactor) == 32 &&
              offsetof(TCustomStats, DispUnit) == 40 && offsetof(TCustomStats, DispDecimals) == 72 &&
              offsetof(TCustomStats, Count) == 76 && offsetof(TCustomStats, Min) == 80 &&
              offsetof(TCustomStats, MinIndex) == 88 && offsetof(TCustomStats, Max) == 96 &&
              offsetof(TCustomStats, MaxIndex) == 104 && offsetof(TCustomStats, Mean) == 112 &&
              offsetof(TCustomStats, MeanIndex) == 120 && offsetof(TCustomStats, StdDev) == 128 &&
              offsetof(TCustomStats, Nominal) == 136 && offsetof(TCustomStats, UseNominal) == 144 &&
              offsetof(TCustomStats, LowLimit) == 152 && offsetof(TCustomStats, UseLowLimit) == 160 &&
              offsetof(TCustomStats, HighLimit) == 168 && offsetof(TCustomStats, UseHighLimit) == 176 &&
              offsetof(TCustomStats, RateMode) == 180 && offsetof(TCustomStats, Rating) == 184 &&
              offsetof(TCustomStats, Range) == 192 && offsetof(TCustomStats, RangeState) == 200 &&
              offsetof(TCustomStats, RatedValue) == 208 && offsetof(TCustomStats, Deviation) == 216 &&
              sizeof(TCustomStats) == 224);
static_assert(offsetof(TStats, DispTag) == 224 && sizeof(TStats) == 232);
SARVELS_LAYOUT_PINS_END
