// The streaming image functions over a realistic height image, against one memcpy
// of the image's digits as the floor: each function reads the image once (and its
// mask), so its time is best read as a multiple of that copy (memcpy_units.h).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/profile_line.h"
#include "edge_image.h"
#include "imaging/image_statistics.h"
#include "imaging/set_value.h"
#include "imaging/slope_images.h"
#include "imaging/threshold.h"
#include "memcpy_units.h"

namespace {

const TImBufValid& EdgeImage() {
  static TImBufValid image;
  static const bool filled = [] {
    edge_image::Fill(image);
    return true;
  }();
  (void)filled;
  return image;
}

void SetDigitBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * EdgeImage().Count *
                          static_cast<int64_t>(sizeof(int16_t)));
}

void BM_MemcpyDigits(benchmark::State& state) {
  const TImBufValid& img = EdgeImage();
  std::vector<int16_t> copy(static_cast<size_t>(img.Count));
  for (auto _ : state) {
    std::memcpy(copy.data(), img.Data, copy.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
  }
  SetDigitBytes(state);
}
BENCHMARK(BM_MemcpyDigits)->Unit(benchmark::kMicrosecond);

// The slope magnitude into a separate image, with the image's mask as input and a
// fresh copy of it to receive the result mask.
void BM_ImBufSlope(benchmark::State& state) {
  TImBufValid src, dst;
  src.Assign(&EdgeImage(), false);
  TValidField mask;
  for (auto _ : state) {
    state.PauseTiming();
    mask.Assign(&src.Valid);
    state.ResumeTiming();
    TRoi r = TRoi::Full();
    ImBufSlope(&src, &dst, &r, &mask);
  }
  SetDigitBytes(state);
}
BENCHMARK(BM_ImBufSlope)->Unit(benchmark::kMicrosecond);

// The Y slope works in place: every iteration starts from the height digits. The
// edge's scales (1 um digits over 2 um pixels) give whole multiples of the digit
// differences.
void BM_ImBufSlopeY(benchmark::State& state) {
  TImBufValid img;
  TValidField mask;
  const TImBufValid& edge = EdgeImage();
  bench::InMemcpyUnits(
      state, edge.Data, edge.Count,
      [&] {
        img.Assign(&edge, false);
        mask.Assign(&img.Valid);
      },
      [&] {
        TRoi r = TRoi::Full();
        ImBufSlopeY(&img, &r, &mask);
      });
}
BENCHMARK(BM_ImBufSlopeY)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ImBufHistogram(benchmark::State& state) {
  TImBufValid img;
  img.Assign(&EdgeImage(), false);
  TdLBuffer out;
  for (auto _ : state) {
    TRoi r = TRoi::Full();
    ImBufHistogram(&img, &r, &img.Valid, 1000, &out);
    benchmark::DoNotOptimize(out.GetData());
  }
  SetDigitBytes(state);
}
BENCHMARK(BM_ImBufHistogram)->Unit(benchmark::kMicrosecond);

void BM_ImBufThreshold(benchmark::State& state) {
  TImBufValid img;
  img.Assign(&EdgeImage(), false);
  TValidField out;
  const int16_t hi = 2500;
  bench::InMemcpyUnits(state, img.Data, img.Count, [&] {
    TRoi r = TRoi::Full();
    ImBufThreshold(&img, &out, &r, 1500, false, &hi);
  });
}
BENCHMARK(BM_ImBufThreshold)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Overwrites the invalid pixels, as the pre-filter does; the same result every time.
void BM_ImBufSetValue(benchmark::State& state) {
  TImBufValid img;
  img.Assign(&EdgeImage(), false);
  for (auto _ : state) {
    TRoi r = TRoi::Full();
    ImBufSetValue(&img, nullptr, &r, &img.Valid, -32000, true);
    benchmark::DoNotOptimize(img.Data);
  }
  SetDigitBytes(state);
}
BENCHMARK(BM_ImBufSetValue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
