// The leveling chain on a measurement-sized height image: steps 11 to 15 one by one
// and chain step 10 through the dispatcher, against one memcpy of the image's
// digits (memcpy_units.h). Step 1 runs once before; every step then finds the
// inputs it would find in the chain. Only step 15 changes an input it reads (it
// resamples the class image of step 14 in place), so that image is restored
// between its iterations, outside the timing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "edge_image.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "memcpy_units.h"
#include "steps/geometry/flank_mask.h"
#include "steps/geometry/histogram_analysis.h"
#include "steps/geometry/leveling.h"
#include "steps/geometry/x_slope_leveling.h"
#include "steps/geometry/y_slope_histogram.h"

namespace {

// The benchmark edge through steps 1 and 10 once, so that every step's inputs exist.
void PrepareChain() {
  static bool prepared = false;
  if (prepared) return;
  if (!ModuleFlags().Initialised.load()) InitializeModule();
  TImBufValid source;
  edge_image::Fill(source);
  vrk_CE_SetSrcImages(&source, nullptr);
  vrk_CE_RunFunction(1, 0);
  vrk_CE_RunFunction(10, 0);
  prepared = true;
}

template <void (*Step)(int32_t)>
void BM_Step(benchmark::State& state) {
  PrepareChain();
  bench::InImageMemcpyUnits(state, [] { Step(0); });
}

// The class image as step 14 leaves it, restored before every run of step 15.
void BM_Leveling(benchmark::State& state) {
  PrepareChain();
  CalcCreateMask(0);
  TImBufValid& classes = GetImageBuffer(WorkImage::ClassImage);
  const std::vector<int16_t> digits(classes.Data, classes.Data + classes.Count);
  const std::vector<uint8_t> mask(classes.Valid.Data, classes.Valid.Data + classes.Valid.Count);
  bench::InImageMemcpyUnits(
      state,
      [&] {
        classes.SetData(digits.data());
        std::copy(mask.begin(), mask.end(), classes.Valid.Data);
      },
      [] { CalcLeveling(0); });
}

void BM_LevelingChain(benchmark::State& state) {
  PrepareChain();
  bench::InImageMemcpyUnits(state, [] { vrk_CE_RunFunction(10, 0); });
}

}  // namespace

BENCHMARK(BM_Step<CalcDeterminXSlope>)->Name("BM_XSlopeLeveling_11")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<CalcDeterminHist>)->Name("BM_YSlopeHistogram_12")->UseManualTime()->Unit(benchmark::kMillisecond);
// Microseconds long: a fixed count, or the copy of every iteration would take minutes.
BENCHMARK(BM_Step<CalcAnalyseHist>)->Name("BM_HistogramAnalysis_13")->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<CalcCreateMask>)->Name("BM_FlankMask_14")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leveling)->Name("BM_Leveling_15")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelingChain)->Name("BM_LevelingChain_10")->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
