/*
 * Checks the step that moves cut lines so that their apex lies on the zero index, and the shifting
 * and putting back of single lines beneath it. The tests fill the engine's cut-line model with
 * synthetic profiles, displace them by known whole-sample shifts, run the step, and compare apex,
 * recorded move and model snapshots with what those shifts predict. The model is shared engine
 * state, so loops over cases restore or reload it for each case, and edits to the lines must
 * follow the load. Snapshots are copies, so one taken before a step can be compared after it.
 */
#include "steps/geometry/fine_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "steps/centred_cut_lines.h"
#include "steps/geometry/contour_envelope.h"
#include "steps/geometry/cut_line_shift.h"
#include "support/engine_state.h"

namespace {

const TCutGrid kGrid;  // 1201 samples, j0 = 600

TCutProfile Ridge() {
  TCutProfile p;
  p.Shape.Radius = 0.02;
  return p;
}
TCutProfile Chamfer() {
  TCutProfile p;
  p.Shape.Radius = 0.005;
  p.Chamfer = 0.03;
  return p;
}

// Returns the engine's own buffer, not a copy: a Set through it edits the model that the next run
// works on.
TdLBuffer& CutLine(int32_t i) { return GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i); }
int32_t ZeroMove(int32_t i) { return GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(i); }
void SetFineCenterType(int32_t type) { GetParamAs<int32_t>(VRK_PID_Fix_Cut_FineCenterType).Value = type; }
void SetEdgeType(int32_t type) { EngineState().FormTypeParams.CEdgeType->Value = type; }

// The sample of the apex: the highest valid sample of a ridge, the middle of the top
// samples (class code 3) of a chamfer.
double ApexSample(int32_t i, bool chamfer) {
  const TdLBuffer& line = CutLine(i);
  if (!chamfer) {
    // The strict comparison keeps the first of equally high samples. A line with no valid sample
    // gives -1, which is far enough from the zero index to fail the caller's check.
    int32_t top = -1;
    for (int32_t j = 0; j < line.Count; ++j) {
      if (line.IsValid(j) && (top < 0 || line.Get(j) > line.Get(top))) top = j;
    }
    return top;
  }
  const TIntAr& classes = GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i);
  int32_t first = -1, last = -1;
  for (int32_t j = 0; j < classes.Count; ++j) {
    if (classes.Get(j) != 3) continue;
    if (first < 0) first = j;
    last = j;
  }
  // Only the outermost samples of class 3 count, and gaps between them do not matter. Dividing by
  // 2.0 keeps half samples: 590 and 611 give 600.5. Without any such sample the result is -1.
  return (first + last) / 2.0;
}

// Everything of the cut-line model that the fine centre changes.
struct TModelState {
  std::vector<std::vector<double>> Heights, Raw;
  std::vector<std::vector<uint8_t>> Valid;
  std::vector<std::vector<int32_t>> Classes;
  std::vector<std::vector<double>> Envelope;  // x, y, dx, dy, length, valid of each element
  std::vector<int32_t> ZeroMove, First, Last;
  // Seven numbers for each envelope element, followed by the two valid-range extremes. Tests that
  // compare only the segment part cut off the last two, so anything new has to respect that tail.
  std::vector<double> Ranges;

  static TModelState Read() {
    TModelState s;
    // The number of lines comes from the parameter, not from the arrays, so a snapshot is only
    // meaningful while the two agree.
    const int32_t n = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
    for (int32_t i = 0; i < n; ++i) {
      const TdLBuffer& line = CutLine(i);
      s.Heights.emplace_back(line.GetData(), line.GetData() + line.Count);
      // Reads one flag per sample, so a snapshot needs lines that still have their validity.
      s.Valid.emplace_back(line.Valid, line.Valid + line.Count);
      const TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i);
      s.Raw.emplace_back(raw.GetData(), raw.GetData() + raw.Count);
      const TIntAr& classes = GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i);
      s.Classes.emplace_back(classes.GetData(), classes.GetData() + classes.Count);
      std::vector<double> envelope;
      for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
        const TdLine2D e = EnvelopeLine(i, k);
        const TFittedSegment f = FittedSegment(i, k);
        // Each element adds eight numbers: 0 to 4 are position, direction and length, 5 is the
        // validity, 6 and 7 are the ends of the fitted segment. The shift test indexes with this
        // stride and these positions, so both must change together.
        envelope.insert(envelope.end(), {e.x, e.y, e.DirX, e.DirY, e.Len, e.Valid ? 1.0 : 0.0, f.Low, f.High});
      }
      s.Envelope.push_back(envelope);
      s.ZeroMove.push_back(GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(i));
      s.First.push_back(GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).Get(i));
      s.Last.push_back(GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).Get(i));
    }
    for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
      const TSegmentRange r = SegmentRange(k);
      s.Ranges.insert(s.Ranges.end(), {r.LowMin, r.LowMax, r.LowMean, r.HighMin, r.HighMax, r.HighMean, r.Valid ? 1.0 : 0});
    }
    s.Ranges.push_back(ParamValue<int32_t>(VRK_PID_CutRes_MinFirstValid));
    s.Ranges.push_back(ParamValue<int32_t>(VRK_PID_CutRes_MaxLastValid));
    return s;
  }
  // Compares numbers exactly, without a tolerance. It cannot tell 0.0 from -0.0, and a NaN
  // anywhere would make a snapshot differ from itself.
  bool operator==(const TModelState&) const = default;
};

