#include "steps/geometry/cut_line_shift.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "base/arrays.h"
#include "base/debug_check.h"
#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

constexpr int32_t kElements = 5;

// The arrays of one cut line that a shift changes.
struct TCutLineArrays {
  TdLBuffer* Heights;
  TDoubleAr* Raw;
  TIntAr* Classes;
  TdLine2DAr* Envelope;
  TDoubleAr* SegLow;
  TDoubleAr* SegHigh;

  bool operator==(const TCutLineArrays&) const = default;
};

template <class T>
std::span<T> Elements(T* data, int32_t count) {
  return {element_block::Checked(data, count), static_cast<size_t>(count)};
}

template <class T>
std::vector<T> ToVector(std::span<T> values) {
  return std::vector<T>(values.begin(), values.end());
}

// The sample arrays of line i with the heights' validity: -123 (or -101) when one
// is missing, -123 when their lengths differ from the heights'.
TCutLineArrays SampleArraysOf(int32_t i) {
  TCutLineArrays a{&GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i), &GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i),
                   &GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i), nullptr, nullptr, nullptr};
  const int32_t n = a.Heights->Count;
  const bool fit = a.Raw->Count == n && a.Classes->Count == n && a.Heights->ValidEnabled &&
                   element_block::Holds(a.Heights->Valid, 0, n);
  if (!fit) Fail(ErrorCode::IndexOutside);
  return a;
}

// All arrays of line i, the envelope's five elements included.
TCutLineArrays ArraysOf(int32_t i) {
  TCutLineArrays a = SampleArraysOf(i);
  a.Envelope = &GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
  a.SegLow = &GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, i);
  a.SegHigh = &GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, i);
  for (const TArrayBase* elements : {static_cast<const TArrayBase*>(a.Envelope), static_cast<const TArrayBase*>(a.SegLow),
                                     static_cast<const TArrayBase*>(a.SegHigh)}) {
    if (elements->Count != kElements) Fail(ErrorCode::IndexOutside);
  }
  return a;
}

// New sample j := old sample j - s; the vacated samples become `vacant`.
template <class T>
void MoveSamples(std::span<T> samples, int64_t s, T vacant) {
  const int64_t n = static_cast<int64_t>(samples.size());
  if (s >= n || s <= -n) {
    std::fill(samples.begin(), samples.end(), vacant);
  } else if (s > 0) {
    std::move_backward(samples.begin(), samples.end() - s, samples.end());
    std::fill(samples.begin(), samples.begin() + s, vacant);
  } else if (s < 0) {
    std::move(samples.begin() - s, samples.end(), samples.begin());
    std::fill(samples.end() + s, samples.end(), vacant);
  }
}

// Each valid envelope line with its segment ends moves by dx.
void MoveElements(std::span<TdLine2D> envelope, std::span<double> low, std::span<double> high, double dx) {
  for (size_t k = 0; k < envelope.size(); ++k) {
    if (!envelope[k].Valid) continue;
    envelope[k].x += dx;
    low[k] += dx;
    high[k] += dx;
  }
}

void MoveEnvelope(TCutLineArrays& a, double dx) {
  MoveElements(Elements(a.Envelope->GetData(), kElements), Elements(a.SegLow->GetData(), kElements),
               Elements(a.SegHigh->GetData(), kElements), dx);
}

// The ranges that depend on the samples, unknown until they are computed again.
void MarkRangesUnknown(int32_t i) {
  GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).Set(i, -1);
  GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).Set(i, -1);
  GetLineAs<TBoolAr>(VRK_LID_Cut_VRangeValid, 0).Set(i, false);
  SetParamValue<int32_t>(VRK_PID_CutRes_MinFirstValid, -1);
  SetParamValue<int32_t>(VRK_PID_CutRes_MaxLastValid, -1);
  GetLineAs<TBoolAr>(VRK_LID_Cut_SegMinMaxValid, 0).FillAll(false);
}

// A copy of what a shift changes in one cut line.
struct TLineCopy {
  std::vector<double> Heights;
  std::vector<uint8_t> Valid;
  std::vector<double> Raw;
  std::vector<int32_t> Classes;
  std::array<TdLine2D, kElements> Envelope;
  std::array<double, kElements> SegLow{}, SegHigh{};

