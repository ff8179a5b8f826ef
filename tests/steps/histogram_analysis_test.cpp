/*
 * Feeds synthetic slope histograms to CalcAnalyseHist and checks which peak becomes which surface,
 * the angles stored for the surfaces and the tilt of the edge. Inputs and outputs all live in
 * engine-wide lines and parameters: the fixture writes the zero class, the dead band and the
 * peaks, the step runs on them, and the helpers read the results back. Form type and peaks must
 * therefore be set before the run, and the loops over cases call SetUp again so that no case sees
 * the settings of the one before. Tables give absolute angles, while the step stores them relative
 * to the tilt.
 */
#include "steps/geometry/histogram_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "support/engine_state.h"

namespace {

// The histogram as step 12 leaves it: 1000 classes of slope -2 + 0.004 k, so the
// zero class is 500, and a dead band of 0.05 (13 classes) around it.
constexpr int32_t kClasses = 1000;
constexpr double kSlopeStep = 0.004;
constexpr double kSlopeOffset = -2.0;
constexpr int32_t kZero = 500;
// 0.05 / 0.004 is 12.5 classes, taken as 13 whole ones on either side: 500 - 13 = 487 and 500 + 13
// = 513, which are slopes of -0.052 and 0.052.
constexpr int32_t kDeadBandLo = 487;
constexpr int32_t kDeadBandHi = 513;

// Angle in degrees of the slope of class k.
double A(int32_t k) { return std::atan(kSlopeOffset + k * kSlopeStep) * 180 / std::numbers::pi; }

// Classes of the peaks used below and their angles.
constexpr int32_t kSteepBelow = 125;   // slope -1.5
constexpr int32_t kBelow = 250;        // slope -1: -45 degrees
// Inside the dead band but not at its centre: its angle is about 2.29 degrees, so leveling on the
// flat land gives another tilt than leveling on symmetric flanks, and a test can tell the two
// apart.
constexpr int32_t kFlat = 510;         // slope 0.04
// Mirrors kBelow about the zero class, so the two flanks together give a tilt of exactly 0.
constexpr int32_t kAbove = 750;        // slope 1: 45 degrees
constexpr int32_t kSteepAbove = 875;   // slope 1.5

// Nominal angles of the defaults.
constexpr double kChamfer = 90;
// The step's own nominal parameters are not set by these tests, so the expected values hold only
// as long as the engine's load state has these two angles.
constexpr double kWedge = 15;

// Short forms for the tables. U marks a surface without a peak, whose angle is then M; D marks one
// without a peak of its own whose angle is calculated from another surface, so it still has an
// angle.
constexpr int32_t U = kSlotUnused;
constexpr int32_t D = kSlotDerived;
constexpr double M = kMissingAngle;

// The defaults describe a plain edge with two undivided plane flanks, so a case lists only what
// differs. Cases fill the fields by position: {0, 1, 0, true} is inner type 1 on flank 0 plus a
// split flank 0, row 1 + 2 = 3. Reordering the fields would silently change the tables.
struct TFormType {
  int32_t EdgeType = 0;
  int32_t InnerType0 = 0;
  int32_t InnerType1 = 0;
  bool Split0 = false;
  bool Split1 = false;
};

// Heights matter only in relation to the neighbouring peaks, when the step decides whether a weak
// peak near zero slope counts.
struct TPeak {
  int32_t Class;
  double Height;  // percent
};

// Copies the line into an array so that a test can compare all slots at once. The line must
// already have one entry for each slot, which SetUp ensures.
std::array<int32_t, SurfaceSlot::Count> UsedPeaks() {
  const TIntAr& used = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  std::array<int32_t, SurfaceSlot::Count> entries{};
  for (int32_t i = 0; i < SurfaceSlot::Count; ++i) entries[i] = used.Get(i);
  return entries;
}

// Indexed by slot, so the order must stay that of SurfaceSlot: outer low flank, low flank, flat
// land, high flank, outer high flank. The low flanks are the rising ones and take peaks above zero
// slope, the high flanks those below.
constexpr std::array<int32_t, SurfaceSlot::Count> kAngleParams{
    VRK_PID_LevRes_LoFlank2Angle, VRK_PID_LevRes_LoFlankAngle, VRK_PID_LevRes_FlatAreaAngle,
    VRK_PID_LevRes_HiFlankAngle, VRK_PID_LevRes_HiFlank2Angle};

double AngleParam(int32_t slot) { return ParamValue<double>(kAngleParams[slot]); }

class HistogramAnalysisTest : public EngineTest {
 protected:
  // Also called inside the loops over cases, where the base class brings the engine back to its
  // state after loading before the inputs of this step are written again.
  void SetUp() override {
    EngineTest::SetUp();
    // Stands in for the preceding step, which does not run here: its valid flag, zero class and
    // dead band are written directly.
    GetParamAs<bool>(VRK_PID_LevRes_DeterminHistValid).Value = true;
    GetParamAs<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID).Value = kZero;
    GetParamAs<int32_t>(VRK_PID_LevRes_SlopeYHistDBLoID).Value = kDeadBandLo;
    GetParamAs<int32_t>(VRK_PID_LevRes_SlopeYHistDBHiID).Value = kDeadBandHi;
    GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0).SetSize(SurfaceSlot::Count);
    GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0).FillAll(-1);
  }

  // Writes all five parameters, so fields left at their defaults overwrite earlier values too. The
  // type of the outer flank part is not among them; a test that needs it sets it separately.
  static void SetFormType(const TFormType& form) {
    GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = form.EdgeType;
    GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_0).Value = form.InnerType0;
    GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeI_1).Value = form.InnerType1;
    GetParamAs<bool>(VRK_PID_FTy_SplitFlank_0).Value = form.Split0;
    GetParamAs<bool>(VRK_PID_FTy_SplitFlank_1).Value = form.Split1;
  }

  // Triangular bumps on a low floor in both histogram lines, their centres as the
  // peaks and the lowest classes between them as the valleys.
  static void SetPeaks(const std::vector<TPeak>& peaks) {
    // The floor keeps every class above zero, and all classes outside the bumps are equally low.
    std::vector<double> shares(kClasses, 0.01);
    for (const TPeak& peak : peaks) {
      for (int32_t k = peak.Class - 20; k <= peak.Class + 20; ++k) {
        // A bump close to either end of the histogram is cut off there instead of writing outside
        // the vector.
        if (k < 0 || k >= kClasses) continue;
        // Dividing by 21 rather than 20 keeps the outermost classes of the bump above the floor: a
        // peak of height 5 adds 5 at its centre and 5 / 21, about 0.24, at a distance of 20.
        shares[k] += peak.Height * (1 - std::fabs(k - peak.Class) / 21.0);
      }
    }
    // Raw and filtered histogram get the same values, so the outcome does not depend on which of
    // them supplies a height.
    for (int32_t id : {VRK_LID_Lev_YSlopeHist, VRK_LID_Lev_YSlopeHistFlt}) {
      TdLBuffer& line = GetLineAs<TdLBuffer>(id, 0);
      line.SetSize(kClasses);
      for (int32_t k = 0; k < kClasses; ++k) line.Set(k, shares[k]);
      line.SetScaleX(kSlopeStep);
      line.SetOffsetX(kSlopeOffset);
    }
    TIntAr& maxima = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistPeaks, 0);
    maxima.SetSize(static_cast<int32_t>(peaks.size()));
    for (size_t i = 0; i < peaks.size(); ++i) maxima.Set(static_cast<int32_t>(i), peaks[i].Class);
    TIntAr& minima = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistValleys, 0);
    // One valley more than peaks: one before the first, one between each pair and one after the
    // last. Without peaks a single valley remains, at class 499.
    minima.SetSize(static_cast<int32_t>(peaks.size()) + 1);
    for (size_t i = 0; i <= peaks.size(); ++i) {
      // The ends of the histogram serve as the missing neighbours. Peaks at 250 and 750 give
      // valleys at 125, 500 and 874; the midpoints lie on the floor as long as the bumps are clear
      // of each other.
      const int32_t from = i == 0 ? 0 : peaks[i - 1].Class;
      const int32_t to = i == peaks.size() ? kClasses - 1 : peaks[i].Class;
      minima.Set(static_cast<int32_t>(i), (from + to) / 2);
    }
  }

  // Equal heights leave no peak weaker than its neighbours, so the folding of weak peaks into the
  // dead band stays out of the tests that use this.
  static void SetPeakClasses(const std::vector<int32_t>& classes) {
    std::vector<TPeak> peaks;
    for (int32_t k : classes) peaks.push_back({k, 5.0});
    SetPeaks(peaks);
  }

  static void ExpectDone() {
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_LevRes_AnalyseHistValid));
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  }

  // The outputs of a run that stopped: what the invalidation leaves.
  static void ExpectNothingStored() {
    // A run that fails must not leave half a result: the flag, the used peaks, the angles and the
    // tilt are all checked.
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_AnalyseHistValid));
    EXPECT_EQ(UsedPeaks(), (std::array<int32_t, 5>{U, U, U, U, U}));
    for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) EXPECT_EQ(AngleParam(slot), -9999.0);
    EXPECT_EQ(LevTiltAngles().x, 0);
  }

  // Every slot angle relative to the tilt, missing ones exactly kMissingAngle.
  static void ExpectAngles(const std::array<double, SurfaceSlot::Count>& absolute, double tilt) {
    // For peaks at classes 300 and 750 the flanks are at -38.66 and 45 degrees, the tilt is half
    // their sum, 3.17, and the stored angles become -41.83 and 41.83.
    EXPECT_NEAR(LevTiltAngles().x, tilt, 1e-9);
    for (int32_t slot = 0; slot < SurfaceSlot::Count; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      // Comparing doubles for equality works here because a missing entry is the constant itself,
      // never a calculated value. The tilt is not subtracted from it.
      if (absolute[slot] == M) {
        EXPECT_EQ(AngleParam(slot), kMissingAngle);
      } else {
        EXPECT_NEAR(AngleParam(slot), absolute[slot] - tilt, 1e-9);
      }
    }
  }
};

