// Step 1 on a measurement-sized height image: the benchmark edge in work image 1,
// pre-processed into work images 4, 6 and 7 in every iteration, in memcpy units of
// the edge's digits (memcpy_units.h). The source stays unchanged, so every
// iteration does the same work.

#include <benchmark/benchmark.h>

#include "edge_image.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "memcpy_units.h"
#include "steps/geometry/prefilter.h"

namespace {

void LoadBenchmarkEdge() {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
  edge_image::Fill(GetImageBuffer(WorkImage::SourceHeight));
}

void MeasurePrefilter(benchmark::State& state) {
  const TImBufValid& source = GetImageBuffer(WorkImage::SourceHeight);
  bench::InMemcpyUnits(state, source.Data, source.Count, [] { CalcPrefilter(0); });
}

// The defaults: slope limit and opening, gap filling, no Z limit.
void BM_Prefilter(benchmark::State& state) {
  LoadBenchmarkEdge();
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = false;
  MeasurePrefilter(state);
}

// With the automatic Z limit as well (its histogram and threshold mask).
void BM_PrefilterWithZLimit(benchmark::State& state) {
  LoadBenchmarkEdge();
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = true;
  GetParamAs<bool>(VRK_PID_Pre_IsAutoZLimit).Value = true;
  MeasurePrefilter(state);
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = false;
}

}  // namespace

BENCHMARK(BM_Prefilter)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefilterWithZLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
