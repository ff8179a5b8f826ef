#pragma once
// Figures in memcpy units. The machine is shared and its speed changes from one
// moment to the next, so a kernel's time is read against one memcpy of the image's
// digits measured right before it, in the same iteration: the counter "memcpy" is
// the median over the iterations of the kernel's time over the copy's. Both are the
// thread's CPU time, so that time slices lost to other processes count for neither.
// The benchmark's own time is the kernel's (register with UseManualTime).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Per iteration: setup() untimed, then the copy (the shortest of five, so that
// the copy runs warm, as a copy in a loop of its own does) and body() timed. The
// counter "unit_us" tells the median copy.
template <class Setup, class Body>
void InMemcpyUnits(benchmark::State& state, const int16_t* digits, int64_t count, Setup setup, Body body) {
  std::vector<int16_t> copy(static_cast<size_t>(count));
  std::vector<double> ratios, units;
  for (auto _ : state) {
    setup();
    double unit = 1e30;
    for (int i = 0; i < 5; ++i) {
      const double start = ThreadSeconds();
      std::memcpy(copy.data(), digits, copy.size() * sizeof(int16_t));
      benchmark::ClobberMemory();
      unit = std::min(unit, ThreadSeconds() - start);
    }
    const double start = ThreadSeconds();
    body();
    benchmark::ClobberMemory();
    const double elapsed = ThreadSeconds() - start;
    state.SetIterationTime(elapsed);
    ratios.push_back(elapsed / unit);
    units.push_back(unit);
  }
  state.counters["memcpy"] = Median(ratios);
  state.counters["unit_us"] = 1e6 * Median(units);
}

template <class Body>
void InMemcpyUnits(benchmark::State& state, const int16_t* digits, int64_t count, Body body) {
  InMemcpyUnits(state, digits, count, [] {}, body);
}


// Registers a kernel's benchmark, timed as InMemcpyUnits does, in microseconds.
template <class Function>
benchmark::internal::Benchmark* Register(const std::string& name, Function function) {
  return benchmark::RegisterBenchmark(name.c_str(), function)->UseManualTime()->Unit(benchmark::kMicrosecond);
}


// The calculation's benchmarks (steps, chains, the whole calculation) read their
// time against the copy of the digits of one benchmark-sized image (2000 x 1500).
inline const std::vector<int16_t>& BenchmarkImageDigits() {
  static const std::vector<int16_t> digits(size_t{2000} * 1500, 1);
  return digits;
}

template <class Setup, class Body>
void InImageMemcpyUnits(benchmark::State& state, Setup setup, Body body) {
  const std::vector<int16_t>& digits = BenchmarkImageDigits();
  InMemcpyUnits(state, digits.data(), static_cast<int64_t>(digits.size()), setup, body);
}

template <class Body>
void InImageMemcpyUnits(benchmark::State& state, Body body) {
  InImageMemcpyUnits(state, [] {}, body);
}

}  // namespace bench