// Used holds histogram classes, or U or D. Tilt is given separately because it does not follow
// from the angles alone: some forms level on the flat land, others on the mean of the two flanks.
struct TAssignCase {
  const char* Name;
  TFormType Form;
  std::vector<int32_t> Peaks;
  std::array<int32_t, SurfaceSlot::Count> Used;  // slot order LoFlank2, LoFlank, FlatArea, HiFlank, HiFlank2
  std::array<double, SurfaceSlot::Count> Angles;  // absolute, degrees
  double Tilt;
};

// One case per row of the assignment of peaks to surfaces (row = inner type 0 +
// 2 split 0 + 4 inner type 1 + 8 split 1 + 16 chamfered edge), with the angles
// worked out by hand from the nominal chamfer 90 and wedge 15 degrees.
std::vector<TAssignCase> AssignCases() {
  // These are 56.31 and -56.31 degrees. An inner part is derived with the wedge: row 3 gives 56.31
  // - 15 = 41.31. A whole flank is derived from the opposite one with the chamfer, from its outer
  // part if that is split: row 9 gives -56.31 - 90 + 180 = 33.69, where the inner part at -45
  // would have given 45.
  const double steepAbove = A(kSteepAbove), steepBelow = A(kSteepBelow);
  const double flat = A(kFlat);
  return {
      {"row 0: plain edge", {}, {kBelow, kAbove}, {U, kAbove, U, kBelow, U}, {M, 45, M, -45, M}, 0},
      {"row 0: tilted", {}, {300, kAbove}, {U, kAbove, U, 300, U}, {M, 45, M, A(300), M}, (45 + A(300)) / 2},
      {"row 0: edge type 1", {1}, {kBelow, kAbove}, {U, kAbove, U, kBelow, U}, {M, 45, M, -45, M}, 0},
      {"row 1: flank 0 from flank 1", {0, 1}, {kBelow}, {U, D, U, kBelow, U}, {M, -45 - kChamfer + 180, M, -45, M},
       0},
      {"row 2: split flank 0", {0, 0, 0, true}, {kBelow, kAbove, kSteepAbove},
       {kSteepAbove, kAbove, U, kBelow, U}, {steepAbove, 45, M, -45, M}, 0},
      {"row 3: inner flank 0 from its outer part", {0, 1, 0, true}, {kBelow, kSteepAbove},
       {kSteepAbove, D, U, kBelow, U}, {steepAbove, steepAbove - kWedge, M, -45, M}, (steepAbove - kWedge - 45) / 2},
      {"row 4: flank 1 from flank 0", {0, 0, 1}, {kAbove}, {U, kAbove, U, D, U}, {M, 45, M, kChamfer + 45 - 180, M},
       0},
      {"row 5: no plane flank", {0, 1, 1}, {}, {U, U, U, U, U}, {M, M, M, M, M}, 0},
      {"row 6: flank 1 from the outer part of flank 0", {0, 0, 1, true}, {kAbove, kSteepAbove},
       {kSteepAbove, kAbove, U, D, U}, {steepAbove, 45, M, kChamfer + steepAbove - 180, M},
       (45 + kChamfer + steepAbove - 180) / 2},
      {"row 7", {0, 1, 1, true}, {kSteepAbove}, {kSteepAbove, D, U, D, U},
       {steepAbove, steepAbove - kWedge, M, kChamfer + steepAbove - 180, M},
       (steepAbove - kWedge + kChamfer + steepAbove - 180) / 2},
      {"row 8: split flank 1", {0, 0, 0, false, true}, {kSteepBelow, kBelow, kAbove},
       {U, kAbove, U, kBelow, kSteepBelow}, {M, 45, M, -45, steepBelow}, 0},
      {"row 9", {0, 1, 0, false, true}, {kSteepBelow, kBelow}, {U, D, U, kBelow, kSteepBelow},
       {M, steepBelow - kChamfer + 180, M, -45, steepBelow}, (steepBelow - kChamfer + 180 - 45) / 2},
      {"row 10: both split", {0, 0, 0, true, true}, {kSteepBelow, kBelow, kAbove, kSteepAbove},
       {kSteepAbove, kAbove, U, kBelow, kSteepBelow}, {steepAbove, 45, M, -45, steepBelow}, 0},
      {"row 11", {0, 1, 0, true, true}, {kSteepBelow, kBelow, kSteepAbove},
       {kSteepAbove, D, U, kBelow, kSteepBelow}, {steepAbove, steepAbove - kWedge, M, -45, steepBelow},
       (steepAbove - kWedge - 45) / 2},
      {"row 12: inner flank 1 from its outer part", {0, 0, 1, false, true}, {kSteepBelow, kAbove},
       {U, kAbove, U, D, kSteepBelow}, {M, 45, M, kWedge + steepBelow, steepBelow}, (45 + kWedge + steepBelow) / 2},
      {"row 13", {0, 1, 1, false, true}, {kSteepBelow}, {U, D, U, D, kSteepBelow},
       {M, steepBelow - kChamfer + 180, M, kWedge + steepBelow, steepBelow},
       (steepBelow - kChamfer + 180 + kWedge + steepBelow) / 2},
      {"row 14", {0, 0, 1, true, true}, {kSteepBelow, kAbove, kSteepAbove},
       {kSteepAbove, kAbove, U, D, kSteepBelow}, {steepAbove, 45, M, kWedge + steepBelow, steepBelow},
       (45 + kWedge + steepBelow) / 2},
      {"row 15", {0, 1, 1, true, true}, {kSteepBelow, kSteepAbove}, {kSteepAbove, D, U, D, kSteepBelow},
       {steepAbove, steepAbove - kWedge, M, kWedge + steepBelow, steepBelow},
       (steepAbove - kWedge + kWedge + steepBelow) / 2},
      {"row 16: chamfer levels on the flat land", {2}, {kBelow, kFlat, kAbove}, {U, kAbove, kFlat, kBelow, U},
       {M, 45, flat, -45, M}, flat},
      {"row 17: flat land beside the only flank", {2, 1}, {kBelow, kFlat}, {U, D, kFlat, kBelow, U},
       {M, -45 - kChamfer + 180, flat, -45, M}, 0},
      {"row 20", {2, 0, 1}, {505, kAbove}, {U, kAbove, 505, D, U}, {M, 45, A(505), kChamfer + 45 - 180, M}, 0},
      {"row 21: only the flat land", {2, 1, 1}, {505}, {U, U, 505, U, U}, {M, M, A(505), M, M}, A(505)},
      {"row 26: chamfer, both flanks split", {2, 0, 0, true, true},
       {kSteepBelow, kBelow, kFlat, kAbove, kSteepAbove}, {kSteepAbove, kAbove, kFlat, kBelow, kSteepBelow},
       {steepAbove, 45, flat, -45, steepBelow}, flat},
      // The flat land is the peak nearest to zero slope, whatever the dead band.
      {"row 16: flat land off the dead band", {2}, {kBelow, 600, kAbove}, {U, kAbove, 600, kBelow, U},
       {M, 45, A(600), -45, M}, A(600)},
  };
}

