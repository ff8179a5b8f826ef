/*
 * Reads the cut-line results from the engine's line and parameter tables into plain vectors, then
 * folds them into one number on request. Read only collects, so the chain steps must have run
 * before it. Doubles are stored as their 64-bit patterns, which makes the comparison exact: 0.0
 * and -0.0 differ, while a NaN equals the same NaN. Checksum works on the collected copy alone and
 * does not touch the engine.
 */
#include "steps/cut_line_model_state.h"

#include <bit>

#include "base/arrays.h"
#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// For lines stored once under index 0, with one element per cut line or segment, unlike those
// stored under each cut line's own index.
template <class T>
const TTypedArray<T>& Plain(int32_t id) {
  return GetLineAs<TTypedArray<T>>(id, 0);
}

class TFnv {
 public:
  void Add(uint64_t v) {
    for (int b = 0; b < 8; ++b) {
      // Takes the lowest byte first by shifting, so the result does not depend on the machine's
      // byte order: 0x0102 feeds 0x02, 0x01, then six zeros.
      hash_ ^= (v >> (8 * b)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  template <class T>
  void Add(const std::vector<T>& values) {
    for (const T& v : values) Add(static_cast<uint64_t>(v));
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

TCutLineModelState TCutLineModelState::Read() {
  TCutLineModelState s;
  const int32_t n = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  for (int32_t i = 0; i < n; ++i) {
    const TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
    const TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i);
    const TIntAr& classes = GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i);
    std::vector<uint64_t> heights, rawBits;
    for (int32_t j = 0; j < line.Count; ++j) heights.push_back(Bits(line.GetData()[j]));
    for (int32_t j = 0; j < raw.Count; ++j) rawBits.push_back(Bits(raw.GetData()[j]));
    s.Heights.push_back(heights);
    s.Raw.push_back(rawBits);
    s.Valid.emplace_back(line.Valid, line.Valid + line.Count);
    s.Classes.emplace_back(classes.GetData(), classes.GetData() + classes.Count);
    std::vector<uint64_t> envelope;
    const TdLine2DAr& lines = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
    for (int32_t k = 0; k < lines.Count; ++k) {
      const TdLine2D e = lines.Get(k);
      // Seven doubles and the validity flag make eight words per element, so element k starts at
      // word 8 * k. SegLow and SegHigh are read with the same k.
      for (double v : {e.x, e.y, e.DirX, e.DirY, e.Len, GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, i).Get(k),
                       GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, i).Get(k)}) {
        envelope.push_back(Bits(v));
      }
      envelope.push_back(e.Valid);
    }
    s.Envelope.push_back(envelope);
    s.PerLine.insert(s.PerLine.end(),
                     {Plain<int32_t>(VRK_LID_Cut_ZeroMove).Get(i), Plain<int32_t>(VRK_LID_Cut_FirstValid).Get(i),
                      Plain<int32_t>(VRK_LID_Cut_LastValid).Get(i), Plain<bool>(VRK_LID_Cut_VRangeValid).Get(i),
                      static_cast<int64_t>(Bits(Plain<double>(VRK_LID_Cut_TiltToBaseProf).Get(i)))});
  }
  // Relies on the ids from SegLoMinX to SegHiMeanX being consecutive and all naming double arrays.
  for (int32_t id = VRK_LID_Cut_SegLoMinX; id <= VRK_LID_Cut_SegHiMeanX; ++id) {
    for (int32_t k = 0; k < Plain<double>(id).Count; ++k) s.Ranges.push_back(Bits(Plain<double>(id).Get(k)));
  }
  for (int32_t k = 0; k < Plain<bool>(VRK_LID_Cut_SegMinMaxValid).Count; ++k) {
    s.Ranges.push_back(Plain<bool>(VRK_LID_Cut_SegMinMaxValid).Get(k));
  }
  for (int32_t id : {VRK_PID_CutRes_CutLen, VRK_PID_CutRes_CutXZeroID, VRK_PID_CutRes_MinFirstValid,
                     VRK_PID_CutRes_MaxLastValid, VRK_PID_CutRes_WedgeAngleCount}) {
    s.Ranges.push_back(static_cast<uint64_t>(ParamValue<int32_t>(id)));
  }
  for (int32_t id : {VRK_PID_CutRes_CutXInc, VRK_PID_CutRes_WedgeAngle}) s.Ranges.push_back(Bits(ParamValue<double>(id)));
  return s;
}

uint64_t TCutLineModelState::Checksum() const {
  TFnv fnv;
  // The order of feeding is part of the result: changing it changes the checksum pinned in the
  // chain test, even with equal data.
  for (const auto* lines : {&Heights, &Raw, &Envelope}) {
    for (const std::vector<uint64_t>& line : *lines) fnv.Add(line);
  }
  for (const std::vector<uint8_t>& line : Valid) fnv.Add(line);
  for (const std::vector<int32_t>& line : Classes) fnv.Add(line);
  fnv.Add(PerLine);
  fnv.Add(Ranges);
  return fnv.Value();
}
