// Chain step 20 and its five steps on the benchmark edge with 100 cut lines, against
// one memcpy of the image's digits: the centre line, the cut positions, the cut
// lines, the cut contour and the fine centre, each run again and again on the
// results of the steps before it, and the whole chain. The fine centre's iterations
// after the first also put back the lines its previous run shifted, as a re-run does.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "edge_image.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "engine/work_images.h"
#include "memcpy_units.h"
#include "steps/geometry/center_line.h"
#include "steps/geometry/cut_contour.h"
#include "steps/geometry/cut_lines.h"
#include "steps/geometry/cut_positions.h"
#include "steps/geometry/fine_center.h"

namespace {

constexpr int32_t kCutLines = 100;

// The benchmark edge as the leveling leaves it: heights with mask in work image 3,
// classes in work image 5, the borders 5 % inside the image.
void LoadLeveledEdge() {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
  edge_image::Fill(GetImageBuffer(WorkImage::LeveledHeight));
  edge_image::FillClasses(GetImageBuffer(WorkImage::ClassImage));
  const TImBufValid& img = GetImageBuffer(WorkImage::LeveledHeight);
  const double halfWidth = (img.SizeX - 1) * img.ScaleX / 2;
  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = -0.9 * halfWidth;
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = 0.9 * halfWidth;
  GetParamAs<bool>(VRK_PID_LevRes_LevelingValid).Value = true;
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = kCutLines;
}

// One step, after the steps before it ran once.
void RunStepBenchmark(benchmark::State& state, int32_t stepsBefore, void (*step)(int32_t)) {
  LoadLeveledEdge();
  for (int32_t id = StepId::CenterLine; id < StepId::CenterLine + stepsBefore; ++id) RunStep(id, 0);
  bench::InImageMemcpyUnits(state, [&] { step(0); });
}

void BM_CenterLine(benchmark::State& state) { RunStepBenchmark(state, 0, CalcCenterLine); }
void BM_CutPositions(benchmark::State& state) { RunStepBenchmark(state, 1, CalcCutPos); }
void BM_CutLines(benchmark::State& state) { RunStepBenchmark(state, 2, CalcCutLines); }
void BM_CutContour(benchmark::State& state) { RunStepBenchmark(state, 3, CalcCutContour); }
void BM_FineCenter(benchmark::State& state) { RunStepBenchmark(state, 4, CalcFineCenter); }

void BM_CutLineChain(benchmark::State& state) {
  LoadLeveledEdge();
  bench::InImageMemcpyUnits(state, [] { RunStep(StepId::CutLineChain, 0); });
}

}  // namespace

BENCHMARK(BM_CenterLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Microseconds long: a fixed count, or the copy of every iteration would dominate the run.
BENCHMARK(BM_CutPositions)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutLines)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutContour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FineCenter)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutLineChain)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