// Rows 17 and 20 show that a flat land does not always decide the tilt: with one flank derived,
// the tilt is the mean of the flanks, 0, although the flat land itself is inclined.
TEST_F(HistogramAnalysisTest, AssignsPeaksToSurfacesByFormType) {
  for (const TAssignCase& c : AssignCases()) {
    SCOPED_TRACE(c.Name);
    SetUp();  // the engine as after loading, with the histogram inputs
    SetFormType(c.Form);
    SetPeakClasses(c.Peaks);
    // The direct call bypasses the dispatcher and its invalidation, so the results start from what
    // SetUp left.
    ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
    ExpectDone();
    EXPECT_EQ(UsedPeaks(), c.Used);
    ExpectAngles(c.Angles, c.Tilt);
  }
}

// The flat land still receives its peak and angle; only the tilt changes, from its 2.29 degrees to
// the 3.17 of the flanks.
TEST_F(HistogramAnalysisTest, ChamferWithForcedFlankLevelingUsesTheFlanks) {
  SetFormType({2});
  GetParamAs<bool>(VRK_PID_FTy_ForceLevelOnFlanks).Value = true;
  SetPeakClasses({300, kFlat, kAbove});
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  ExpectAngles({M, 45, A(kFlat), A(300), M}, (45 + A(300)) / 2);
}