class FineCenterTest : public EngineTest {
 protected:
  // Centred lines of the profile, each then moved off centre by its shift (as a cut
  // crossing the edge beside its apex would be), with the ranges as the cut contour
  // leaves them and no shift recorded yet.
  static void LoadDisplacedLines(const TCutProfile& profile, const std::vector<int32_t>& shifts) {
    LoadCenteredCutLines(kGrid, std::vector<TCutProfile>(shifts.size(), profile));
    for (size_t i = 0; i < shifts.size(); ++i) ShiftCutLine(static_cast<int32_t>(i), shifts[i]);
    // ShiftCutLine records its shift in Cut_ZeroMove and marks the segment ranges invalid. Zeroing
    // the record makes the displacement look like part of the measured line, so the step has to
    // find it from the shape; the ranges are then recomputed because the apex rules read them.
    GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).FillAll(0);
    CalcSegmentRanges();
  }
  // For runs that must succeed. Tests of failures call CalcFineCenter directly, since these
  // expectations would fail there.
  static void Run() {
    CalcFineCenter(0);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_CutRes_FineCenterValid));
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  }
};

// ---------------------------------------------------------------------------------
// The apex rules

struct TApexCase {
  const char* Name;
  int32_t EdgeType, FineCenterType;
  bool Chamfered;
};

// A shift of 7 puts the apex at sample 607, so the step has to move the line by -7 and record
// that. One sample of tolerance is allowed because lines move by whole samples while the apex is
// estimated from the shape.
TEST_F(FineCenterTest, ApexMovesToTheZeroIndexWithinOneSample) {
  const TApexCase cases[] = {
      {"flank end", 0, FineCenterType::FlankEnd, false},
      {"parabola", 0, FineCenterType::Parabola, false},
      {"chamfer middle, type 0", 2, 0, true},
      {"chamfer middle, type 7", 2, 7, true},
  };
  // Both directions, a line that is already centred, and moves of a single sample, which are no
  // larger than the tolerance.
  const std::vector<int32_t> shifts = {7, -12, 1, 0, -1, 25};
  for (const TApexCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    SetEdgeType(c.EdgeType);
    SetFineCenterType(c.FineCenterType);
    LoadDisplacedLines(c.Chamfered ? Chamfer() : Ridge(), shifts);
    Run();
    for (size_t i = 0; i < shifts.size(); ++i) {
      const int32_t line = static_cast<int32_t>(i);
      EXPECT_NEAR(ApexSample(line, c.Chamfered), kGrid.ZeroId, 1.0) << "line " << i;
      EXPECT_NEAR(ZeroMove(line), -shifts[i], 1.0) << "line " << i;
    }
  }
}

TEST_F(FineCenterTest, TypesWithoutApexRuleLeaveTheLinesAndStillRecomputeTheRanges) {
  // With edge type 2, type 7 still centres the chamfer in the test above, while type 8 no longer
  // moves anything.
  const struct {
    int32_t EdgeType, FineCenterType;
    bool Chamfered;
  } cases[] = {{0, 2, false}, {0, 15, false}, {2, 8, true}, {2, 15, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge " << c.EdgeType << ", type " << c.FineCenterType);
    RestoreEngineLoadState();
    SetEdgeType(c.EdgeType);
    SetFineCenterType(c.FineCenterType);
    LoadDisplacedLines(c.Chamfered ? Chamfer() : Ridge(), {9, -4});
    const TModelState before = TModelState::Read();
    // Spoils the first valid samples and the segment validity after the snapshot. Without this, a
    // run that recomputed nothing would pass on the old values.
    GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).FillAll(77);
    GetLineAs<TBoolAr>(VRK_LID_Cut_SegMinMaxValid, 0).FillAll(false);
    Run();
    const TModelState after = TModelState::Read();
    EXPECT_EQ(after.Heights, before.Heights);
    // No move is recorded, although the lines are off centre by 9 and -4 samples.
    EXPECT_EQ(after.ZeroMove, std::vector<int32_t>(2, 0));
    EXPECT_EQ(after.First, (std::vector<int32_t>{9, 0}));  // the shift by 9 emptied the first nine samples
    // The segment ranges recomputed, valid again (the valid-range extremes are new).
    EXPECT_EQ(std::vector<double>(after.Ranges.begin(), after.Ranges.end() - 2),
              std::vector<double>(before.Ranges.begin(), before.Ranges.end() - 2));
  }
}

