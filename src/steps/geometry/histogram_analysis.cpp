#include "steps/geometry/histogram_analysis.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numbers>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "steps/geometry/step_protocol.h"

namespace {

constexpr int32_t kNone = -1;  // no candidate peak

bool IsPresent(double angle) { return angle > kMissingAngleBound; }

// The nominal angles of the form type that the derivation rules use, in degrees.
struct TNominalAngles {
  double Chamfer;
  double WedgeLo;
  double WedgeHi;
};

// A surface whose angle follows from the angle of another one.
struct TRule {
  int8_t Source = -1;  // surface slot read; -1: no rule
  double (*Derive)(double source, const TNominalAngles& nominal) = nullptr;
};

double LoFromChamfer(double s, const TNominalAngles& n) { return s - n.Chamfer + 180; }
double LoFromWedge(double s, const TNominalAngles& n) { return s - n.WedgeLo; }
double HiFromChamfer(double s, const TNominalAngles& n) { return n.Chamfer + s - 180; }
double HiFromWedge(double s, const TNominalAngles& n) { return n.WedgeHi + s; }

constexpr TRule kNoRule{};
constexpr TRule kLoFromHi{SurfaceSlot::HiFlank, LoFromChamfer};
constexpr TRule kLoFromHi2{SurfaceSlot::HiFlank2, LoFromChamfer};
constexpr TRule kLoFromLo2{SurfaceSlot::LoFlank2, LoFromWedge};
constexpr TRule kHiFromLo{SurfaceSlot::LoFlank, HiFromChamfer};
constexpr TRule kHiFromLo2{SurfaceSlot::LoFlank2, HiFromChamfer};
constexpr TRule kHiFromHi2{SurfaceSlot::HiFlank2, HiFromWedge};

// Which peak fills which flank surface, for one combination of inner flank types
// and split flanks. Offsets pick a candidate around the dead band: -1 the first
// peak above it, -2 the second above, +1 the first below, +2 the second below
// (above meaning a larger slope); 0 leaves the slot to a rule or unused.
struct TPeakAssignRow {
  int32_t PeaksNeeded;
  std::array<int8_t, SurfaceSlot::Count> Offset;  // by surface slot
  TRule LoRule;
  TRule HiRule;
};

// Indexed by (FlankTypeI_0 != 0) + 2 SplitFlank_0 + 4 (FlankTypeI_1 != 0) +
// 8 SplitFlank_1. Offsets in slot order: LoFlank2, LoFlank, FlatArea, HiFlank,
// HiFlank2. A chamfered edge (type 2) uses the same rows with one peak more, the
// flat land's, which is filled apart from this table.
constexpr std::array<TPeakAssignRow, 16> kFlankRows{{
    {2, {0, -1, 0, 1, 0}, kNoRule, kNoRule},            // 0
    {1, {0, 0, 0, 1, 0}, kLoFromHi, kNoRule},           // 1
    {3, {-2, -1, 0, 1, 0}, kNoRule, kNoRule},           // 2
    {2, {-1, 0, 0, 1, 0}, kLoFromLo2, kNoRule},         // 3
    {1, {0, -1, 0, 0, 0}, kNoRule, kHiFromLo},          // 4
    {0, {0, 0, 0, 0, 0}, kNoRule, kNoRule},             // 5
    {2, {-2, -1, 0, 0, 0}, kNoRule, kHiFromLo2},        // 6
    {1, {-1, 0, 0, 0, 0}, kLoFromLo2, kHiFromLo2},      // 7
    {3, {0, -1, 0, 1, 2}, kNoRule, kNoRule},            // 8
    {2, {0, 0, 0, 1, 2}, kLoFromHi2, kNoRule},          // 9
    {4, {-2, -1, 0, 1, 2}, kNoRule, kNoRule},           // 10
    {3, {-1, 0, 0, 1, 2}, kLoFromLo2, kNoRule},         // 11
    {2, {0, -1, 0, 0, 1}, kNoRule, kHiFromHi2},         // 12
    {1, {0, 0, 0, 0, 1}, kLoFromHi2, kHiFromHi2},       // 13
    {3, {-2, -1, 0, 0, 1}, kNoRule, kHiFromHi2},        // 14
    {2, {-1, 0, 0, 0, 1}, kLoFromLo2, kHiFromHi2},      // 15
}};

// Slots in the order they are filled from the candidates.
constexpr std::array<int32_t, 4> kFillOrder{SurfaceSlot::LoFlank, SurfaceSlot::LoFlank2, SurfaceSlot::HiFlank,
                                            SurfaceSlot::HiFlank2};

// The surface that cannot be seen while a missing peak is allowed
// (FTy_Undetectable): 1 flank 0, 3 flank 1.
enum class Undetectable { None, Flank0, Flank1 };

const TFormTypeParams& FormType() { return EngineState().FormTypeParams; }

bool IsChamferedEdge() { return FormType().CEdgeType->Value == 2; }

const TPeakAssignRow& ChooseRow() {
  const TFormTypeParams& ft = FormType();
  const int32_t index = (ft.FlankTypeI0->Value != 0 ? 1 : 0) + (ft.SplitFlank0->Value ? 2 : 0) +
                        (ft.FlankTypeI1->Value != 0 ? 4 : 0) + (ft.SplitFlank1->Value ? 8 : 0);
  return kFlankRows[index];
}

int32_t PeaksNeeded(const TPeakAssignRow& row) { return row.PeaksNeeded + (IsChamferedEdge() ? 1 : 0); }

// A host with a manual contour may accept one peak less when it declares a flank
// undetectable, provided both inner flanks are plane and no split flank has a
// non-plane outer part.
bool MissingPeakAllowed() {
  const TFormTypeParams& ft = FormType();
  const int32_t undetectable = ft.Undetectable->Value;
  return ParamValue<bool>(VRK_PID_Lev_useManCont) && !ParamValue<bool>(VRK_PID_Lev_SkipLeveling) &&
         (undetectable == 1 || undetectable == 3) && ft.FlankTypeI0->Value == 0 && ft.FlankTypeI1->Value == 0 &&
         (!ft.SplitFlank0->Value || ft.FlankTypeO0->Value == 0) &&
         (!ft.SplitFlank1->Value || ft.FlankTypeO1->Value == 0);
}

Undetectable CheckPeakCount(int32_t found, int32_t needed) {
  if (found >= needed) return Undetectable::None;
  if (!MissingPeakAllowed() || found < needed - 1) Fail(ErrorCode::AnalysisImpossible);
  return FormType().Undetectable->Value == 1 ? Undetectable::Flank0 : Undetectable::Flank1;
}

// The inputs that step 12 left in the registries.
struct THistogram {
  const TIntAr& Peaks;     // class indices of the maxima, ascending
  const TdLBuffer& Line;   // smoothed histogram: X offset and step give the slope
  int32_t Zero;            // class of slope 0
  int32_t DeadBandLo;
  int32_t DeadBandHi;

