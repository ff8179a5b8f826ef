// Sarvel_Calculate on the 2000 x 1500 benchmark edge with 100 cut lines and every
// evaluation the form type allows (with what each needs to run: flank areas and a
// nominal circle for the form deviation, every contour-element switch), whole and
// stage by stage: the host-side pre-filter, steps 1, 10 and 20 and each evaluation,
// in memcpy units of the image's digits (memcpy_units.h). One core: the library
// starts no thread.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/evaluation.h"
#include "api/sarvel_api.h"
#include "api/sarvels_main.h"
#include "base/error.h"
#include "edge_image.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "memcpy_units.h"

namespace {

// The benchmark edge, lowered into the pre-filter's default Z band of -2 to 2 mm:
// at its own height of 3 mm the host-side pre-filter invalidates everything above
// 2 mm, most of the edge, and the evaluations find no flanks. The chamfered variant
// has a flat land of 0.4 mm in place of the rounding.
TEdgeShape BenchShape(bool chamfered) {
  TEdgeShape shape = edge_image::Shape();
  shape.TopZ = 1.0;
  if (chamfered) {
    shape.Radius = 0;
    shape.Chamfer = 0.4;
  }
  return shape;
}

struct TBenchEdge {
  explicit TBenchEdge(bool chamfered) {
    edge_image::Fill(image, BenchShape(chamfered));
    digits.assign(image.Data, image.Data + image.Count);
  }
  TImBufValid image;
  std::vector<int16_t> digits;
};

const TBenchEdge& Edge(bool chamfered = false) {
  static const TBenchEdge rounded(false), chamfer(true);
  return chamfered ? chamfer : rounded;
}

int32_t CalculateEdge(bool chamfered = false) {
  const TImBufValid& image = Edge(chamfered).image;
  return Sarvel_Calculate(Edge(chamfered).digits.data(), nullptr, image.SizeX, image.SizeY, image.ScaleX,
                          image.ScaleY, image.ScaleZ);
}

void SelectEverything(bool chamfered = false) {
  Sarvel_SetParameterInt(500, chamfered ? 2 : 0);
  Sarvel_SetParameterInt(21, 100);
  Sarvel_SetParameterInt(31, 63);
  Sarvel_SetParameterInt(571, 0);  // nominal circle of the form deviation ...
  Sarvel_SetParameterFloat(572, 0.2);
  Sarvel_SetParameterFloat(575, -0.8);  // ... and its flank areas, mm from the apex
  Sarvel_SetParameterFloat(576, -0.3);
  Sarvel_SetParameterFloat(577, 0.3);
  Sarvel_SetParameterFloat(578, 0.8);
  for (int32_t id : {601, 602, 603, 604, 605, 611, 612, 613, 614, 615, 621, 622, 623}) {
    Sarvel_SetParameterBool(id, true);
  }
  Sarvel_SetParameterInt(609, 1);
}

void BM_SarvelCalculate(benchmark::State& state) {
  SelectEverything();
  if (CalculateEdge() != 0 || Sarvel_GetLastError() != 0) {
    state.SkipWithError(("the calculation fails, last error " + std::to_string(Sarvel_GetLastError())).c_str());
    return;
  }
  bench::InImageMemcpyUnits(state, [] { benchmark::DoNotOptimize(CalculateEdge()); });
}

void BM_Prefilter(benchmark::State& state) {
  TImBufValid image;
  bench::InImageMemcpyUnits(state, [&] {
    image.Assign(&Edge().image, false);
    PrefilterHeightImage(&image);
  });
}

// One engine step again and again after a whole calculation has prepared what it
// reads; a step that fails ends the benchmark with a note.
void BM_Step(benchmark::State& state) {
  const auto step = static_cast<int32_t>(state.range(0));
  const bool chamfered = step == 45;  // the chamfer is measured on the chamfered edge
  SelectEverything(chamfered);
  CalculateEdge(chamfered);
  try {
    vrk_CE_RunFunction(step, StepMode::Compute);
  } catch (const TErr& err) {
    state.SkipWithError(("step fails with " + std::to_string(err.Code)).c_str());
    return;
  }
  bench::InImageMemcpyUnits(state, [&] { vrk_CE_RunFunction(step, StepMode::Compute); });
}

// The radius (step 30) alone in each way of finding its fit length: the full
// iteration of one length for all cut lines (the default), the per-line searches
// inward and outward, and the fixed length (only the final robust fits).
enum class RadiusLength { FullIteration, InnerSearch, OuterSearch, Fixed };

void BM_Radius(benchmark::State& state) {
  const auto mode = static_cast<RadiusLength>(state.range(0));
  SelectEverything();
  CalculateEdge();
  GetParamAs<bool>(VRK_PID_Rad_isFullIteration).Value = mode == RadiusLength::FullIteration;
  GetParamAs<bool>(VRK_PID_Rad_isOuterSearch).Value = mode == RadiusLength::OuterSearch;
  GetParamAs<bool>(VRK_PID_Rad_isFixedLength).Value = mode == RadiusLength::Fixed;
  GetParamAs<double>(VRK_PID_Rad_FitLength).Value = 0.2;
  try {
    vrk_CE_RunFunction(30, StepMode::Compute);
  } catch (const TErr& err) {
    state.SkipWithError(("the radius fails with " + std::to_string(err.Code)).c_str());
    return;
  }
  bench::InImageMemcpyUnits(state, [] { vrk_CE_RunFunction(30, StepMode::Compute); });
}

}  // namespace

BENCHMARK(BM_SarvelCalculate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prefilter)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->ArgName("step")->Arg(1)->Arg(10)->Arg(20)->Arg(30)->Arg(40)->Arg(35)->Arg(45)->Arg(50)->Arg(55)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Radius)->ArgName("mode")->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
