#include "steps/evaluation/form_deviation.h"

#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "engine/engine_state.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "steps/evaluation/evaluation_frame.h"
#include "steps/evaluation/form_deviation_contour.h"
#include "steps/evaluation/form_deviation_cut.h"
#include "steps/evaluation/form_deviation_flanks.h"
#include "steps/evaluation/form_deviation_lines.h"
#include "steps/evaluation/form_deviation_shape.h"
#include "steps/evaluation/form_deviation_stats.h"

namespace {

// One run: its settings, the bound lines and a record per cut line.
struct TFDvRun {
  TFDvSettings Settings;
  TFDvLines Lines{};
  std::vector<TFDvCut> Cuts;

  const TFDvGrid& Grid() const { return Settings.Grid; }

  // Runs a phase on every cut line in ascending order, storing each record after
  // it, so that a failure leaves the lines of the cut lines before it.
  template <class Phase>
  void ForEachCut(Phase phase) {
    for (int32_t c = 0; c < Settings.LineCount; ++c) {
      phase(c, Cuts[c]);
      StoreFDvCut(Lines, c, Cuts[c]);
    }
  }
};

void SetResultParam(int32_t id, bool value) { SetParamValue<bool>(id, value); }

// The lines sized with their initial values, the initial flank areas (all lower
// ones first) and the abscissae.
void StartRun(TFDvRun& run) {
  run.Settings = ReadFDvSettings();
  const TFDvSettings& s = run.Settings;
  run.Lines = ResetFormDeviationLines(s.LineCount, s.Grid.Samples);
  run.Cuts = LoadFDvCuts(s);
  const int64_t j0 = s.Grid.ZeroId;
  run.ForEachCut([&](int32_t, TFDvCut& cut) {
    SetFDvArea(cut.LoArea, j0 + s.Areas.LoFirst, j0 + s.Areas.LoLast, -1, s.Grid.Samples);
  });
  run.ForEachCut([&](int32_t, TFDvCut& cut) {
    SetFDvArea(cut.HiArea, j0 + s.Areas.HiFirst, j0 + s.Areas.HiLast, -1, s.Grid.Samples);
  });
  BuildAbscissae(run.Settings.Grid);
}

// Leaves up to E outlying opening angles out of criterion 3, the sum and count
// being those of the phase that just rated them.
void ExcludeOutlyingAngles(const TFDvRun& run, TRatedSum rated) {
  TDoubleAr magnitudes;
  magnitudes.SetSize(run.Settings.LineCount);
  for (int32_t c = 0; c < run.Settings.LineCount; ++c) magnitudes.Set(c, std::fabs(run.Cuts[c].Angle));
  ExcludeOutlyingLines(magnitudes, kFDvAngleCriterion, rated, run.Settings.Exclude);
}

// A phase that may rate the opening angle of a cut line.
template <class Phase>
void RateOpeningAngles(TFDvRun& run, Phase phase) {
  TRatedSum rated;
  run.ForEachCut([&](int32_t c, TFDvCut& cut) {
    if (!phase(cut)) return;
    SetRatingCriterion(c, kFDvAngleCriterion, true);
    rated.Sum += std::fabs(cut.Angle);
    rated.Count += 1;
  });
  ExcludeOutlyingAngles(run, rated);
}

// Phases 1 to 3: flank lines, leveling on the bisector, re-leveling.
void LevelCutLines(TFDvRun& run) {
  const TFDvGrid& grid = run.Grid();
  const TFDvAreaOffsets& areas = run.Settings.Areas;
  RateOpeningAngles(run, [&](TFDvCut& cut) { return FitMeasuredFlanks(grid, cut); });
  run.ForEachCut([&](int32_t, TFDvCut& cut) { cut.ZeroId = grid.ZeroId; });
  run.ForEachCut([&](int32_t, TFDvCut& cut) { LevelOnBisector(grid, areas, cut); });
  RateOpeningAngles(run, [&](TFDvCut& cut) { return Relevel(grid, areas, cut); });
}

// A result slot that states a nominal size: Mean the size, MeanIndex -1, no count.
void StoreNominal(int32_t slot, double size) {
  TStats nominal;
  nominal.Mean = size;
  nominal.MeanIndex = -1;
  TStats& result = GetResultSlot(slot);
  result.AssignResults(nominal);
  result.Rate();
}

// Phases 4 and 5: the nominal shape, the turn back and the angle statistics.
void PlaceShapes(TFDvRun& run) {
  const TFDvGrid& grid = run.Grid();
  const TFDvShape& shape = run.Settings.Shape;
  run.ForEachCut([&](int32_t, TFDvCut& cut) { PlaceNominalShape(grid, run.Settings.Areas, shape, cut); });
  if (shape.Kind == TFDvShapeKind::Circle) {
    SetResultParam(VRK_PID_FDRes_RadResValid, true);
    StoreNominal(kFDvRadiusSlot, shape.Radius);
  } else if (shape.Kind == TFDvShapeKind::Ellipse) {
    SetResultParam(VRK_PID_FDRes_EllipseResValid, true);
    StoreNominal(kFDvSemiAxisASlot, shape.A);
    StoreNominal(kFDvSemiAxisBSlot, shape.B);
  }
  run.ForEachCut([&](int32_t c, TFDvCut& cut) {
    if (!TurnBackToMeasuredFrame(grid, cut)) return;
    SetRatingCriterion(c, kFDvLoTangentCriterion, true);
    SetRatingCriterion(c, kFDvHiTangentCriterion, true);
  });
  SetResultParam(VRK_PID_FDRes_CutResValid, true);
  CalcFDvAngleStats();
  SetFunctionState(FunctionGroup::FormDeviation, StepRow(StepId::FormDeviation).RunningCode);
}

// Phase 6: reference contours and deviations, rated per statistic that holds a
// value, less the outlying cut lines.
void MeasureAllDeviations(TFDvRun& run) {
  std::array<int32_t, 4> counts{};
  run.ForEachCut([&](int32_t c, TFDvCut& cut) {
    const TFDvArcOverlap overlap = MeasureDeviations(run.Grid(), run.Settings.Shape.Kind, cut);
    if (overlap.Lo) SetResultParam(VRK_PID_FDRes_LoFlankRadCutValid, false);
    if (overlap.Hi) SetResultParam(VRK_PID_FDRes_HiFlankRadCutValid, false);
    const std::array<const TCustomStats*, 4> stats = DeviationStatsOf(cut);
    for (size_t q = 0; q < stats.size(); ++q) {
      if (stats[q]->Count == 0) continue;
      SetRatingCriterion(c, kFDvDeviationCriteria[q], true);
      counts[q] += 1;
    }
  });
  ExcludeOutlyingDeviations(run.Cuts, counts, run.Settings.Exclude);
  SetResultParam(VRK_PID_FDRes_DevResValid, true);
}

void MeasureFormDeviation() {
  TFDvRun run;
  StartRun(run);
  LevelCutLines(run);
  PlaceShapes(run);
  MeasureAllDeviations(run);
}

}  // namespace

void CalcFormDeviation(int32_t mode) {
  const auto measure = [] {
    try {
      MeasureFormDeviation();
    } catch (const std::bad_alloc&) {
      Fail(ErrorCode::OutOfMemory);
    }
  };
  RunEvaluation(StepId::FormDeviation, mode, measure, CalcFDvDeviationStats);
}
