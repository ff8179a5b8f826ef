// Throughput of the portable elementary functions against the C library's, over one
// row of a 2000-pixel image worth of arguments in the range each is typically used in.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/portable_math.h"

namespace {

constexpr int kCount = 2000;

std::vector<double> Arguments(double lo, double hi) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(lo, hi);
  std::vector<double> values(kCount);
  for (double& v : values) v = uniform(random);
  return values;
}

void Unary(benchmark::State& state, double (*f)(double), double lo, double hi) {
  const std::vector<double> args = Arguments(lo, hi);
  for (auto _ : state) {
    double sum = 0;
    for (double x : args) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Binary(benchmark::State& state, double (*f)(double, double), double lo, double hi) {
  const std::vector<double> a = Arguments(lo, hi), b = Arguments(0.5, hi);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCount; ++i) sum += f(a[i], b[(i * 7) % kCount]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The C library's functions, wrapped so that each is one plain function.
double StdSin(double x) { return std::sin(x); }
double StdCos(double x) { return std::cos(x); }
double StdTan(double x) { return std::tan(x); }
double StdAsin(double x) { return std::asin(x); }
double StdAcos(double x) { return std::acos(x); }
double StdAtan(double x) { return std::atan(x); }
double StdExp(double x) { return std::exp(x); }
double StdLog(double x) { return std::log(x); }
double StdLog10(double x) { return std::log10(x); }
double StdAtan2(double y, double x) { return std::atan2(y, x); }
double StdPow(double x, double y) { return std::pow(x, y); }
double StdHypot(double x, double y) { return std::hypot(x, y); }

// Each function next to the C library's, both called through a pointer.
#define PAIR_UNARY(name, lo, hi)                         \
  BENCHMARK_CAPTURE(Unary, name, pmath::name, lo, hi);   \
  BENCHMARK_CAPTURE(Unary, std_##name, Std##name, lo, hi)
#define PAIR_BINARY(name, lo, hi)                        \
  BENCHMARK_CAPTURE(Binary, name, pmath::name, lo, hi);  \
  BENCHMARK_CAPTURE(Binary, std_##name, Std##name, lo, hi)

PAIR_UNARY(Sin, -7.0, 7.0);
PAIR_UNARY(Cos, -7.0, 7.0);
PAIR_UNARY(Tan, -1.5, 1.5);
PAIR_UNARY(Asin, -1.0, 1.0);
PAIR_UNARY(Acos, -1.0, 1.0);
PAIR_UNARY(Atan, -10.0, 10.0);
PAIR_UNARY(Exp, -20.0, 20.0);
PAIR_UNARY(Log, 0.001, 1000.0);
PAIR_UNARY(Log10, 0.001, 1000.0);
PAIR_BINARY(Atan2, -100.0, 100.0);
PAIR_BINARY(Pow, 0.01, 10.0);
PAIR_BINARY(Hypot, -100.0, 100.0);

}  // namespace

BENCHMARK_MAIN();