TEST_F(HistogramAnalysisTest, TiltOfATiltedEdgeComesBack) {
  // Flanks at 40 degrees to either side, the whole edge turned by 3 degrees about X:
  // the peaks sit in the classes of tan(43) and tan(-37).
  const auto classOf = [](double degrees) {
    // Inverts slope = offset + class * step and rounds to the nearest class: 43 degrees gives
    // class 733 and -37 degrees class 312.
    return static_cast<int32_t>(std::lround((std::tan(degrees * std::numbers::pi / 180) - kSlopeOffset) / kSlopeStep));
  };
  SetPeakClasses({classOf(-37), classOf(43)});
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  // Rounding to a class moves an angle by at most half a class, about 0.06 degrees at 43 and 0.07
  // at -37, so a tolerance of 0.1 covers the tilt and both flanks.
  EXPECT_NEAR(LevTiltAngles().x, 3, 0.1);
  EXPECT_NEAR(AngleParam(SurfaceSlot::LoFlank), 40, 0.1);
  EXPECT_NEAR(AngleParam(SurfaceSlot::HiFlank), -40, 0.1);
}

struct TMissingPeakCase {
  const char* Name;
  TFormType Form;
  // Uses the slot numbers: 1 is flank 0, 3 is flank 1, 2 the flat land, and -1 declares none.
  int32_t Undetectable;
  std::vector<int32_t> Peaks;
  std::array<int32_t, SurfaceSlot::Count> Used;
  std::array<double, SurfaceSlot::Count> Angles;
};

