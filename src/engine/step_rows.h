#pragma once
// One row per step of the engine, the geometry steps in chain order followed by the
// evaluations. A row holds everything the engine knows about its step: its function
// group and codes, its form-type test and prerequisites, its selection bit, and what
// its invalidation resets. The dispatcher, the invalidation, the rating-exclude
// counts and the step protocols all read these rows, so a step is described here
// once. The step functions sit above the engine and are bound by step ID in
// src/steps/step_bindings.cpp, which checks at compile time that it binds exactly
// the steps listed here.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/engine_state.h"
#include "engine/form_type.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "engine/work_images.h"

namespace StepId {
inline constexpr int32_t Prefilter = 1;
inline constexpr int32_t Leveling = 10;  // 11 to 15
inline constexpr int32_t DeterminXSlope = 11;
inline constexpr int32_t DeterminHist = 12;
inline constexpr int32_t AnalyseHist = 13;
inline constexpr int32_t CreateMask = 14;
inline constexpr int32_t LevelImages = 15;
inline constexpr int32_t CutLineChain = 20;  // 21 to 25
inline constexpr int32_t CenterLine = 21;
inline constexpr int32_t CutPos = 22;
inline constexpr int32_t CutLines = 23;
inline constexpr int32_t CutContour = 24;
inline constexpr int32_t FineCenter = 25;
inline constexpr int32_t Radius = 30;
inline constexpr int32_t FormDeviation = 35;
inline constexpr int32_t KFactor = 40;
inline constexpr int32_t Chamfer = 45;
inline constexpr int32_t Chipping = 50;
inline constexpr int32_t ContourElements = 55;
inline constexpr int32_t Geometry = 60;     // 1, 10, 20
inline constexpr int32_t Evaluations = 70;  // the selected evaluations
inline constexpr int32_t Everything = 80;   // 60, 70
inline constexpr int32_t SourceImages = 99901;
inline constexpr int32_t SpareImages = 99902;
}  // namespace StepId

// Modes: 0 test and compute; 1 applicability and prerequisites only; 2 only the
// form-type tests; 3 every test of mode 0 without computing.
namespace StepMode {
inline constexpr int32_t Compute = 0;
inline constexpr int32_t Prerequisites = 1;
inline constexpr int32_t FormTypeOnly = 2;
inline constexpr int32_t TestOnly = 3;
}  // namespace StepMode

// The form-type test a step makes before its prerequisites.
enum class TFormTypeTest : uint8_t {
  None,
  Consistency,    // IsFormTypeValid in every mode but 1, else -29 (leveling steps 12 to 15)
  Applicability,  // the selection bit's exclusion rule in every mode, else -41 (evaluations)
};

// What a prerequisite needs. A missing image fails with -73, any other need with -27.
enum class TNeed : uint8_t {
  None,          // an unused entry
  ImageData,     // work image Id holds digits
  ParamTrue,     // bool parameter Id is true
  ParamAtLeast,  // int parameter Id is at least Least
};

struct TPrerequisiteRow {
  TNeed Need = TNeed::None;
  int32_t Id = 0;
  int32_t StateCode = 0;  // the function state it leaves when it is not met
  int32_t Least = 0;
};

// A result parameter and the value the invalidation returns it to (false for a bool).
struct TParamReset {
  int32_t Id;
  double Value;
};

struct TIdRange {
  int32_t First;
  int32_t Last;
};

// What the invalidation of a step resets, besides its result-valid parameter and its
// function state.
struct TStepOutputs {
  std::initializer_list<TParamReset> Params = {};
  std::initializer_list<TIdRange> Lines = {};    // emptied; per-cut-line lines lose their sub-arrays
  std::initializer_list<int32_t> Images = {};    // work images left without digits
  std::initializer_list<TIdRange> Slots = {};    // result slots whose statistics are cleared
  std::initializer_list<int32_t> Criteria = {};  // rating criteria cleared on every cut line, in order
};

inline constexpr int32_t kMaxPrerequisites = 3;

