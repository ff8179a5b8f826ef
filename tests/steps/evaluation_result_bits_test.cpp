// The result slots of the K-factor and the contour elements on one synthetic set of
// cut lines, pinned to their bit patterns: the native and the Windows build must
// give the same bits (the elementary functions go through the portable ones, the
// build contracts no multiply-add), so this test fails on whichever build differs.
// An intended change of either step changes the bits: take the new ones from the
// native build and check that the Windows build gives the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/arrays.h"
#include "base/statistics.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "steps/centred_cut_lines.h"
#include "steps/evaluation/contour_elements.h"
#include "steps/evaluation/kfactor.h"
#include "support/engine_state.h"

namespace {

uint64_t Bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

TCutProfile Ridge(double radius, double angleLo, double angleHi) {
  TCutProfile p;
  p.Shape.Radius = radius;
  p.Shape.FlankAngleLo = angleLo;
  p.Shape.FlankAngleHi = angleHi;
  p.HeightOffset = 0.4;
  p.Digit = 0.0001;  // heights as from a height image of 0.1 um digits
  return p;
}

struct TPinnedSlot {
  int32_t slot;
  int32_t count;
  uint64_t mean, min, max, stdDev;
};

class EvaluationResultBitsTest : public EngineTest {};

TEST_F(EvaluationResultBitsTest, KFactorAndContourElementSlotsHaveTheirBits) {
  LoadCenteredCutLines(TCutGrid{}, {Ridge(0.03, 38, 47), Ridge(0.05, 41, 44), Ridge(0.04, 45, 42)});
  TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
  TdPoint2DAr& slopes = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
  origins.SetSize(3);
  slopes.SetSize(3);
  for (int32_t j = 0; j < 3; ++j) {
    origins.Set(j, TdPoint2D(0.3 + 0.2 * j, 0.75));
    slopes.Set(j, TdPoint2D(0.6, 0.8));
  }
  GetParamAs<double>(VRK_PID_CE1_HolderTiltHor).Value = 3.7;
  GetParamAs<double>(VRK_PID_CE1_HolderTiltVer).Value = -2.1;
  for (int32_t id : {VRK_PID_CE1_calcAbsAng_1, VRK_PID_CE1_calcAbsAng_3, VRK_PID_CE1_calcContAng_0}) {
    GetParamAs<bool>(id).Value = true;
  }

  CalcKFactor(0);
  CalcContourElements(0);

  const std::vector<TPinnedSlot> pinned = {
      {11, 3, 0x3ff02e0f0da9319bull, 0x3fef3c26947c3051ull, 0x3ff0b540bc64f6c8ull, 0x3f9c8928226a1f53ull},
      {12, 3, 0x3f8dbb96ee05203dull, 0x3f85ce20eae5d813ull, 0x3f923afb36d758d7ull, 0x3f682bfb3ba79ef1ull},
      {13, 3, 0x3fa297b9f8a6f26cull, 0x3f9bbe1fde9cc443ull, 0x3fa714a886a717dfull, 0x3f7e1b4976d56fc6ull},
      {14, 3, 0x3fa272e392ca4721ull, 0x3f9a912a33b97e0full, 0x3fa6c69538db607cull, 0x3f7f5caad415bb26ull},
      {17, 3, 0x4043d16d61977fe9ull, 0x404226c2b6ecd53eull, 0x4045a6c2b6ecd53eull, 0x4006f0854d9eac68ull},
      {19, 3, 0xc045fc180c422a93ull, 0xc04726c2b6ecd53eull, 0xc044a6c2b6ecd53eull, 0x4000703d6dfa043dull},
      {21, 3, 0x4057955555555555ull, 0x4057400000000000ull, 0x4057c00000000000ull, 0x3fee2b7dddfefa66ull},
  };
  for (const TPinnedSlot& p : pinned) {
    SCOPED_TRACE(p.slot);
    const TStats& s = GetResultSlot(p.slot);
    EXPECT_EQ(s.Count, p.count);
    EXPECT_EQ(Bits(s.Mean), p.mean);
    EXPECT_EQ(Bits(s.Min), p.min);
    EXPECT_EQ(Bits(s.Max), p.max);
    EXPECT_EQ(Bits(s.StdDev), p.stdDev);
  }
}

}  // namespace