// An undetectable flank is derived from the opposite flank even if its own outer part was found:
// the split flank 0 comes out at -45 - 90 + 180 = 45, not at 56.31 - 15 = 41.31 as for an inner
// part that is not plane.
TEST_F(HistogramAnalysisTest, ManualContourAcceptsOneMissingPeak) {
  const std::vector<TMissingPeakCase> cases = {
      {"flank 1 undetectable", {}, 3, {kAbove}, {U, kAbove, U, D, U}, {M, 45, M, kChamfer + 45 - 180, M}},
      {"flank 0 undetectable", {}, 1, {kBelow}, {U, D, U, kBelow, U}, {M, -45 - kChamfer + 180, M, -45, M}},
      // The first peak above belongs to the outer part of the undetectable flank 0.
      {"flank 0 undetectable, split", {0, 0, 0, true}, 1, {kBelow, kSteepAbove},
       {kSteepAbove, D, U, kBelow, U}, {A(kSteepAbove), -45 - kChamfer + 180, M, -45, M}},
      {"flank 1 undetectable, split", {0, 0, 0, false, true}, 3, {kSteepBelow, kAbove},
       {U, kAbove, U, D, kSteepBelow}, {M, 45, M, kChamfer + 45 - 180, A(kSteepBelow)}},
      {"flank 1 undetectable, chamfer", {2}, 3, {kFlat, kAbove}, {U, kAbove, kFlat, D, U},
       {M, 45, A(kFlat), kChamfer + 45 - 180, M}},
      // Enough peaks: nothing is treated as undetectable.
      {"all peaks found", {}, 3, {kBelow, kAbove}, {U, kAbove, U, kBelow, U}, {M, 45, M, -45, M}},
  };
  for (const TMissingPeakCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();  // the engine as after loading, with the histogram inputs
    SetFormType(c.Form);
    GetParamAs<bool>(VRK_PID_Lev_useManCont).Value = true;
    GetParamAs<int32_t>(VRK_PID_FTy_Undetectable).Value = c.Undetectable;
    SetPeakClasses(c.Peaks);
    ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
    EXPECT_EQ(UsedPeaks(), c.Used);
    // Here the chamfered edge levels on its flat land although one flank is derived, unlike row
    // 20, because the form type itself declares both flanks plane. Entries 1 and 3 are the two
    // flanks.
    const double tilt = c.Form.EdgeType == 2 ? A(kFlat) : (c.Angles[1] + c.Angles[3]) / 2;
    ExpectAngles(c.Angles, tilt);
  }
}

