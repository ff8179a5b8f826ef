// The K-factor (step 40) and the contour elements (step 55) on 100 cut lines of the
// benchmark edge, against one memcpy of the image's digits measured in the same run.
// The cut lines are sampled from the image as the cut-line step would sample them
// from the pre-processed image (three samples per pixel row over 1.4 times the
// image's Y extent, centred on the ridge; the image's invalid pixels filled from
// their column as the gap filling would fill them, the samples off the image
// invalid), their contour classes from the known geometry of the edge; the
// cut-contour step then fits their envelope lines. Each iteration runs the whole
// step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "edge_image.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "memcpy_units.h"
#include "steps/evaluation/contour_elements.h"
#include "steps/evaluation/kfactor.h"
#include "steps/geometry/cut_contour.h"

namespace {

constexpr int32_t kCutLines = 100;
constexpr int32_t kSubPixels = 3;
// The benchmark edge's rounding and flank angle, for the contour classes.
constexpr double kRadius = 0.2;
constexpr double kFlankAngle = 35;
using pmath::kPi;

struct TBenchEdge {
  TBenchEdge() {
    if (!ModuleFlags().Initialised.load()) InitializeModule();
    edge_image::Fill(image);
    const double extent = (image.SizeY - 1) * image.ScaleY * 0.7 * 2.0;
    const int32_t rows = RoundToInt(extent / image.ScaleY);
    samples = kSubPixels * (rows + 1);
    zeroId = kSubPixels * RoundToInt(rows * 0.5);
    step = image.ScaleY / kSubPixels;
    LoadCutLines();
    GetParamAs<bool>(VRK_PID_CutRes_CutLinesValid).Value = true;
    CalcCutContour(0);
    GetParamAs<bool>(VRK_PID_CutRes_FineCenterValid).Value = true;
  }

  void SizeLine(int32_t id) { GetLineArray(id, 0).SetSize(kCutLines); }

  // The digit of a pixel, an invalid one replaced by the nearest valid pixel of its
  // column.
  double FilledDigit(int32_t row, int32_t column) const {
    for (int32_t d = 0; d < image.SizeY; ++d) {
      for (int32_t r : {row - d, row + d}) {
        if (r < 0 || r >= image.SizeY) continue;
        const size_t p = static_cast<size_t>(r) * image.SizeX + column;
        if (image.Valid.Data[p] != 0) return image.Data[p];
      }
    }
    return 0;
  }

  // Cut line k along Y at image column `column`, sample j at y = (j - j0) dx from
  // the ridge row, interpolated between the two rows around it.
  void LoadCutLine(int32_t k, int32_t column) {
    const double ridgeRow = (image.SizeY - 1) / 2.0;
    const double tangentY = kRadius * std::sin(kFlankAngle * kPi / 180) + 0.02;
    TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, k);
    line.SetSize(samples);
    line.CreateValid(0);
    line.SetScaleX(step);
    line.SetOffsetX(-zeroId * step);
    TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, k);
    raw.SetSize(samples);
    TIntAr& classes = GetLineAs<TIntAr>(VRK_LID_Cut_Mask, k);
    classes.SetSize(samples);
    int32_t first = samples, last = 0;
    for (int32_t j = 0; j < samples; ++j) {
      const double y = (j - zeroId) * step;
      const double row = ridgeRow + y / image.ScaleY;
      const int32_t r0 = FloorToInt(row);
      double z = 0;
      bool valid = r0 >= 0 && r0 + 1 < image.SizeY;
      if (valid) {
        const double t = row - r0;
        z = ((1 - t) * FilledDigit(r0, column) + t * FilledDigit(r0 + 1, column)) * image.ScaleZ;
      }
      line.Set(j, z);
      line.Valid[j] = valid ? 1 : 0;
      raw.Set(j, z);
      classes.Set(j, !valid ? 0 : y < -tangentY ? 2 : y > tangentY ? 4 : 3);
      if (valid) {
        first = std::min(first, j);
        last = std::max(last, j);
      }
    }
    GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).Set(k, first);
    GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).Set(k, last);
    GetLineAs<TBoolAr>(VRK_LID_Cut_VRangeValid, 0).Set(k, first < last);
    GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0).Set(k, TdPoint2D(column * image.ScaleX, ridgeRow * image.ScaleY));
    GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0).Set(k, TdPoint2D(0, 1));
  }

  void LoadCutLines() {
    GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = kCutLines;
    GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = samples;
    GetParamAs<double>(VRK_PID_CutRes_CutXInc).Value = step;
    GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = zeroId;
    for (int32_t id : {VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask}) {
      SetLineSubArrayCount(id, kCutLines);
    }
    for (int32_t id : {VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid, VRK_LID_Cut_OrgPt, VRK_LID_Cut_OrgSlope,
                       VRK_LID_Cut_ZeroMove, VRK_LID_Cut_TiltToBaseProf, VRK_LID_Cut_VRangeValid, VRK_LID_Rate_Rate,
                       VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
      SizeLine(id);
    }
    for (int32_t k = 0; k < kCutLines; ++k) LoadCutLine(k, 10 + k * (image.SizeX - 20) / kCutLines);
  }

  TImBufValid image;
  int32_t samples = 0, zeroId = 0;
  double step = 0;
};

TBenchEdge& Edge() {
  static TBenchEdge edge;
  return edge;
}

// The defaults: the envelope lines as flank lines, A and B from the areas.
void BM_KFactor(benchmark::State& state) {
  Edge();
  bench::InImageMemcpyUnits(state, [] { CalcKFactor(0); });
}

// The K-factor's own low-pass (5 um) and flank fits over the contour classes.
void BM_KFactorLowPassAndFits(benchmark::State& state) {
  Edge();
  GetParamAs<double>(VRK_PID_Fix_KF_KFCutLineLoFlt).Value = 0.005;
  bench::InImageMemcpyUnits(state, [] { CalcKFactor(0); });
  GetParamAs<double>(VRK_PID_Fix_KF_KFCutLineLoFlt).Value = 0;
}

// Every quantity that an edge of type 0 allows: the absolute angles of the inner
// flanks and the contour angle between them.
void BM_ContourElements(benchmark::State& state) {
  Edge();
  for (int32_t id : {VRK_PID_CE1_calcAbsAng_1, VRK_PID_CE1_calcAbsAng_3, VRK_PID_CE1_calcContAng_0}) {
    GetParamAs<bool>(id).Value = true;
  }
  bench::InImageMemcpyUnits(state, [] { CalcContourElements(0); });
}

}  // namespace

BENCHMARK(BM_KFactor)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KFactorLowPassAndFits)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Microseconds long: a fixed count, or the copy of every iteration would dominate the run.
BENCHMARK(BM_ContourElements)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