TEST_F(FineCenterTest, LinesWithoutTheEnvelopeLinesTheirRuleNeedsStay) {
  for (const TApexCase& c : {TApexCase{"parabola", 0, 1, false}, TApexCase{"chamfer", 2, 0, true}}) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    SetEdgeType(c.EdgeType);
    SetFineCenterType(c.FineCenterType);
    LoadDisplacedLines(c.Chamfered ? Chamfer() : Ridge(), {6, 6});
    TdLine2DAr& envelope = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, 1);
    TdLine2D flank = envelope.Get(EnvelopeElement::InnerFlank1);
    flank.Valid = false;
    // The element was read into a local copy, so it has to be written back for the change to reach
    // the model.
    envelope.Set(EnvelopeElement::InnerFlank1, flank);
    Run();
    EXPECT_NE(ZeroMove(0), 0);
    EXPECT_EQ(ZeroMove(1), 0);
  }
}

// The parabola's window comes from the inner flanks' shared x ranges: a window of no
// length, or one reaching past the line's samples, fits nothing and moves nothing.
TEST_F(FineCenterTest, ParabolaWindowOfNoLengthOrBeyondTheLineMovesNothing) {
  const struct {
    const char* Name;
    double InnerFlank1Middle;  // the middle of flank 1's shared x range
    int32_t ZeroId;
  } cases[] = {{"negative range", -0.01, kGrid.ZeroId}, {"window before sample 0", 0.1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    LoadDisplacedLines(Ridge(), {5, -5});
    // Both ends of the shared range get the same value, so its middle is exactly that value.
    GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLoMaxX, 0).Set(EnvelopeElement::InnerFlank1, c.InnerFlank1Middle);
    GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHiMinX, 0).Set(EnvelopeElement::InnerFlank1, c.InnerFlank1Middle);
    // A zero index of 5 leaves only five samples before x = 0, so a window that starts further to
    // the left has no samples there.
    GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = c.ZeroId;
    Run();
    EXPECT_EQ(ZeroMove(0), 0);
    EXPECT_EQ(ZeroMove(1), 0);
  }
}

// ---------------------------------------------------------------------------------
// ShiftCutLine

TEST_F(FineCenterTest, ShiftMovesSamplesEnvelopeAndSegmentsAndClearsTheVacatedSamples) {
  LoadCenteredCutLines(kGrid, {Ridge(), Ridge()});
  const TModelState before = TModelState::Read();
  const int32_t n = kGrid.Samples;
  for (int32_t s : {1, -1, 40, -300}) {
    SCOPED_TRACE(s);
    // Loads afresh for each shift, so that shifts do not add up and the snapshot taken before the
    // loop stays the reference.
    LoadCenteredCutLines(kGrid, {Ridge(), Ridge()});
    ShiftCutLine(1, s);
    const TModelState after = TModelState::Read();
    EXPECT_EQ(after.Heights[0], before.Heights[0]);  // the other line stays
    EXPECT_EQ(after.ZeroMove[1], s);
    for (int32_t j = 0; j < n; ++j) {
      // A positive shift moves content to higher indices. With s = 40, sample 40 takes the old
      // sample 0 and samples 0 to 39 are cleared; with s = -300, samples 901 to 1200 are cleared.
      const int32_t from = j - s;
      const bool moved = from >= 0 && from < n;
      EXPECT_EQ(after.Heights[1][j], moved ? before.Heights[1][from] : 0.0) << j;
      EXPECT_EQ(after.Raw[1][j], moved ? before.Raw[1][from] : 0.0) << j;
      EXPECT_EQ(after.Valid[1][j], moved ? before.Valid[1][from] : 0) << j;
      EXPECT_EQ(after.Classes[1][j], moved ? before.Classes[1][from] : 0) << j;
    }
    for (int32_t k = 0; k < EnvelopeElement::Count; ++k) {
      const double* was = &before.Envelope[1][8 * k];
      const double* is = &after.Envelope[1][8 * k];
      const double dx = was[5] != 0 ? s * kGrid.Step : 0;  // only valid lines move
      EXPECT_EQ(is[0], was[0] + dx);
      EXPECT_EQ(is[6], was[6] + dx);
      EXPECT_EQ(is[7], was[7] + dx);
      for (int f = 1; f <= 5; ++f) EXPECT_EQ(is[f], was[f]);  // height, direction, length, validity
    }
    // A shift does not recompute what is derived from the lines. It marks the valid ranges with -1
    // and the segment ranges as invalid, so a caller that needs them has to compute them again, as
    // LoadDisplacedLines does for the segment ranges.
    EXPECT_EQ(after.First[1], -1);
    EXPECT_EQ(after.Last[1], -1);
    EXPECT_EQ(ParamValue<int32_t>(VRK_PID_CutRes_MinFirstValid), -1);
    EXPECT_FALSE(SegmentRange(EnvelopeElement::InnerFlank0).Valid);
  }
}

