#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/contour_elements.h"
#include "support/engine_state.h"

namespace {

using pmath::kPi;
constexpr int32_t kAbsFirst = 16, kContFirst = 21, kLenFirst = 26;  // criteria of element 0

// An envelope line at `degrees` with the length.
TdLine2D LineAt(double degrees, double length) {
  TdLine2D line;
  line.DirX = std::cos(degrees * kPi / 180);
  line.DirY = std::sin(degrees * kPi / 180);
  line.Len = length;
  line.Valid = true;
  return line;
}

// The envelope lines of one cut line: angles and lengths per element; NAN: no line.
struct TElements {
  std::array<double, 5> Angles;
  std::array<double, 5> Lengths;
};

class ContourElementsTest : public EngineTest {
 protected:
  template <class T>
  static void Set(int32_t id, T value) {
    GetParamAs<T>(id).Value = value;
  }

  // One centred cut line per entry, cut along `direction` in the leveled plane, with
  // the given envelope lines.
  static void Load(const std::vector<TElements>& lines, TdPoint2D direction = TdPoint2D(0, 1)) {
    const int32_t n = static_cast<int32_t>(lines.size());
    TCutProfile profile;
    LoadCenteredCutLines(TCutGrid{101, 50, 0.001}, std::vector<TCutProfile>(lines.size(), profile));
    TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
    TdPoint2DAr& slopes = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
    origins.SetSize(n);
    slopes.SetSize(n);
    for (int32_t j = 0; j < n; ++j) {
      origins.Set(j, TdPoint2D(0.5 + j * 0.1, 0.7));
      slopes.Set(j, direction);
      TdLine2DAr& envelope = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, j);
      for (int32_t k = 0; k < 5; ++k) {
        envelope.Set(k, std::isnan(lines[j].Angles[k]) ? TdLine2D() : LineAt(lines[j].Angles[k], lines[j].Lengths[k]));
      }
    }
  }
  static void SwitchAll(bool on) {
    for (int32_t k = 0; k < 5; ++k) {
      Set(VRK_PID_CE1_calcAbsAng_0 + k, on);
      Set(VRK_PID_CE1_calcContAng_0 + k, on);
      Set(VRK_PID_CE1_calcLen_0 + k, on);
    }
  }
  // Every element: edge type 2 with both flanks split.
  static void AllElements() {
    Set(VRK_PID_FTy_CEdgeType, 2);
    Set(VRK_PID_FTy_SplitFlank_0, true);
    Set(VRK_PID_FTy_SplitFlank_1, true);
  }

  static double Abs(int32_t k, int32_t j) { return GetLineAs<TDoubleAr>(VRK_LID_CE_AbsAng, k).Get(j); }
  static double Cont(int32_t k, int32_t j) { return GetLineAs<TDoubleAr>(VRK_LID_CE_ContAng, k).Get(j); }
  static double Len(int32_t k, int32_t j) { return GetLineAs<TDoubleAr>(VRK_LID_CE_Len, k).Get(j); }
  static double RefAng(int32_t j) { return GetLineAs<TDoubleAr>(VRK_LID_CE_RefAng, 0).Get(j); }
  static int32_t AngValid(int32_t j) { return GetLineAs<TIntAr>(VRK_LID_CE_AngValid, 0).Get(j); }
  static bool Rated(int32_t j, int32_t n) { return IsLineRated(j, n, RatedMode::Own); }
  static int32_t Used(int32_t id) { return ParamValue<int32_t>(id); }
  static int32_t State() { return GetFunctionState(FunctionGroup::ContourElements); }
};

const TElements kChamferedSplitEdge{{50, 30, -2, -35, -55}, {0.11, 0.07, 0.02, 0.06, 0.12}};

