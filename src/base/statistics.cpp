/*
 * Collects a series of values, reduces it to extremes, mean, standard deviation and range, and
 * rates the result against limits. The order is Start, Add for each value, Calc, then Rate. Until
 * Calc runs, Mean is a running sum and the values are kept for the deviation; Calc then releases
 * them. Rate works on the stored results and can be repeated after limits change.
 */
#include "base/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"

// ---- TCustomDAr ----

TCustomDAr::~TCustomDAr() { element_block::Delete(Data); }

void TCustomDAr::Clear() {
  element_block::Delete(Data);
  Data = nullptr;
  Count = 0;
}

// The block is always zeroed: a value list never holds undefined values.
void TCustomDAr::Alloc(int n, bool /*zero*/) {
  // Tested before Clear, so a negative n leaves the old list in place.
  if (n < 0) Fail(ErrorCode::UnusableValue);
  Clear();
  if (n == 0) return;
  Data = element_block::New<double>(n);
  Count = n;
}

// Returns the new count, not the index: the first value added gives 1.
int TCustomDAr::Add(double v) {
  Grow();
  Data[Count - 1] = v;
  return Count;
}

int TCustomDAr::Grow() {
  if (Count == std::numeric_limits<int32_t>::max()) Fail(ErrorCode::OutOfMemory);
  // The sum is formed in 64 bits. Each call copies the whole list, so long series should reserve
  // their room through Start.
  double* grown = element_block::New<double>(int64_t{Count} + 1);
  std::copy_n(Data, Count, grown);
  element_block::Delete(Data);
  Data = grown;
  return ++Count;
}

void TCustomDAr::Fill(double v) { std::fill_n(Data, Count, v); }

double TCustomDAr::Get(int i) const {
  if (i < 0 || i >= Count) Fail(ErrorCode::IndexOutOfRange);
  return Data[i];
}

// ---- TCustomStats ----

TCustomStats::TCustomStats(const TCustomStats& other) { CopyAllButValues(other); }

TCustomStats& TCustomStats::operator=(const TCustomStats& other) {
  // Self-assignment must stop here, or Clear would empty the object's own list.
  if (this == &other) return *this;
  Values.Clear();
  CopyAllButValues(other);
  return *this;
}

TCustomStats::~TCustomStats() = default;

// A new field has to be added here or in CopyResults, or copies will silently lose it.
void TCustomStats::CopyAllButValues(const TCustomStats& other) {
  DispUnitFactor = other.DispUnitFactor;
  DispUnit = other.DispUnit;
  DispDecimals = other.DispDecimals;
  CopyResults(other);
  Nominal = other.Nominal;
  UseNominal = other.UseNominal;
  LowLimit = other.LowLimit;
  UseLowLimit = other.UseLowLimit;
  HighLimit = other.HighLimit;
  UseHighLimit = other.UseHighLimit;
  RateMode = other.RateMode;
  Rating = other.Rating;
  RatedValue = other.RatedValue;
  Deviation = other.Deviation;
}

void TCustomStats::Reset() {
  ClearValues();
  ClearLimits();
  ClearRating();
  DispUnitFactor = 1.0;
  DispUnit.clear();
  DispDecimals = 0;
  // Set last, because ClearValues leaves a disabled state alone but turns any other into
  // NotComputed. Calc skips the range until the state is changed from Disabled.
  RangeState = RangeStateCode::Disabled;
}

void TCustomStats::ClearValues() {
  MinIndex = MaxIndex = MeanIndex = kNoIndex;
  Count = 0;
  Min = Max = Mean = StdDev = Range = 0;
  if (RangeState != RangeStateCode::Disabled) RangeState = RangeStateCode::NotComputed;
  Values.Clear();
  ClearRating();
}

void TCustomStats::ClearLimits() {
  // A negative mode makes Rate return at once with NotRated.
  RateMode = -1;
  Nominal = LowLimit = HighLimit = 0;
  UseNominal = UseLowLimit = UseHighLimit = false;
  ClearRating();
}

void TCustomStats::ClearRating() {
  Rating = RatingCode::NotRated;
  RatedValue = Deviation = 0;
}

void TCustomStats::Start(int n) {
  ClearValues();
  // The extremes start at opposite ends of the double range so that ordinary first values replace
  // both.
  Min = std::numeric_limits<double>::max();
  Max = -std::numeric_limits<double>::max();
  if (n > 0) Values.Alloc(n, true);
}

void TCustomStats::Add(double v, int index) {
  Mean += v;
  // Strict comparisons: the first of equal extremes keeps its index.
  if (v < Min) {
    Min = v;
    MinIndex = index;
  }
  if (v > Max) {
    Max = v;
    MaxIndex = index;
  }
  // Values.Count includes the slots reserved by Start, while Count tells how many are filled.
  // After Start(2), the first two values fill slots and the third extends the list.
  if (Count < Values.Count) {
    Values.Data[Count] = v;
  } else {
    Values.Add(v);
  }
  ++Count;
}