TEST_F(HistogramAnalysisTest, TooFewPeaksFail) {
  struct TCase {
    const char* Name;
    bool ManualContour;
    bool SkipLeveling;
    int32_t Undetectable;
    TFormType Form;
    int32_t OuterType0;
    std::vector<int32_t> Peaks;
  };
  // The manual contour cases each break one condition for accepting a missing peak: manual contour
  // on, leveling not skipped, a flank declared undetectable, a plane outer part, and no more than
  // one peak missing. The last three cases have enough peaks but on the wrong side: a peak at 500
  // lies in the dead band, for example, and cannot serve as the second one above it.
  const std::vector<TCase> cases = {
      {"one peak without manual contour", false, false, 3, {}, 0, {kAbove}},
      {"leveling skipped", true, true, 3, {}, 0, {kAbove}},
      {"no flank declared undetectable", true, false, -1, {}, 0, {kAbove}},
      {"undetectable flat land", true, false, 2, {2}, 0, {kFlat, kAbove}},
      {"split flank with a non-plane outer part", true, false, 3, {0, 0, 0, true}, 1, {kAbove, kSteepAbove}},
      {"two peaks missing", true, false, 3, {}, 0, {}},
      {"chamfer without any peak", false, false, -1, {2, 1, 1}, 0, {}},
      {"no peak below the dead band", false, false, -1, {}, 0, {kAbove, kSteepAbove}},
      {"no second peak above", false, false, -1, {0, 0, 0, true}, 0, {kBelow, 500, kAbove}},
      {"chamfer without a flank peak", false, false, -1, {2}, 0, {kFlat, kAbove, kSteepAbove}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();  // the engine as after loading, with the histogram inputs
    SetFormType(c.Form);
    GetParamAs<bool>(VRK_PID_Lev_useManCont).Value = c.ManualContour;
    GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = c.SkipLeveling;
    GetParamAs<int32_t>(VRK_PID_FTy_Undetectable).Value = c.Undetectable;
    // Has to be set here, since SetFormType leaves the outer type alone.
    GetParamAs<int32_t>(VRK_PID_FTy_FlankTypeO_0).Value = c.OuterType0;
    SetPeakClasses(c.Peaks);
    EXPECT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), -77);
    // All these causes share one error code and one state, so a caller cannot tell from them which
    // condition failed.
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 35);
    ExpectNothingStored();
  }
}