// Angles and lengths put in through the envelope lines come back: the absolute angle
// of elements 0 to 2 is the direction angle, of elements 3 and 4 -90 less it; the
// contour angles are the turns from one element to the next; the inner lengths are
// the lengths of the lines. On a chamfered edge contour angle 0 (between the inner
// flanks) and the outer lengths are never measured.
TEST_F(ContourElementsTest, InjectedEnvelopeLinesComeBackAsAnglesAndLengths) {
  AllElements();
  SwitchAll(true);
  Load({kChamferedSplitEdge, kChamferedSplitEdge});

  CalcContourElements(0);

  const std::array<double, 5> abs = {50, 30, -2, -55, -35};
  const std::array<double, 5> cont = {0, 20, 32, 33, 20};
  const std::array<double, 5> len = {-1, 0.07, 0.02, 0.06, -1};
  for (int32_t j = 0; j < 2; ++j) {
    EXPECT_EQ(RefAng(j), 0);
    for (int32_t k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(Abs(k, j), abs[k], 1e-12);
      EXPECT_NEAR(Cont(k, j), cont[k], 1e-12);
      EXPECT_EQ(Len(k, j), len[k]);
      EXPECT_TRUE(Rated(j, kAbsFirst + k));
      EXPECT_EQ(Rated(j, kContFirst + k), k != 0);
      EXPECT_EQ(Rated(j, kLenFirst + k), k >= 1 && k <= 3);
    }
    EXPECT_EQ(AngValid(j), 0x1F | 0x1E << 5);
  }
  EXPECT_EQ(Used(VRK_PID_CE1Res_usedAbsAng), 0x1F);
  EXPECT_EQ(Used(VRK_PID_CE1Res_usedContAng), 0x1E);
  EXPECT_EQ(Used(VRK_PID_CE1Res_usedLen), 0x0E);
  EXPECT_EQ(GetResultSlot(kAbsFirst + 3).Count, 2);
  EXPECT_NEAR(GetResultSlot(kAbsFirst + 3).Mean, -55, 1e-12);
  EXPECT_EQ(GetResultSlot(kLenFirst + 2).Mean, 0.02);
  EXPECT_EQ(GetResultSlot(kContFirst).Count, 0);  // not switched: slot untouched
  EXPECT_EQ(GetResultSlot(kLenFirst + 4).Count, 0);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_CE1Res_ResValid));
  EXPECT_EQ(State(), 0);
}

// An edge of type 0 with both inner flanks and no split flank: only the absolute
// angles of the inner flanks and contour angle 0 can be switched on, and every
// length stays -1. A symmetric wedge with flanks at +30 and -30 degrees has the
// contour angle 180 - 30 + (-30) = 120 degrees.
TEST_F(ContourElementsTest, PlainEdgeMeasuresTheInnerFlanksAndTheirWedgeAngle) {
  SwitchAll(true);
  const double nan = std::nan("");
  Load({TElements{{nan, 30, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}}});

  CalcContourElements(0);

  EXPECT_EQ(Used(VRK_PID_CE1Res_usedAbsAng), 0x0A);
  EXPECT_EQ(Used(VRK_PID_CE1Res_usedContAng), 0x01);
  EXPECT_EQ(Used(VRK_PID_CE1Res_usedLen), 0);
  EXPECT_NEAR(Abs(1, 0), 30, 1e-12);
  EXPECT_NEAR(Abs(3, 0), -60, 1e-12);
  EXPECT_NEAR(Cont(0, 0), 120, 1e-12);
  for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(Len(k, 0), -1) << k;
  EXPECT_EQ(AngValid(0), 0x0A | 1 << 5);
  EXPECT_EQ(GetResultSlot(kContFirst).Count, 1);
}

// The reference angle is the inclination of the cut direction after the holder's
// tilts: a horizontal tilt turns a cut along Y, a vertical tilt a cut along X. The
// absolute angles are taken against it.
TEST_F(ContourElementsTest, HolderTiltTurnsTheReferenceAngle) {
  struct TRow {
    double horizontal, vertical;
    TdPoint2D direction;
    double reference;
  };
  const std::vector<TRow> rows = {{10, 0, {0, 1}, 10},  {0, 10, {1, 0}, 10}, {-7, 0, {0, 1}, -7},
                                  {10, 0, {1, 0}, 0},   {0, 10, {0, 1}, 0}};
  const double nan = std::nan("");
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.horizontal) + " " + std::to_string(row.vertical));
    RestoreEngineLoadState();
    SwitchAll(true);
    Set(VRK_PID_CE1_HolderTiltHor, row.horizontal);
    Set(VRK_PID_CE1_HolderTiltVer, row.vertical);
    Load({TElements{{nan, 30, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}}}, row.direction);
    CalcContourElements(0);
    EXPECT_NEAR(RefAng(0), row.reference, 1e-12);
    EXPECT_NEAR(Abs(1, 0), 30 - row.reference, 1e-12);
    EXPECT_NEAR(Abs(3, 0), -90 - (-30 - row.reference), 1e-12);
    EXPECT_NEAR(Cont(0, 0), 120, 1e-12);  // contour angles do not depend on the reference
  }
}

