// Resampling a measurement-sized height image (and a camera image over it) into a
// slightly tilted frame, as the leveling does, in memcpy units (memcpy_units.h),
// beside the first implementation ("before", the reference model of the tests). The
// source stays unchanged: every iteration resamples the same input into a separate
// destination.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/rounding.h"
#include "base/spatial_geometry.h"
#include "imaging/resampling.h"
#include "imaging/valid_image.h"
#include "memcpy_units.h"
#include "tests/imaging/reference/resampling_model.h"

namespace {

constexpr int kSizeX = 2000, kSizeY = 1500;

// A plane tilted by 0.5 degrees along X and 0.3 degrees along Y, 2 um pixels and
// 0.1 um digits, with a little noise and 2 percent invalid pixels; the camera
// image holds grey values.
struct TiltedScene {
  TiltedScene() {
    heights.Alloc(kSizeX, kSizeY, 1);
    camera.Alloc(kSizeX, kSizeY, 0);
    for (TImBufValid* img : {&heights, &camera}) {
      img->ScaleX = img->ScaleY = 0.002;
      img->ScaleZ = 0.0001;
      img->UpdateOrigin();
    }
    mask.Alloc(kSizeX, kSizeY, 1);
    std::mt19937 random(2024);
    std::normal_distribution<double> noise(0, 2.0);
    std::uniform_real_distribution<double> unit(0, 1);
    const double slopeX = std::tan(0.5 * kDegree), slopeY = std::tan(0.3 * kDegree);
    for (int y = 0; y < kSizeY; ++y) {
      for (int x = 0; x < kSizeX; ++x) {
        const int i = y * kSizeX + x;
        const double z = 0.2 + slopeX * (x - kSizeX / 2) * 0.002 + slopeY * (y - kSizeY / 2) * 0.002;
        heights.Data[i] = RoundToShort(z / 0.0001 + noise(random));
        camera.Data[i] = static_cast<int16_t>(unit(random) * 4096);
        if (unit(random) < 0.02) mask.Data[i] = 0;
      }
    }
    leveling = TdCS3D(TdPoint3D(0, 0, 0.2), TdPoint3D(0.3, -0.5, 0));
  }

  static constexpr double kDegree = 0.017453292519943295;
  TImBufValid heights, camera;
  TValidField mask;
  TdCS3D leveling;
};

TiltedScene& Scene() {
  static TiltedScene scene;
  return scene;
}

void BM_MemcpyDigits(benchmark::State& state) {
  const TiltedScene& scene = Scene();
  std::vector<int16_t> copy(static_cast<size_t>(scene.heights.Count));
  for (auto _ : state) {
    std::memcpy(copy.data(), scene.heights.Data, copy.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyDigits)->Unit(benchmark::kMillisecond);

// Times resample(destination, region, output mask) over the whole image.
template <class Resample>
void MeasureResampling(benchmark::State& state, Resample resample) {
  const TiltedScene& scene = Scene();
  TImBufValid leveled;
  TValidField received;
  bench::InMemcpyUnits(state, scene.heights.Data, scene.heights.Count, [&] {
    TRoi r = TRoi::Full();
    resample(&leveled, &r, &received);
  });
}

void Transform(benchmark::State& state, bool before) {
  TiltedScene& scene = Scene();
  MeasureResampling(state, [&](TImBuf* dst, TRoi* r, TValidField* out) {
    if (before) {
      reference::ImBufTransform(&scene.heights, dst, r, &scene.mask, out, scene.leveling);
    } else {
      ImBufTransform(&scene.heights, dst, r, &scene.mask, out, scene.leveling);
    }
  });
}

void TransformByHeight(benchmark::State& state, bool before) {
  TiltedScene& scene = Scene();
  MeasureResampling(state, [&](TImBuf* dst, TRoi* r, TValidField* out) {
    if (before) {
      reference::ImBufTransformByHeight(&scene.camera, dst, r, nullptr, out, scene.leveling, &scene.heights,
                                        &scene.mask);
    } else {
      ImBufTransformByHeight(&scene.camera, dst, r, nullptr, out, scene.leveling, &scene.heights, &scene.mask);
    }
  });
}

const bool kRegistered = [] {
  for (const bool before : {true, false}) {
    const std::string when = before ? "/before" : "/after";
    bench::Register("ImBufTransform" + when, [before](benchmark::State& state) { Transform(state, before); });
    bench::Register("ImBufTransformByHeight" + when,
                    [before](benchmark::State& state) { TransformByHeight(state, before); });
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