TEST_F(HistogramAnalysisTest, WeakPeakNextToZeroSlopeJoinsTheDeadBand) {
  struct TCase {
    const char* Name;
    int32_t EdgeType;
    std::vector<TPeak> Peaks;
    int32_t LoFlank;
    int32_t HiFlank;
  };
  // Class 530 has slope 0.12, outside the dead band, and would be the first peak above it. With
  // height 1 between two of height 5 it is folded and flank 0 moves on to class 750; with height 3
  // between 5 and 2 it stays, since it must be weaker than both neighbours.
  const std::vector<TCase> cases = {
      {"weak middle peak folded", 0, {{kBelow, 5}, {530, 1}, {kAbove, 5}}, kAbove, kBelow},
      {"weak peak below zero folded", 0, {{kBelow, 5}, {470, 1}, {kAbove, 5}}, kAbove, kBelow},
      {"strong middle peak kept", 0, {{kBelow, 5}, {530, 6}, {kAbove, 5}}, 530, kBelow},
      {"weaker than one neighbour only", 0, {{kBelow, 5}, {530, 3}, {kAbove, 2}}, 530, kBelow},
      {"edge type 1 never folds", 1, {{kBelow, 5}, {530, 1}, {kAbove, 5}}, 530, kBelow},
      // The peak nearest zero slope is the last one: the middle one stays a flank.
      {"nearest peak at the end", 0, {{kBelow, 5}, {300, 1}, {520, 5}}, 520, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();  // the engine as after loading, with the histogram inputs
    SetFormType({c.EdgeType});
    SetPeaks(c.Peaks);
    ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
    // Each flank takes the remaining peak closest to the dead band on its side, which makes a
    // wrongly kept or wrongly folded peak visible.
    EXPECT_EQ(UsedPeaks()[SurfaceSlot::LoFlank], c.LoFlank);
    EXPECT_EQ(UsedPeaks()[SurfaceSlot::HiFlank], c.HiFlank);
    // The widening applies within the run only. The stored bounds are inputs from the preceding
    // step and must survive, or a repeated run would start from a different dead band.
    EXPECT_EQ(ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBLoID), kDeadBandLo);
    EXPECT_EQ(ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBHiID), kDeadBandHi);
  }
}

