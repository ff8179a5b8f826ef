// The image filters on a measurement-sized height image, against one memcpy of its
// digits as the floor of any pass over the image. The mean and median filters run
// in place, iteration after iteration: their cost does not depend on the digits.
// Gap filling changes what the next iteration would find, so its image and mask are
// restored between iterations, outside the timing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "edge_image.h"
#include "imaging/gap_filling.h"
#include "imaging/mean_filter.h"
#include "imaging/median_filter.h"
#include "imaging/valid_image.h"

namespace {

constexpr int kSizeX = edge_image::kSizeX, kSizeY = edge_image::kSizeY;

// The shared benchmark edge; its digits and mask are kept to restore them.
struct EdgeImage {
  EdgeImage() {
    edge_image::Fill(img, kSizeX, kSizeY);
    digits.assign(img.Data, img.Data + img.Count);
    mask.assign(img.Valid.Data, img.Valid.Data + img.Valid.Count);
  }
  // Back to the generated digits and mask, outside the timing.
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    img.SetData(digits.data());
    std::copy(mask.begin(), mask.end(), img.Valid.Data);
    state.ResumeTiming();
  }

  TImBufValid img;
  std::vector<int16_t> digits;
  std::vector<uint8_t> mask;
};

EdgeImage& Edge() {
  static EdgeImage edge;
  return edge;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSizeX * kSizeY * 2);
}

void BM_MemcpyDigits(benchmark::State& state) {
  const EdgeImage& edge = Edge();
  std::vector<int16_t> copy(edge.digits.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), edge.img.Data, edge.digits.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_MedianFilter3x3(benchmark::State& state) {
  EdgeImage& edge = Edge();
  for (auto _ : state) {
    TRoi r = TRoi::Full();
    ImBufMedianFilter(&edge.img, &r);
  }
  SetBytes(state);
}

void BM_MeanFilter(benchmark::State& state) {
  EdgeImage& edge = Edge();
  const int width = static_cast<int>(state.range(0));
  const auto direction = static_cast<unsigned>(state.range(1));
  for (auto _ : state) {
    TRoi r = TRoi::Full();
    ImBufMeanFilter(&edge.img, nullptr, &r, nullptr, width, direction);
  }
  SetBytes(state);
}

void BM_FillGaps(benchmark::State& state) {
  EdgeImage& edge = Edge();
  for (auto _ : state) {
    TRoi r = TRoi::Full();
    ImBufFillGaps(&edge.img, nullptr, &r, &edge.img.Valid, 30, 12);
    edge.Restore(state);
  }
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_MemcpyDigits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MedianFilter3x3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeanFilter)
    ->ArgNames({"width", "dir"})
    ->Args({31, MeanFilterDirection::AlongX})
    ->Args({71, MeanFilterDirection::AlongY})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillGaps)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