  int32_t Count() const { return Peaks.Count; }
  int32_t Peak(int32_t i) const { return Peaks.Get(i); }
  double HeightAt(int32_t i) const { return Line.Get(Peak(i)); }
};

// Angle in degrees of the surfaces whose slopes fall into class k.
double ClassAngle(const TdLBuffer& line, int32_t k) {
  const double slope = line.OffsetX + k * line.ScaleX;
  double angle = pmath::Atan(slope) * 180 / std::numbers::pi;
  if (angle > 180) {
    angle -= 360;
  } else if (angle <= -180) {
    angle += 360;
  }
  return angle;
}

// The peak closest to the zero class, the first on ties; kNone without peaks.
// Distances in 64 bits: the classes come from the host's lines.
int32_t PeakNearestZero(const THistogram& hist) {
  int32_t nearest = kNone;
  int64_t nearestDistance = 0;
  for (int32_t i = 0; i < hist.Count(); ++i) {
    const int64_t distance = std::llabs(static_cast<int64_t>(hist.Peak(i)) - hist.Zero);
    if (nearest == kNone || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// With more peaks than the form type needs, a weak peak next to zero slope between
// two stronger ones is noise of the dead band: the band is widened over it.
void FoldWeakPeakIntoDeadBand(THistogram& hist) {
  const int32_t i = PeakNearestZero(hist);
  if (i <= 0 || i >= hist.Count() - 1) return;
  const double height = hist.HeightAt(i);
  if (!(height < hist.HeightAt(i - 1) && height < hist.HeightAt(i + 1))) return;
  hist.DeadBandLo = std::min(hist.DeadBandLo, hist.Peak(i));
  hist.DeadBandHi = std::max(hist.DeadBandHi, hist.Peak(i));
}

// Candidate peak indices by offset -2..+2 (index offset + 2); kNone where none.
using TCandidates = std::array<int32_t, 5>;

int32_t& Candidate(TCandidates& c, int32_t offset) { return c[static_cast<size_t>(offset + 2)]; }
int32_t Candidate(const TCandidates& c, int32_t offset) { return c[static_cast<size_t>(offset + 2)]; }

// The first candidates on each side: around the flat land's peak for a chamfered
// edge, else around the dead band.
TCandidates FirstCandidates(const THistogram& hist) {
  TCandidates c;
  c.fill(kNone);
  const int32_t n = hist.Count();
  if (IsChamferedEdge()) {
    const int32_t flat = PeakNearestZero(hist);
    if (flat == kNone) Fail(ErrorCode::AnalysisImpossible);
    Candidate(c, 0) = flat;
    if (flat >= 1) Candidate(c, 1) = flat - 1;
    if (flat < n - 1) Candidate(c, -1) = flat + 1;
    return c;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (hist.Peak(i) < hist.DeadBandLo) Candidate(c, 1) = i;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    if (hist.Peak(i) > hist.DeadBandHi) Candidate(c, -1) = i;
  }
  return c;
}

// The second candidates, the next peaks outwards. An undetectable flank shows no
// peak, so its side's first peak belongs to the outer part of that flank.
void AddSecondCandidates(TCandidates& c, int32_t n, Undetectable undetectable) {
  const auto nextBelow = [&c] { return Candidate(c, 1) > 0 ? Candidate(c, 1) - 1 : kNone; };
  const auto nextAbove = [&c, n] {
    const int32_t above = Candidate(c, -1);
    return above >= 0 && above < n - 1 ? above + 1 : kNone;
  };
  switch (undetectable) {
    case Undetectable::None:
      Candidate(c, 2) = nextBelow();
      Candidate(c, -2) = nextAbove();
      break;
    case Undetectable::Flank0:
      Candidate(c, -2) = Candidate(c, -1);
      Candidate(c, -1) = kNone;
      Candidate(c, 2) = nextBelow();
      break;
    case Undetectable::Flank1:
      Candidate(c, 2) = Candidate(c, 1);
      Candidate(c, 1) = kNone;
      Candidate(c, -2) = nextAbove();
      break;
  }
}

// The surfaces: per slot the peak's class (or kSlotUnused / kSlotDerived) and the
// angle in degrees (kMissingAngle when not found).
struct TSurfaces {
  std::array<int32_t, SurfaceSlot::Count> UsedPeak;
  std::array<double, SurfaceSlot::Count> Angle;

  TSurfaces() {
    UsedPeak.fill(kSlotUnused);
    Angle.fill(kMissingAngle);
  }
  void FromPeak(int32_t slot, const THistogram& hist, int32_t peak) {
    UsedPeak[slot] = hist.Peak(peak);
    Angle[slot] = ClassAngle(hist.Line, UsedPeak[slot]);
  }
  void Derive(int32_t slot, const TRule& rule, const TNominalAngles& nominal) {
    if (rule.Source < 0 || !IsPresent(Angle[rule.Source])) return;
    Angle[slot] = rule.Derive(Angle[rule.Source], nominal);
    UsedPeak[slot] = kSlotDerived;
  }
};

void FillFromCandidates(TSurfaces& surfaces, const THistogram& hist, const TPeakAssignRow& row,
                        const TCandidates& c, Undetectable undetectable) {
  for (int32_t slot : kFillOrder) {
    if (slot == SurfaceSlot::LoFlank && undetectable == Undetectable::Flank0) continue;
    if (slot == SurfaceSlot::HiFlank && undetectable == Undetectable::Flank1) continue;
    const int32_t offset = row.Offset[slot];
    if (offset == 0) continue;
    const int32_t peak = Candidate(c, offset);
    if (peak == kNone) Fail(ErrorCode::AnalysisImpossible);
    surfaces.FromPeak(slot, hist, peak);
  }
}

TNominalAngles NominalAngles() {
  return {FormType().ChamferAngle->Value, FormType().WedgeAngleLo->Value, FormType().WedgeAngleHi->Value};
}

TSurfaces AssignSurfaces(THistogram& hist) {
  const TPeakAssignRow& row = ChooseRow();
  const int32_t needed = PeaksNeeded(row);
  const Undetectable undetectable = CheckPeakCount(hist.Count(), needed);
  if (hist.Count() > needed && FormType().CEdgeType->Value == 0) FoldWeakPeakIntoDeadBand(hist);

  TCandidates c = FirstCandidates(hist);
  AddSecondCandidates(c, hist.Count(), undetectable);
  TSurfaces surfaces;
  if (IsChamferedEdge()) surfaces.FromPeak(SurfaceSlot::FlatArea, hist, Candidate(c, 0));
  FillFromCandidates(surfaces, hist, row, c, undetectable);

  const TNominalAngles nominal = NominalAngles();
  surfaces.Derive(SurfaceSlot::LoFlank, row.LoRule, nominal);
  surfaces.Derive(SurfaceSlot::HiFlank, row.HiRule, nominal);
  if (undetectable == Undetectable::Flank0) surfaces.Derive(SurfaceSlot::LoFlank, kLoFromHi, nominal);
  if (undetectable == Undetectable::Flank1) surfaces.Derive(SurfaceSlot::HiFlank, kHiFromLo, nominal);
  return surfaces;
}

// The tilt about X that levels the measured surfaces, in degrees. A form type
// whose flanks show no peak at all (both inner flanks non-plane, unsplit) levels
// on the flat land when there is one and is not tilted otherwise.
double MeasuredTilt(const TSurfaces& surfaces) {
  const TFormTypeParams& ft = FormType();
  const double flat = surfaces.Angle[SurfaceSlot::FlatArea];
  if (IsChamferedEdge() && !ft.ForceLevelOnFlanks->Value && ft.FlankTypeI0->Value == 0 &&
      ft.FlankTypeI1->Value == 0) {
    return flat;
  }
  const double lo = surfaces.Angle[SurfaceSlot::LoFlank];
  const double hi = surfaces.Angle[SurfaceSlot::HiFlank];
  if (IsPresent(lo) && IsPresent(hi)) return (lo + hi) * 0.5;
  return IsPresent(flat) ? flat : 0;
}

// The tilt and whether LevTiltAngles.x takes it.
struct TTilt {
  double Angle;
  bool Store;
};

TTilt ChooseTilt(const TSurfaces& surfaces) {
  if (!ParamValue<bool>(VRK_PID_Lev_SkipLeveling)) return {MeasuredTilt(surfaces), true};
  if (ParamValue<bool>(VRK_PID_Lev_isFixedLevelingY)) return {ParamValue<double>(VRK_PID_Lev_FixedLevelingY), true};
  return {LevTiltAngles().x, false};
}

// Result parameters of the surface angles, by slot.
constexpr std::array<int32_t, SurfaceSlot::Count> kAngleParams{
    VRK_PID_LevRes_LoFlank2Angle, VRK_PID_LevRes_LoFlankAngle, VRK_PID_LevRes_FlatAreaAngle,
    VRK_PID_LevRes_HiFlankAngle, VRK_PID_LevRes_HiFlank2Angle};

// Each surface angle relative to the tilt; a missing angle stays kMissingAngle
// whatever the tilt, so that no tilt can make it look present.
void StoreResults(const TSurfaces& surfaces, const TTilt& tilt) {
  TIntAr& used = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  if (used.Count != SurfaceSlot::Count) used.SetSize(SurfaceSlot::Count);
  for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
    const double angle = surfaces.Angle[slot];
    SetParamValue<double>(kAngleParams[slot], IsPresent(angle) ? angle - tilt.Angle : kMissingAngle);
    used.Set(slot, surfaces.UsedPeak[slot]);
  }
  if (tilt.Store) LevTiltAngles().x = tilt.Angle;
}

THistogram ReadHistogram() {
  return {GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistPeaks, 0), GetLineAs<TdLBuffer>(VRK_LID_Lev_YSlopeHistFlt, 0),
          ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID), ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBLoID),
          ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBHiID)};
}

}  // namespace

void CalcAnalyseHist(int32_t mode) {
  RunGeometryStep(StepId::AnalyseHist, mode, [] {
    THistogram hist = ReadHistogram();
    const TSurfaces surfaces = AssignSurfaces(hist);
    const TTilt tilt = ChooseTilt(surfaces);
    // Nothing is stored before this user-break test, so a run stopped while it
    // computed leaves the outputs as the invalidation left them.
    CheckUserBreak();
    StoreResults(surfaces, tilt);
  });
}