  explicit TLineCopy(const TCutLineArrays& a) {
    const int32_t n = a.Heights->Count;
    Heights = ToVector(Elements(a.Heights->GetData(), n));
    Valid = ToVector(Elements(a.Heights->Valid, n));
    Raw = ToVector(Elements(a.Raw->GetData(), n));
    Classes = ToVector(Elements(a.Classes->GetData(), n));
    std::ranges::copy(Elements(a.Envelope->GetData(), kElements), Envelope.begin());
    std::ranges::copy(Elements(a.SegLow->GetData(), kElements), SegLow.begin());
    std::ranges::copy(Elements(a.SegHigh->GetData(), kElements), SegHigh.begin());
  }

  // What the line holds after a shift by s with the X step dx per sample.
  TLineCopy Shifted(int64_t s, double dx) const {
    TLineCopy after = *this;
    MoveSamples<double>(after.Heights, s, 0.0);
    MoveSamples<uint8_t>(after.Valid, s, 0);
    MoveSamples<double>(after.Raw, s, 0.0);
    MoveSamples<int32_t>(after.Classes, s, 0);
    MoveElements(after.Envelope, after.SegLow, after.SegHigh, s * dx);
    return after;
  }

  void WriteTo(TCutLineArrays& a, bool withEnvelope) const {
    std::ranges::copy(Heights, a.Heights->GetData());
    std::ranges::copy(Valid, a.Heights->Valid);
    std::ranges::copy(Raw, a.Raw->GetData());
    std::ranges::copy(Classes, a.Classes->GetData());
    if (!withEnvelope) return;
    std::ranges::copy(Envelope, a.Envelope->GetData());
    std::ranges::copy(SegLow, a.SegLow->GetData());
    std::ranges::copy(SegHigh, a.SegHigh->GetData());
  }
};

template <class T>
bool SameBits(std::span<const T> a, std::span<const T> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

bool SameLine(const TdLine2D& a, const TdLine2D& b) {
  const double fa[] = {a.x, a.y, a.DirX, a.DirY, a.Len}, fb[] = {b.x, b.y, b.DirX, b.DirY, b.Len};
  return SameBits<double>(fa, fb) && a.Valid == b.Valid;
}

// True when the line's arrays hold exactly `expected` (the envelope only with
// `withEnvelope`).
bool Holds(const TCutLineArrays& a, const TLineCopy& expected, bool withEnvelope) {
  const int32_t n = a.Heights->Count;
  if (static_cast<size_t>(n) != expected.Heights.size()) return false;
  const bool samples = SameBits<double>(Elements(a.Heights->GetData(), n), expected.Heights) &&
                       SameBits<uint8_t>(Elements(a.Heights->Valid, n), expected.Valid) &&
                       SameBits<double>(Elements(a.Raw->GetData(), n), expected.Raw) &&
                       SameBits<int32_t>(Elements(a.Classes->GetData(), n), expected.Classes);
  if (!samples || !withEnvelope) return samples;
  bool same = SameBits<double>(Elements(a.SegLow->GetData(), kElements), expected.SegLow) &&
              SameBits<double>(Elements(a.SegHigh->GetData(), kElements), expected.SegHigh);
  const std::span<const TdLine2D> envelope = Elements(a.Envelope->GetData(), kElements);
  for (int32_t k = 0; same && k < kElements; ++k) same = SameLine(envelope[k], expected.Envelope[k]);
  return same;
}

// True when `now` holds `before` moved as MoveSamples moves it by s, with zero
// (all bits clear, as 0, 0.0 and false are) in the vacated samples, bit for bit:
// Holds against TLineCopy::Shifted without building the moved copy (a re-run
// compares every shifted line, some hundred kilobytes each).
template <class T>
bool HoldsMoved(std::span<const T> now, std::span<const T> before, int64_t s) {
  const int64_t n = static_cast<int64_t>(now.size());
  if (static_cast<int64_t>(before.size()) != n) return false;
  // Every byte ORed together, without a branch per byte, so that the loop vectorises.
  const auto isVacant = [&](int64_t from, int64_t to) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(now.data() + from);
    unsigned char any = 0;
    for (size_t b = 0; b < static_cast<size_t>(to - from) * sizeof(T); ++b) any |= bytes[b];
    return any == 0;
  };
  if (s >= n || s <= -n) return isVacant(0, n);
  const size_t kept = static_cast<size_t>(s >= 0 ? n - s : n + s);
  if (s >= 0) return isVacant(0, s) && SameBits<T>(now.subspan(static_cast<size_t>(s)), before.first(kept));
  return isVacant(n + s, n) && SameBits<T>(now.first(kept), before.subspan(static_cast<size_t>(-s)));
}