TEST_F(HistogramAnalysisTest, SkippedLevelingStillWritesTheAngles) {
  SetPeakClasses({300, kAbove});
  GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = true;
  LevTiltAngles().x = 0.7;  // left by an earlier run; the step neither uses nor clears it otherwise
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  ExpectDone();
  ExpectAngles({M, 45, M, A(300), M}, 0.7);

  // A fixed angle replaces the tilt left in the engine and is written back to it, so the second
  // run stores 45 - 2.5 = 42.5 for flank 0 where the first stored 44.3.
  GetParamAs<bool>(VRK_PID_Lev_isFixedLevelingY).Value = true;
  GetParamAs<double>(VRK_PID_Lev_FixedLevelingY).Value = 2.5;
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  ExpectAngles({M, 45, M, A(300), M}, 2.5);
}

TEST_F(HistogramAnalysisTest, NoTiltMakesAMissingAngleLookPresent) {
  SetPeakClasses({kBelow, kAbove});
  GetParamAs<bool>(VRK_PID_Lev_SkipLeveling).Value = true;
  GetParamAs<bool>(VRK_PID_Lev_isFixedLevelingY).Value = true;
  // Subtracting this tilt adds 1e21 to an angle. A present flank ends up far above the bound,
  // while a missing one must still compare at or below it, because later users recognise missing
  // angles by that comparison.
  GetParamAs<double>(VRK_PID_Lev_FixedLevelingY).Value = -1e21;
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  EXPECT_LE(AngleParam(SurfaceSlot::FlatArea), kMissingAngleBound);
  EXPECT_LE(AngleParam(SurfaceSlot::LoFlank2), kMissingAngleBound);
  EXPECT_GT(AngleParam(SurfaceSlot::LoFlank), kMissingAngleBound);
}

TEST_F(HistogramAnalysisTest, HostPeakListsFailCleanly) {
  // A class at the end of the int range: the distances to zero do not overflow.
  SetPeakClasses({kBelow, kAbove});
  // Moves the zero class next to the last peak: 750 is then nearest at a distance of 10, and the
  // middle peak is no candidate for folding. The distance from the lowest int to 740 does not fit
  // into 32 bits.
  GetParamAs<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID).Value = 740;
  TIntAr& peaks = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistPeaks, 0);
  peaks.SetSize(3);
  peaks.Set(0, std::numeric_limits<int32_t>::min());
  peaks.Set(1, kBelow);
  peaks.Set(2, kAbove);
  ASSERT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), 0);
  EXPECT_EQ(UsedPeaks()[SurfaceSlot::HiFlank], kBelow);

  // A middle peak outside the histogram: its height cannot be read.
  peaks.Set(0, kBelow);
  peaks.Set(1, kClasses + 10);
  peaks.Set(2, std::numeric_limits<int32_t>::max());
  // With zero at class 1000 the middle peak at 1010 is the nearest, so its height is needed, but
  // the histogram ends at class 999.
  GetParamAs<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID).Value = kClasses;
  // The first run left the flag set; clearing it lets the last check show that the failing run did
  // not set it again.
  GetParamAs<bool>(VRK_PID_LevRes_AnalyseHistValid).Value = false;
  EXPECT_EQ(ErrorCodeOf([] { CalcAnalyseHist(0); }), -123);
  EXPECT_FALSE(ParamValue<bool>(VRK_PID_LevRes_AnalyseHistValid));
}

TEST_F(HistogramAnalysisTest, DispatcherRunsTheStep) {
  SetPeakClasses({300, kAbove});
  LevTiltAngles().x = 9;  // the step's own invalidation clears it first
  // Running as step 13 has to give the same result as the direct call: a tilt of 3.17 degrees,
  // with nothing left of the 9.
  ASSERT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(13, 0); }), 0);
  EXPECT_EQ(EngineState().LastExecutedStep, 13);
  ExpectDone();
  EXPECT_EQ(UsedPeaks(), (std::array<int32_t, 5>{U, kAbove, U, 300, U}));
  ExpectAngles({M, 45, M, A(300), M}, (45 + A(300)) / 2);
}

}  // namespace
