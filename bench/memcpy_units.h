#pragma once
// Every figure of the calculation's benchmarks as "memcpy_units": its time per
// iteration over one memcpy of the benchmark image's digits, measured in the same
// run, so that figures from a loaded, shared machine can be compared.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "edge_image.h"

namespace memcpy_units {

using TClock = std::chrono::steady_clock;

// The best of many memcpy of the digits of a 2000 x 1500 image, in seconds.
inline double MemcpySeconds() {
  static const double seconds = [] {
    const std::vector<int16_t> digits(static_cast<size_t>(edge_image::kSizeX) * edge_image::kSizeY, 1);
    std::vector<int16_t> copy(digits.size());
    double best = 1e9;
    for (int run = 0; run < 50; ++run) {
      const auto start = TClock::now();
      std::memcpy(copy.data(), digits.data(), digits.size() * sizeof(int16_t));
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

// Runs prepare() untimed and body() timed once per iteration and reports the mean
// time of body against the memcpy.
template <class Prepare, class Body>
void Measure(benchmark::State& state, Prepare prepare, Body body) {
  MemcpySeconds();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const auto start = TClock::now();
    body();
    seconds += std::chrono::duration<double>(TClock::now() - start).count();
  }
  state.counters["memcpy_units"] = seconds / static_cast<double>(state.iterations()) / MemcpySeconds();
}

template <class Body>
void Measure(benchmark::State& state, Body body) {
  MemcpySeconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = TClock::now();
    body();
    seconds += std::chrono::duration<double>(TClock::now() - start).count();
  }
  state.counters["memcpy_units"] = seconds / static_cast<double>(state.iterations()) / MemcpySeconds();
}

// The memcpy itself, as the first figure of a program.
inline void BM_MemcpyDigits(benchmark::State& state) {
  static std::vector<int16_t> digits(static_cast<size_t>(edge_image::kSizeX) * edge_image::kSizeY, 1);
  static std::vector<int16_t> copy(digits.size());
  Measure(state, [] {
    std::memcpy(copy.data(), digits.data(), copy.size() * sizeof(int16_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}

}  // namespace memcpy_units