TEST_F(FineCenterTest, ShiftByTheWholeLengthOrMoreClearsTheLineAndZeroDoesNothing) {
  // INT32_MIN has no positive counterpart in 32 bits, so a length check that negates the shift, or
  // takes its absolute value, would overflow on it.
  for (int32_t s : {kGrid.Samples, -kGrid.Samples, kGrid.Samples + 5, INT32_MIN}) {
    SCOPED_TRACE(s);
    LoadCenteredCutLines(kGrid, {Ridge()});
    ShiftCutLine(0, s);
    const TModelState after = TModelState::Read();
    EXPECT_EQ(after.Heights[0], std::vector<double>(kGrid.Samples, 0.0));
    EXPECT_EQ(after.Valid[0], std::vector<uint8_t>(kGrid.Samples, 0));
    // The full shift is recorded even when no sample of the line survives it.
    EXPECT_EQ(after.ZeroMove[0], s);
  }
  LoadCenteredCutLines(kGrid, {Ridge()});
  const TModelState before = TModelState::Read();
  ShiftCutLine(0, 0);
  // The whole snapshot has to match, so a shift of zero must not invalidate the ranges either.
  EXPECT_TRUE(TModelState::Read() == before);
}

// ---------------------------------------------------------------------------------
// Running again

TEST_F(FineCenterTest, RunningAgainStartsFromTheLinesAsTheCutContourLeftThem) {
  SetFineCenterType(FineCenterType::Parabola);
  LoadDisplacedLines(Ridge(), {7, -12, 3});
  Run();
  const TModelState first = TModelState::Read();
  // If nothing had moved in the first run, the comparisons below would hold without proving
  // anything.
  ASSERT_NE(first.ZeroMove, std::vector<int32_t>(3, 0));
  vrk_CE_RunFunction(StepId::FineCenter, 0);  // invalidates step 25 (Cut_ZeroMove), runs it again
  EXPECT_TRUE(TModelState::Read() == first);
  CalcFineCenter(0);  // also without the invalidation
  EXPECT_TRUE(TModelState::Read() == first);
}

TEST_F(FineCenterTest, LineChangedAfterTheShiftIsNotPutBack) {
  LoadDisplacedLines(Ridge(), {7, -12});
  Run();
  const int32_t first = ZeroMove(0);
  ASSERT_GT(ZeroMove(1), 10);
  CutLine(1).Set(100, 1.0);  // a host edits line 1
  Run();
  EXPECT_EQ(ZeroMove(0), first);        // line 0 put back and centred again
  EXPECT_LE(std::abs(ZeroMove(1)), 1);  // line 1 taken as it is: already centred
  // The edited value has to survive the second run, displaced only by that run's own small move.
  EXPECT_EQ(CutLine(1).Get(100 + ZeroMove(1)), 1.0);
}

