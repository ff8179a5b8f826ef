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
#include "engine/step_dispatcher.h"
#include "support/engine_state.h"
#include "tools/edge_image/leveled_edge.h"

namespace {

class CutLineChainTest : public EngineTest {};

TEST_F(CutLineChainTest, Probe) {
  TEdgeShape shape;
  shape.SizeX = 400;
  shape.SizeY = 300;
  shape.ScaleX = shape.ScaleY = 0.002;
  shape.ScaleZ = 0.00001;
  shape.Radius = 0.03;
  shape.TopZ = 0.1;
  shape.RidgeY = 140.2;
  leveled_edge::Load(shape);
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 10;
  RunStep(21, 0);
  RunStep(22, 0);
  TdPoint2DAr& org = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
  for (int i = 0; i < 10; ++i) { TdPoint2D p = org.Get(i); p.y += 0.0101 * (i - 5) / 5; org.Set(i, p); }
  RunStep(23, 0);
  RunStep(24, 0);
  RunStep(25, 0);
  std::printf("N=%d j0=%d inc=%g state=%d\n", ParamValue<int32_t>(VRK_PID_CutRes_CutLen),
              ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID), ParamValue<double>(VRK_PID_CutRes_CutXInc),
              GetFunctionState(1));
  for (int i = 0; i < 10; ++i) {
    const TdLBuffer& l = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
    int best = 0; for (int j = 1; j < l.Count; ++j) if (l.Get(j) > l.Get(best)) best = j;
    std::printf("apex %d env1 %d env3 %d ", best, GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i).Get(1).Valid, GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i).Get(3).Valid);
    std::printf("line %d zm=%d first=%d last=%d\n", i, GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(i),
                GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).Get(i), GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).Get(i));
  }
}

}  // namespace
