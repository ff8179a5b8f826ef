// Step 1 on a measurement-sized height image: the benchmark edge in work image 1,
// pre-processed into work images 4, 6 and 7 in every iteration. The source stays
// unchanged, so every iteration does the same work.

#include <benchmark/benchmark.h>

#include "edge_image.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "steps/geometry/prefilter.h"

namespace {

void LoadBenchmarkEdge() {
  if (!ModuleFlags().Initialised.load()) InitializeModule();
  edge_image::Fill(GetImageBuffer(WorkImage::SourceHeight));
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * edge_image::kSizeX * edge_image::kSizeY * 2);
}

// The defaults: slope limit and opening, gap filling, no Z limit.
void BM_Prefilter(benchmark::State& state) {
  LoadBenchmarkEdge();
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = false;
  for (auto _ : state) CalcPrefilter(0);
  SetBytes(state);
}

// With the automatic Z limit as well (its histogram and threshold mask).
void BM_PrefilterWithZLimit(benchmark::State& state) {
  LoadBenchmarkEdge();
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = true;
  GetParamAs<bool>(VRK_PID_Pre_IsAutoZLimit).Value = true;
  for (auto _ : state) CalcPrefilter(0);
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = false;
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_Prefilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefilterWithZLimit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
