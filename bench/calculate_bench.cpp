// Sarvel_Calculate on the 2000 x 1500 benchmark edge with 100 cut lines and every
// evaluation the form type allows, whole and stage by stage: the host-side
// pre-filter, steps 1, 10 and 20 and each evaluation, in memcpy units of the
// image's digits (memcpy_units.h). One core: the library starts no thread.

#include <benchmark/benchmark.h>

#include <vector>

#include "api/evaluation.h"
#include "api/sarvel_api.h"
#include "api/sarvels_main.h"
#include "base/error.h"
#include "edge_image.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "memcpy_units.h"

namespace {

struct TBenchEdge {
  TBenchEdge() {
    edge_image::Fill(image);
    digits.assign(image.Data, image.Data + image.Count);
  }
  TImBufValid image;
  std::vector<int16_t> digits;
};

const TBenchEdge& Edge() {
  static const TBenchEdge edge;
  return edge;
}

int32_t CalculateEdge() {
  const TImBufValid& image = Edge().image;
  return Sarvel_Calculate(Edge().digits.data(), nullptr, image.SizeX, image.SizeY, image.ScaleX, image.ScaleY,
                          image.ScaleZ);
}

void SelectEverything() {
  Sarvel_SetParameterInt(21, 100);
  Sarvel_SetParameterInt(31, 63);
}

void BM_SarvelCalculate(benchmark::State& state) {
  SelectEverything();
  if (CalculateEdge() != 0) state.SetLabel("calculation fails (steps not built)");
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
// reads; a step that fails (not built yet) ends the benchmark with a note.
void BM_Step(benchmark::State& state) {
  const auto step = static_cast<int32_t>(state.range(0));
  SelectEverything();
  CalculateEdge();
  try {
    vrk_CE_RunFunction(step, StepMode::Compute);
  } catch (const TErr& err) {
    state.SkipWithError(("step fails with " + std::to_string(err.Code)).c_str());
    return;
  }
  bench::InImageMemcpyUnits(state, [&] { vrk_CE_RunFunction(step, StepMode::Compute); });
}

}  // namespace

BENCHMARK(BM_SarvelCalculate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prefilter)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->ArgName("step")->Arg(1)->Arg(10)->Arg(20)->Arg(30)->Arg(40)->Arg(35)->Arg(45)->Arg(50)->Arg(55)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