// A switched quantity on a line where one of its envelope lines is missing: no
// value, no criterion, its bit clear; the statistics take the other lines.
TEST_F(ContourElementsTest, MissingEnvelopeLineOnlyLacksItsValues) {
  SwitchAll(true);
  const double nan = std::nan("");
  Load({TElements{{nan, 30, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}},
        TElements{{nan, 32, nan, nan, nan}, {0, 0.1, 0, 0, 0}}});

  CalcContourElements(0);

  EXPECT_EQ(AngValid(1), 0x02);
  EXPECT_EQ(Abs(3, 1), 0);
  EXPECT_EQ(Cont(0, 1), 0);
  EXPECT_FALSE(Rated(1, kAbsFirst + 3) || Rated(1, kContFirst));
  EXPECT_TRUE(Rated(1, kAbsFirst + 1));
  EXPECT_EQ(GetResultSlot(kAbsFirst + 1).Count, 2);
  EXPECT_EQ(GetResultSlot(kAbsFirst + 3).Count, 1);
  EXPECT_EQ(GetResultSlot(kContFirst).Count, 1);
}

// The rating-exclude count of the contour elements leaves the outlying line out of
// each quantity on its own.
TEST_F(ContourElementsTest, RatingExcludeLeavesTheOutlyingLineOut) {
  SwitchAll(true);
  EngineState().RatingExclude[5] = 1;  // selection bit 32
  const double nan = std::nan("");
  Load({TElements{{nan, 30, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}},
        TElements{{nan, 30, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}},
        TElements{{nan, 40, nan, -30, nan}, {0, 0.1, 0, 0.1, 0}}});

  CalcContourElements(0);

  EXPECT_FALSE(Rated(2, kAbsFirst + 1));
  EXPECT_EQ(GetResultSlot(kAbsFirst + 1).Count, 2);
  EXPECT_NEAR(GetResultSlot(kAbsFirst + 1).Mean, 30, 1e-12);
  EXPECT_EQ(GetResultSlot(kAbsFirst + 3).Count, 3);  // equal values: nothing to exclude
}

TEST_F(ContourElementsTest, RunsThroughTheDispatcher) {
  AllElements();
  SwitchAll(true);
  Load({kChamferedSplitEdge});
  vrk_CE_RunFunction(55, 0);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 55);
  EXPECT_EQ(vrk_CE_GetFunctionState(FunctionGroup::ContourElements), 0);
  EXPECT_EQ(GetResultSlot(kAbsFirst).Count, 1);
}

TEST_F(ContourElementsTest, FailuresAndModes) {
  struct TRow {
    std::string name;
    void (*set)();
    int32_t mode;
    int32_t code;
    int32_t state;
  };
  const std::vector<TRow> rows = {
      {"virtual inner flank 0", [] { Set(VRK_PID_FTy_FlankTypeI_0, 1); }, 2, -41, -1},
      {"virtual inner flank 1", [] { Set(VRK_PID_FTy_FlankTypeI_1, 1); }, 0, -41, -1},
      {"fine centre not valid", [] { Set(VRK_PID_CutRes_FineCenterValid, false); }, 1, -27, 15},
      {"cut origins missing", [] { GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0).SetSize(0); }, 0, -123, 101},
      {"no cut line", [] { Set(VRK_PID_CLn_LineCount, 0); }, 0, -123, 101},
      {"checking mode", [] {}, 3, 0, -1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    RestoreEngineLoadState();
    SwitchAll(true);
    Load({kChamferedSplitEdge});
    row.set();
    EXPECT_EQ(ErrorCodeOf([&] { CalcContourElements(row.mode); }), row.code);
    EXPECT_EQ(State(), row.state);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_CE1Res_ResValid));
  }
}

}  // namespace