void TCustomStats::Calc() {
  if (Count < 1) {
    ClearValues();
    return;
  }
  // Turns the sum into the mean, so Calc may run once per series. For 2, 4 and 6 the sum 12 gives
  // 4, the squares add up to 8 and StdDev is sqrt(8 / 3), about 1.63.
  Mean = Mean / Count;
  if (!element_block::Holds(Values.Data, 0, Count) || Values.Count < Count) Fail(ErrorCode::IndexOutOfRange);
  double squares = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const double d = Values.Data[i] - Mean;
    squares += d * d;
  }
  StdDev = std::sqrt(squares / Count);
  Values.Clear();
  if (RangeState == RangeStateCode::Disabled) return;
  // An unset index is kNoIndex, -2; an index of -1 passed to Add still counts as set.
  if (MinIndex < -1 || MaxIndex < -1) {
    RangeState = RangeStateCode::Invalid;
  } else {
    Range = Max - Min;
    RangeState = RangeStateCode::Valid;
  }
}

void TCustomStats::CopyResults(const TCustomStats& src) {
  Count = src.Count;
  Min = src.Min;
  MinIndex = src.MinIndex;
  Max = src.Max;
  MaxIndex = src.MaxIndex;
  Mean = src.Mean;
  MeanIndex = src.MeanIndex;
  Range = src.Range;
  RangeState = src.RangeState;
  StdDev = src.StdDev;
}

void TCustomStats::AssignResults(const TCustomStats& src) {
  // The old rating belonged to the replaced results. Limits, units and RateMode stay, so Rate can
  // be called anew.
  ClearRating();
  CopyResults(src);
}

void TCustomStats::Rate() {
  ClearRating();
  if (RateMode < 0) return;
  if (Count == 0 && MeanIndex == -1) return;
  if (!UseLowLimit && !UseHighLimit) {
    Rating = RatingCode::NoLimit;
  } else if (UseLowLimit && UseHighLimit && LowLimit > HighLimit) {
    Rating = RatingCode::LimitsCrossed;
  } else {
    Rating = RateAgainstLimits();
  }
}

int32_t TCustomStats::RateAgainstLimits() {
  double lo = Min, hi = Max, mean = Mean;
  if (RateMode & RateModeBits::RateRange) {
    // Only Disabled lies below Invalid. From NotComputed the range is worked out here.
    if (RangeState < RangeStateCode::Invalid) return RatingCode::RangeUnavailable;
    if (MinIndex < -1 || MaxIndex < -1) {
      RangeState = RangeStateCode::Invalid;
      return RatingCode::StatisticInvalid;
    }
    RangeState = RangeStateCode::Valid;
    Range = Max - Min;
    // The range takes the mean's place, so the mean kind compares it with the limits.
    mean = Range;
  }
  // With a nominal value the limits are offsets from it. For Nominal 10, Min 9.5, Max 10.4 and
  // limits -0.3 and 0.3, lo is -0.5 and hi 0.4: both limits are broken, and Deviation is -0.2, the
  // larger miss.
  if (UseNominal) {
    lo -= Nominal;
    hi -= Nominal;
    mean -= Nominal;
  }
  // The kind decides which values are compared and which index must be set.
  switch (RateMode & RateModeBits::KindMask) {
    case RateModeBits::KindMinMax:
      if (MinIndex < -1 || MaxIndex < -1) return RatingCode::StatisticInvalid;
      break;
    case RateModeBits::KindMin:
      if (MinIndex < -1) return RatingCode::StatisticInvalid;
      hi = lo;
      break;
    case RateModeBits::KindMax:
      if (MaxIndex < -1) return RatingCode::StatisticInvalid;
      lo = hi;
      break;
    default:
      if (MeanIndex < -1) return RatingCode::StatisticInvalid;
      lo = hi = mean;
      break;
  }
  // The value further from zero is reported with its sign; on a tie it is hi.
  RatedValue = std::fabs(lo) > std::fabs(hi) ? lo : hi;
  const bool absolute = (RateMode & RateModeBits::Absolute) != 0;
  const double l = absolute ? std::fabs(lo) : lo;
  const double h = absolute ? std::fabs(hi) : hi;
  // The deviation is taken from the signed values, also when comparing absolutes.
  int32_t rating = RatingCode::Within;
  if (UseLowLimit && LowLimit > l) {
    rating = RatingCode::BelowLow;
    Deviation = lo - LowLimit;
  }
  if (UseHighLimit && HighLimit < h) {
    // Adding the codes makes 1 + 2 = 3, which is Both. Deviation is 0 from ClearRating unless the
    // low limit was broken.
    rating += RatingCode::AboveHigh;
    const double d = hi - HighLimit;
    if (std::fabs(d) > std::fabs(Deviation)) Deviation = d;
  }
  return rating;
}

// ---- TStats ----

TStats::~TStats() = default;

void TStats::Reset() {
  // The base Reset doesn't know this field, so it is cleared here.
  DispTag = 0;
  TCustomStats::Reset();
}
