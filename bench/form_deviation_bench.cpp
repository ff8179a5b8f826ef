// Step 35 on 100 centred cut lines with the geometry of the benchmark edge (a
// rounding of 0.2 mm between flanks falling at 35 degrees, 3 mm high, a few digits
// of roughness), sampled as step 23 samples the 2000 x 1500 image at 0.002 mm:
// three samples per pixel row over 1.4 times the image's Y extent, 6300 samples a
// line. Against one memcpy of the image's digits, measured in the same run. Each
// iteration runs the step as a host does, its results invalidated first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/arrays.h"
#include "base/error.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "memcpy_units.h"
#include "tools/edge_image/edge_image.h"

namespace {

constexpr int32_t kLines = 100;
constexpr int32_t kSamples = 6300;
constexpr int32_t kZero = 3150;
constexpr double kStep = 0.002 / 3;
constexpr double kDigit = 0.001;
constexpr int32_t kEnvelopeElements = 5;

TEdgeShape BenchmarkRidge() {
  TEdgeShape shape;
  shape.Radius = 0.2;
  shape.FlankAngleLo = shape.FlankAngleHi = 35;
  return shape;
}

// Heights of the ridge rounded to digits, with up to 3 digits of deterministic
// roughness that differs from line to line.
void LoadCutLines() {
  const TEdgeShape shape = BenchmarkRidge();
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = kLines;
  GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = kSamples;
  GetParamAs<double>(VRK_PID_CutRes_CutXInc).Value = kStep;
  GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = kZero;
  // The whole centred model that an evaluation checks before it reads it.
  for (int32_t id : {VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask, VRK_LID_Cut_EnvLines,
                     VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
    SetLineSubArrayCount(id, kLines);
  }
  for (int32_t k = 0; k < kLines; ++k) {
    GetLineArray(VRK_LID_Cut_RawZValues, k).SetSize(kSamples);
    GetLineArray(VRK_LID_Cut_Mask, k).SetSize(kSamples);
    for (int32_t id : {VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
      GetLineArray(id, k).SetSize(kEnvelopeElements);
    }
  }
  for (int32_t id = VRK_LID_Cut_SegLoMinX; id <= VRK_LID_Cut_SegMinMaxValid; ++id) {
    GetLineArray(id, 0).SetSize(kEnvelopeElements);
  }
  uint32_t random = 12345;
  for (int32_t k = 0; k < kLines; ++k) {
    TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, k);
    line.SetSize(kSamples);
    line.CreateValid(1);
    line.SetScaleX(kStep);
    line.SetOffsetX(-kZero * kStep);
    for (int32_t j = 0; j < kSamples; ++j) {
      random = random * 1664525u + 1013904223u;
      const int32_t roughness = static_cast<int32_t>(random >> 29) - 3;  // -3 .. 4 digits
      const double z = 3.0 + EdgeProfileHeight(shape, (j - kZero) * kStep);
      line.Set(j, (RoundToInt(z / kDigit) + roughness) * kDigit);
    }
  }
  for (int32_t id : {VRK_LID_Cut_TiltToBaseProf, VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid,
                     VRK_LID_Cut_VRangeValid, VRK_LID_Cut_ZeroMove, VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn,
                     VRK_LID_Rate_UserRateOut}) {
    GetLineArray(id, 0).SetSize(kLines);
  }
  GetLineAs<TBoolAr>(VRK_LID_Cut_VRangeValid, 0).FillAll(true);
  GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).FillAll(kSamples - 1);
  GetParamAs<bool>(VRK_PID_CutRes_FineCenterValid).Value = true;
  GetParamAs<double>(VRK_PID_FDv_LAreaLoPos).Value = -1.0;
  GetParamAs<double>(VRK_PID_FDv_LAreaHiPos).Value = -0.3;
  GetParamAs<double>(VRK_PID_FDv_UAreaLoPos).Value = 0.3;
  GetParamAs<double>(VRK_PID_FDv_UAreaHiPos).Value = 1.0;
}

void Prepare(bool ellipse) {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
  LoadCutLines();
  GetParamAs<bool>(VRK_PID_FDv_useNomRad).Value = !ellipse;
  GetParamAs<double>(VRK_PID_FDv_NomRad).Value = 0.2;
  GetParamAs<bool>(VRK_PID_FDv_useNomEllipse).Value = ellipse;
  GetParamAs<double>(VRK_PID_FDv_NomSemiAxis_A).Value = 0.22;
  GetParamAs<double>(VRK_PID_FDv_NomSemiAxis_B).Value = 0.18;
}

// arg 0: the nominal circle; 1: the nominal ellipse.
void BM_FormDeviation(benchmark::State& state) {
  Prepare(state.range(0) == 1);
  try {
    vrk_CE_RunFunction(35, 0);
  } catch (const TErr& err) {
    state.SkipWithError(("step 35 fails with " + std::to_string(err.Code)).c_str());
    return;
  }
  bench::InImageMemcpyUnits(state, [] { vrk_CE_RunFunction(35, 0); });
}
BENCHMARK(BM_FormDeviation)->ArgName("ellipse")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