struct TStepRow {
  int32_t Step;
  int32_t Chain;  // the chain step (10 or 20) that runs this step; 0 for none
  int32_t FunctionGroup;
  TFormTypeTest FormTypeTest;
  TPrerequisiteRow Prerequisites[kMaxPrerequisites];  // in the order they are tested
  int32_t RunningCode;
  int32_t StatisticsCode;  // evaluations: the state while their statistics run
  int32_t SelectionBit;    // evaluations: their bit in the calculation selection
  bool ExcludesOutliers;   // evaluations: whether the rating-exclude count applies
  int32_t ResultValidParam;
  int32_t ReadsUpTo;  // evaluations: the last geometry step whose outputs they read
  TStepOutputs Outputs;
};

inline constexpr TStepRow kStepRows[] = {
#include "engine/step_rows.inc"
};

// ---- lookups, usable at compile time ----

// The row of `step`; null for an ID without its own step function (chains and the
// pseudo IDs).
constexpr const TStepRow* FindStepRow(int32_t step) {
  for (const TStepRow& row : kStepRows) {
    if (row.Step == step) return &row;
  }
  return nullptr;
}

constexpr bool IsGeometryRow(const TStepRow& row) { return row.FunctionGroup == FunctionGroup::Geometry; }

// The prerequisites in use, in test order.
constexpr std::span<const TPrerequisiteRow> PrerequisitesOf(const TStepRow& row) {
  int32_t count = 0;
  while (count < kMaxPrerequisites && row.Prerequisites[count].Need != TNeed::None) ++count;
  return {row.Prerequisites, static_cast<size_t>(count)};
}

// The index into RatingExclude: the bit number of the selection bit; -1 for none.
constexpr int32_t RatingExcludeIndex(const TStepRow& row) {
  if (!row.ExcludesOutliers) return -1;
  int32_t index = 0;
  while ((row.SelectionBit >> index) != 1) ++index;
  return index;
}

// The position of `step` among the geometry rows; -1 for any other ID.
constexpr int32_t GeometryPosition(int32_t step) {
  int32_t position = 0;
  for (const TStepRow& row : kStepRows) {
    if (!IsGeometryRow(row)) continue;
    if (row.Step == step) return position;
    ++position;
  }
  return -1;
}

// The first step function that `step` runs: itself for a step with a row, the first
// step of a fixed chain (10, 20, 60, 80); -1 for 70 and for IDs that run nothing.
constexpr int32_t FirstStepOf(int32_t step) {
  if (FindStepRow(step) != nullptr) return step;
  if (step == StepId::Geometry || step == StepId::Everything) return StepId::Prefilter;
  for (const TStepRow& row : kStepRows) {
    if (row.Chain == step) return row.Step;
  }
  return -1;
}

// ---- the rows' own consistency, checked once here ----

constexpr bool RowsAreConsistent() {
  int32_t lastGeometry = -1;
  for (const TStepRow& row : kStepRows) {
    if (row.FunctionGroup < 1 || row.FunctionGroup > kFunctionGroupCount) return false;
    if (FindStepRow(row.Step) != &row) return false;  // one row per step
    const bool geometry = IsGeometryRow(row);
    if (geometry && row.Step < lastGeometry) return false;  // chain order
    if (geometry) lastGeometry = row.Step;
    if (geometry != (row.SelectionBit == 0)) return false;
    if (!geometry && (row.SelectionBit & (row.SelectionBit - 1)) != 0) return false;
    if (!geometry && GeometryPosition(row.ReadsUpTo) < 0) return false;
    if (PrerequisitesOf(row).empty()) return false;
  }
  return true;
}
static_assert(RowsAreConsistent());

// ---- run-time helpers ----

// The row of `step`; -1 (internal) for a step without row.
const TStepRow& StepRow(int32_t step);
std::span<const TStepRow> StepRows();

// The tests of the common step protocol: the form-type test of the row, then in
// modes 0, 1 and 3 the prerequisites in order (a missing one sets its state code
// and fails). True when the mode computes (mode 0).
bool RunStepTests(const TStepRow& row, int32_t mode);
// The start of the computation: function state := the running code, user-break test.
void StartComputing(const TStepRow& row);
