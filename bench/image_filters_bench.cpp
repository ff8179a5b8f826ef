// The image filters on a measurement-sized height image, against one memcpy of its
// digits as the floor of any pass over the image. The mean and median filters run
// in place, iteration after iteration: their cost does not depend on the digits.
// Gap filling changes what the next iteration would find, so its image and mask are
// restored between iterations, outside the timing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/gap_filling.h"
#include "imaging/mean_filter.h"
#include "imaging/median_filter.h"
#include "imaging/valid_image.h"

namespace {

constexpr int kSizeX = 2000, kSizeY = 1500;
constexpr int16_t kInvalid = -32768;

// A cutting edge seen from above: two flanks falling at 35 degrees from a ridge
// along Y that is rounded with a radius of 400 pixels, slightly tilted along Y,
// with a little noise (heights in digits of one pixel pitch / 8). A few percent of
// the pixels are invalid, scattered or in small holes, as on steep flanks.
struct EdgeImage {
  EdgeImage() {
    img.Alloc(kSizeX, kSizeY, 1);
    img.Valid.Alloc(kSizeX, kSizeY, 1);
    std::mt19937 random(2024);
    std::normal_distribution<double> noise(0, 2.0);
    std::uniform_real_distribution<double> unit(0, 1);
    const double slope = std::tan(35 * 3.14159265358979 / 180), radius = 400;
    const double tangent = radius * slope / std::sqrt(1 + slope * slope);  // where the flank meets the circle
    for (int y = 0; y < kSizeY; ++y) {
      for (int x = 0; x < kSizeX; ++x) {
        const double d = std::fabs(x - kSizeX / 2.0);
        const double drop = d < tangent ? radius - std::sqrt(radius * radius - d * d)
                                        : (radius - std::sqrt(radius * radius - tangent * tangent)) +
                                              (d - tangent) * slope;
        const double height = 8 * (2500 - drop + 0.05 * y) + noise(random);
        const int i = y * kSizeX + x;
        img.Data[i] = static_cast<int16_t>(std::clamp(std::lround(height), -32767L, 32767L));
        const bool invalid = unit(random) < (d > 600 ? 0.04 : 0.01);
        if (invalid) Invalidate(i);
      }
    }
    for (int hole = 0; hole < 200; ++hole) {  // holes of up to 12 x 8 pixels
      const int left = static_cast<int>(unit(random) * (kSizeX - 12)), top = static_cast<int>(unit(random) * (kSizeY - 8));
      for (int y = top; y < top + 8; ++y) {
        for (int x = left; x < left + 12; ++x) Invalidate(y * kSizeX + x);
      }
    }
    digits.assign(img.Data, img.Data + img.Count);
    mask.assign(img.Valid.Data, img.Valid.Data + img.Valid.Count);
  }
  void Invalidate(int i) {
    img.Data[i] = kInvalid;
    img.Valid.Data[i] = 0;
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
