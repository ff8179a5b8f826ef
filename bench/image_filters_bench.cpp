// The image filters on a measurement-sized height image, against one memcpy of its
// digits as the floor of any pass over the image. The mean and median filters run
// in place, iteration after iteration: their cost does not depend on the digits.
// Gap filling changes what the next iteration would find, so its image and mask are
// restored between iterations, outside the timing. Gap filling and the median are
// timed in memcpy units (memcpy_units.h), beside their previous forms ("before"):
// the reference model of the gap-filling tests, and the median's earlier data flow
// (a new output block per call, the digits copied into it, the output copied back).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edge_image.h"
#include "imaging/gap_filling.h"
#include "imaging/mean_filter.h"
#include "imaging/median_filter.h"
#include "imaging/valid_image.h"
#include "memcpy_units.h"
#include "ovel/ovel.h"
#include "tests/imaging/reference/gap_filling_model.h"

namespace {

constexpr int kSizeX = edge_image::kSizeX, kSizeY = edge_image::kSizeY;

// The shared benchmark edge; its digits and mask are kept to restore them.
struct EdgeImage {
  EdgeImage() {
    edge_image::Fill(img, kSizeX, kSizeY);
    digits.assign(img.Data, img.Data + img.Count);
    mask.assign(img.Valid.Data, img.Valid.Data + img.Valid.Count);
  }
  // Back to the generated digits and mask.
  void Restore() {
    img.SetData(digits.data());
    std::copy(mask.begin(), mask.end(), img.Valid.Data);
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

// The median as it was called before: a new output block, the digits copied into
// it by the filter, the output copied back into the image.
void PreviousMedianFilter(TImBuf* img) {
  std::unique_ptr<int16_t[]> out(new int16_t[static_cast<size_t>(img->Count)]);
  std::memcpy(out.get(), img->Data, static_cast<size_t>(img->Count) * sizeof(int16_t));
  const TOvelRegion region{0, 0, img->SizeX, img->SizeY};
  Ovel_MedianFilterLine(out.get(), img->Data, static_cast<uint16_t>(img->SizeX), static_cast<uint16_t>(img->SizeY),
                        region, 3, 3, 2);
  img->SetData(out.get());
}

void MedianFilter3x3(benchmark::State& state, bool before) {
  EdgeImage& edge = Edge();
  bench::InMemcpyUnits(state, edge.digits.data(), edge.img.Count, [&] {
    if (before) return PreviousMedianFilter(&edge.img);
    TRoi r = TRoi::Full();
    ImBufMedianFilter(&edge.img, &r);
  });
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

void FillGaps(benchmark::State& state, bool before) {
  EdgeImage& edge = Edge();
  bench::InMemcpyUnits(
      state, edge.digits.data(), edge.img.Count, [&] { edge.Restore(); },
      [&] {
        TRoi r = TRoi::Full();
        if (before) {
          reference::ImBufFillGaps(&edge.img, nullptr, &r, &edge.img.Valid, 30, 12);
        } else {
          ImBufFillGaps(&edge.img, nullptr, &r, &edge.img.Valid, 30, 12);
        }
      });
}

const bool kRegistered = [] {
  for (const bool before : {true, false}) {
    const std::string when = before ? "/before" : "/after";
    bench::Register("ImBufMedianFilter 3x3" + when, [before](benchmark::State& state) { MedianFilter3x3(state, before); });
    bench::Register("ImBufFillGaps 30/12" + when, [before](benchmark::State& state) { FillGaps(state, before); });
  }
  return true;
}();

}  // namespace

BENCHMARK(BM_MemcpyDigits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeanFilter)
    ->ArgNames({"width", "dir"})
    ->Args({31, MeanFilterDirection::AlongX})
    ->Args({71, MeanFilterDirection::AlongY})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
