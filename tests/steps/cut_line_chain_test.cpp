// Chain step 20 (centre line, cut positions, cut lines, cut contour, fine centre) on
// synthetic leveled edges, through the dispatcher as a host runs it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/arrays.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "steps/cut_line_model_state.h"
#include "steps/leveled_edge_shapes.h"
#include "support/engine_state.h"
#include "tools/edge_image/leveled_edge.h"

namespace {

constexpr int32_t kLines = 12;

// A chamfer of 40 um at height 0 (as the leveling leaves it).
TEdgeShape ChamferedEdge() {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.Radius = 0;
  shape.Chamfer = 0.04;
  shape.TopZ = 0;
  shape.RidgeY = 140;
  return shape;
}

void RunChain() {
  vrk_CE_RunFunction(StepId::CutLineChain, 0);
  EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), 0);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_CutRes_FineCenterValid));
}

class CutLineChainTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = kLines;
  }
};

struct TChainCase {
  const char* Name;
  TEdgeShape Shape;
  int32_t EdgeType;
};

TChainCase Case(const char* name, TEdgeShape shape, int32_t edgeType = 0) { return {name, shape, edgeType}; }

TEST_F(CutLineChainTest, CenteredCutLinesCrossTheEdgeWithTheApexOnTheZeroIndex) {
  TEdgeShape noisy = RoundedLeveledEdge();
  noisy.Noise = 3;
  noisy.TiltY = 1.5;
  noisy.TiltX = 0.5;
  const TChainCase cases[] = {Case("rounded", RoundedLeveledEdge()), Case("noise and tilts", noisy),
                              Case("chamfered", ChamferedEdge(), 2)};
  for (const TChainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    SetUp();
    EngineState().FormTypeParams.CEdgeType->Value = c.EdgeType;
    leveled_edge::Load(c.Shape);
    RunChain();

    const int32_t j0 = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
    const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
    const TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
    const TdPoint2DAr& directions = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
    ASSERT_EQ(GetLineArrayOfArrays(VRK_LID_Cut_Lines).Count, kLines);
    for (int32_t i = 0; i < kLines; ++i) {
      // The edge runs along X: every cut crosses it along Y from its origin on the
      // centre line, which lies on the ridge.
      EXPECT_NEAR(directions.Get(i).x, 0, 1e-9);
      EXPECT_NEAR(directions.Get(i).y, 1, 1e-9);
      const double apexY = leveled_edge::RidgeWorldY(c.Shape) + EdgeApexOffset(c.Shape);
      EXPECT_NEAR(origins.Get(i).y, apexY, c.Shape.ScaleY);
      // After the fine centre the apex sits on the zero index: sample j lies at
      // origin + (x(j) - zero move x step) x direction.
      const int32_t move = GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(i);
      const double apexSample = j0 + (apexY - origins.Get(i).y) / step + move;
      EXPECT_NEAR(apexSample, j0, 1.0) << "line " << i;
    }
  }
}

// Each step of the chain run again on its own gives exactly what the chain gave.
TEST_F(CutLineChainTest, RunningAStepAgainGivesWhatTheWholeChainGave) {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.Noise = 3;
  shape.RidgeY = 138.6;  // the apex between two rows: the fine centre moves most lines
  leveled_edge::Load(shape);
  GetParamAs<int32_t>(VRK_PID_Fix_Cut_CutLineAvFlt).Value = 2;
  RunChain();
  const TCutLineModelState chain = TCutLineModelState::Read();
  int32_t moved = 0;
  for (int32_t i = 0; i < kLines; ++i) moved += GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(i) != 0;
  ASSERT_GT(moved, 0);

  for (const std::vector<int32_t>& steps : std::vector<std::vector<int32_t>>{{25}, {24, 25}, {23, 24, 25}, {25, 25}}) {
    SCOPED_TRACE(testing::Message() << "from step " << steps.front() << ", " << steps.size() << " runs");
    for (int32_t step : steps) vrk_CE_RunFunction(step, 0);
    EXPECT_TRUE(TCutLineModelState::Read() == chain);
  }
}

// The cut lines run again after the borders widened see the leveled mask step 15
// left, not one an earlier run narrowed to its own region.
TEST_F(CutLineChainTest, CutLinesRunAgainWithWiderBordersMatchAFreshChain) {
  const TEdgeShape shape = RoundedLeveledEdge();
  leveled_edge::Load(shape, 60, 340);
  RunChain();
  const TCutLineModelState wide = TCutLineModelState::Read();

  RestoreEngineLoadState();
  SetUp();
  leveled_edge::Load(shape, 150, 250);
  RunChain();
  EXPECT_FALSE(TCutLineModelState::Read() == wide);
  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = leveled_edge::ColumnX(shape, 60);
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = leveled_edge::ColumnX(shape, 340);
  for (int32_t step : {22, 23, 24, 25}) vrk_CE_RunFunction(step, 0);
  EXPECT_TRUE(TCutLineModelState::Read() == wide);
}

// The cut lines of a noisy, tilted edge are the same bits on every build: the
// Windows build under Wine pins the same checksum.
TEST_F(CutLineChainTest, CutLinesAreTheSameOnEveryBuild) {
  TEdgeShape shape = RoundedLeveledEdge();
  shape.Noise = 4;
  shape.InvalidShare = 0.002;
  shape.TiltX = 0.7;
  shape.TiltY = 1.1;
  leveled_edge::Load(shape);
  GetParamAs<int32_t>(VRK_PID_Fix_CLn_PCLowPass).Value = 2;  // the Fourier smoothing of the centre line
  GetParamAs<int32_t>(VRK_PID_Fix_Cut_CutLineAvFlt).Value = 1;
  GetParamAs<double>(VRK_PID_Fix_Cut_CutLineLoFlt).Value = 0.01;
  RunChain();
  const uint64_t checksum = TCutLineModelState::Read().Checksum();
  EXPECT_EQ(checksum, 0x763b91c91a325cefull) << std::hex << "0x" << checksum;
}

}  // namespace