// Holds(a, before.Shifted(s, dx), withEnvelope), comparing in place.
bool HoldsShifted(const TCutLineArrays& a, const TLineCopy& before, int64_t s, double dx, bool withEnvelope) {
  const int32_t n = a.Heights->Count;
  if (static_cast<size_t>(n) != before.Heights.size()) return false;
  const bool samples =
      HoldsMoved<double>(Elements(a.Heights->GetData(), n), before.Heights, s) &&
      HoldsMoved<uint8_t>(Elements(a.Heights->Valid, n), before.Valid, s) &&
      HoldsMoved<double>(Elements(a.Raw->GetData(), n), before.Raw, s) &&
      HoldsMoved<int32_t>(Elements(a.Classes->GetData(), n), before.Classes, s);
  if (!samples || !withEnvelope) return samples;
  // The five elements are few: their moved copy is cheap.
  std::array<double, kElements> low = before.SegLow, high = before.SegHigh;
  std::array<TdLine2D, kElements> envelope = before.Envelope;
  MoveElements(envelope, low, high, s * dx);
  bool same = SameBits<double>(Elements(a.SegLow->GetData(), kElements), low) &&
              SameBits<double>(Elements(a.SegHigh->GetData(), kElements), high);
  const std::span<const TdLine2D> now = Elements(a.Envelope->GetData(), kElements);
  for (int32_t k = 0; same && k < kElements; ++k) same = SameLine(now[k], envelope[k]);
  return same;
}

// One recorded shift: the line's arrays, the shift and the line before it.
struct TRecordedShift {
  int32_t Line;
  TCutLineArrays Arrays;
  int64_t Shift;
  double Step;
  TLineCopy Before;
};

std::vector<TRecordedShift>& Record() {
  static std::vector<TRecordedShift> record;
  return record;
}

// The arrays of line i, or none when they are missing or do not fit.
bool FindArrays(int32_t i, bool withEnvelope, TCutLineArrays* out) {
  try {
    *out = withEnvelope ? ArraysOf(i) : SampleArraysOf(i);
    return true;
  } catch (const TErr&) {
    return false;
  }
}

bool SameSampleArrays(const TCutLineArrays& a, const TCutLineArrays& b) {
  return a.Heights == b.Heights && a.Raw == b.Raw && a.Classes == b.Classes;
}

}  // namespace

void ShiftCutLine(int32_t line, int32_t s) {
  TCutLineArrays a = ArraysOf(line);
  TIntAr& zeroMove = GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0);
  const int32_t moved = zeroMove.Get(line);  // checks the index before anything moves
  if (s == 0) return;
  const int32_t n = a.Heights->Count;
  MoveSamples(Elements(a.Heights->GetData(), n), s, 0.0);
  MoveSamples(Elements(a.Heights->Valid, n), s, uint8_t{0});
  MoveSamples(Elements(a.Raw->GetData(), n), s, 0.0);
  MoveSamples(Elements(a.Classes->GetData(), n), s, 0);
  const int64_t total = int64_t{moved} + s;
  zeroMove.Set(line, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
  MarkRangesUnknown(line);
  MoveEnvelope(a, s * a.Heights->ScaleX);
}

void ShiftCutLineRecorded(int32_t line, int32_t s) {
  if (s == 0) return;
  const TCutLineArrays a = ArraysOf(line);
  try {
    Record().push_back({line, a, s, a.Heights->ScaleX, TLineCopy(a)});
  } catch (const std::bad_alloc&) {
    Fail(ErrorCode::OutOfMemory);
  }
  try {
    ShiftCutLine(line, s);
  } catch (...) {
    Record().pop_back();
    throw;
  }
}

bool RestoreShiftedCutLines(bool withEnvelope) {
  std::vector<TRecordedShift> record;
  record.swap(Record());
  bool restored = false;
  // Latest first, so that a line shifted twice returns to its first copy.
  for (auto it = record.rbegin(); it != record.rend(); ++it) {
    TCutLineArrays a{};
    if (!FindArrays(it->Line, withEnvelope, &a)) continue;
    const bool same = withEnvelope ? a == it->Arrays : SameSampleArrays(a, it->Arrays);
    if (!same) continue;
    const bool holds = HoldsShifted(a, it->Before, it->Shift, it->Step, withEnvelope);
    // The plain form: the moved copy, compared whole.
    SARVELS_DCHECK(holds == Holds(a, it->Before.Shifted(it->Shift, it->Step), withEnvelope));
    if (!holds) continue;
    it->Before.WriteTo(a, withEnvelope);
    restored = true;
  }
  return restored;
}

void ForgetCutLineShifts() { Record().clear(); }