// A shifted line is put back only while it holds exactly what the shift left: one
// edit anywhere (a moved or a vacated sample, any of its arrays, a segment end)
// keeps it as it is. Shifts both ways, the vacated samples at either end.
TEST_F(FineCenterTest, ShiftedLineIsPutBackOnlyWhenNothingChangedSince) {
  const int32_t n = kGrid.Samples;
  struct TEdit {
    const char* Name;
    // Receives the index of a sample that the shift has vacated, because the end at which those
    // lie depends on the direction.
    std::function<void(int32_t vacated)> Apply;
  };
  // Sample n / 2 holds moved content for both shifts. The -0.0 case is there because it equals the
  // 0.0 of a cleared sample under ==, so comparing heights that way would not notice the edit.
  const TEdit edits[] = {
      {"nothing", [](int32_t) {}},
      {"moved height", [&](int32_t) { CutLine(1).Set(n / 2, 1.0); }},
      {"vacated height", [](int32_t j) { CutLine(1).Set(j, -0.0); }},
      {"vacated validity", [](int32_t j) { CutLine(1).Valid[j] = 1; }},
      {"moved raw height", [&](int32_t) { GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, 1).Set(n / 2, 1.0); }},
      {"vacated class", [](int32_t j) { GetLineAs<TIntAr>(VRK_LID_Cut_Mask, 1).Set(j, 2); }},
      {"segment end", [](int32_t) {
         TDoubleAr& low = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, 1);
         // A change this small still counts, so the check for changes has to be exact and not
         // within a tolerance.
         low.Set(0, low.Get(0) + 1e-9);
       }},
  };
  for (int32_t s : {40, -40}) {
    for (const TEdit& edit : edits) {
      SCOPED_TRACE(std::string(edit.Name) + " after a shift by " + std::to_string(s));
      LoadCenteredCutLines(kGrid, {Ridge(), Ridge()});
      const TModelState before = TModelState::Read();
      ShiftCutLineRecorded(1, s);
      // A shift by 40 vacates samples 0 to 39, which include 5; a shift by -40 vacates 1161 to
      // 1200, which include n - 5 = 1196.
      edit.Apply(s > 0 ? 5 : n - 5);
      const TModelState edited = TModelState::Read();
      const bool unchanged = std::string(edit.Name) == "nothing";
      EXPECT_EQ(RestoreShiftedCutLines(true), unchanged);
      if (unchanged) {
        EXPECT_EQ(TModelState::Read().Heights, before.Heights);
        EXPECT_EQ(TModelState::Read().Envelope, before.Envelope);
      } else {
        // When the restore declines, it must leave the model untouched, including the recorded
        // move and the edit itself.
        EXPECT_TRUE(TModelState::Read() == edited);
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Failures

struct TFailureCase {
  const char* Name;
  std::function<void()> Arrange;
  int32_t Code;
  // Function state left after the failure: 14 when the cut contour is not valid, 42 in the other
  // cases here.
  int32_t State;
};

TEST_F(FineCenterTest, FailureCodes) {
  const TFailureCase cases[] = {
      {"cut contour not valid", [] { GetParamAs<bool>(VRK_PID_CutRes_CutContourValid).Value = false; },
       ErrorCode::TooFewValues, 14},
      {"more cut lines than the model holds", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 3; },
       ErrorCode::IndexOutside, 42},
      {"fewer cut lines than the model holds", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 1; },
       ErrorCode::IndexOutside, 42},
      {"another line length", [] { GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = kGrid.Samples + 1; },
       ErrorCode::IndexOutside, 42},
      {"short raw heights", [] { GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, 1).SetSize(10); },
       ErrorCode::IndexOutside, 42},
      {"short envelope", [] { GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, 0).SetSize(3); }, ErrorCode::IndexOutside,
       42},
      {"heights without validity", [] { CutLine(0).DeleteValid(); }, ErrorCode::NoValidity, 42},
      {"parabola window longer than the mathematics library takes",
       [] {
         // Sets both ends of each flank's shared range, so the middles lie at -100 and 100 and the
         // window between them is 200 long in x.
         for (int32_t id : {VRK_LID_Cut_SegLoMaxX, VRK_LID_Cut_SegHiMinX}) {
           GetLineAs<TDoubleAr>(id, 0).Set(EnvelopeElement::InnerFlank1, 100.0);
           GetLineAs<TDoubleAr>(id, 0).Set(EnvelopeElement::InnerFlank0, -100.0);
         }
       },
       ErrorCode::UnusableValue, 42},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    SetFineCenterType(FineCenterType::Parabola);
    // Two lines, so that counts of 3 and 1 lie on either side of what the model holds, and an
    // array of just one line can be damaged.
    LoadCenteredCutLines(kGrid, {Ridge(), Ridge()});
    // Cleared before the run, so that the last expectation shows that a failing run does not set
    // it.
    GetParamAs<bool>(VRK_PID_CutRes_FineCenterValid).Value = false;
    c.Arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcFineCenter(0); }), c.Code);
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), c.State);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_CutRes_FineCenterValid));
  }
}

}  // namespace
