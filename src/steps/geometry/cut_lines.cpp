#include "steps/geometry/cut_lines.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/debug_dump.h"
#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "base/spatial_geometry.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/debug_image_dump.h"
#include "imaging/profile_filters.h"
#include "imaging/threshold.h"
#include "steps/geometry/cut_line_filters.h"
#include "steps/geometry/cut_line_grid.h"
#include "steps/geometry/cut_line_model.h"
#include "steps/geometry/cut_line_sampling.h"
#include "steps/geometry/cut_line_shift.h"
#include "steps/geometry/step_protocol.h"

namespace {

using pmath::kPi;

// The ROI is widened by this share of the cut length on each side when the cuts
// follow the centre line's course (a slanted cut reaches further in X).
constexpr double kCourseWidening = 0.87;

// The cut positions of step 22: origin and unit direction of every cut.
struct TCutPositions {
  std::span<const TdPoint2D> Origins, Directions;
};

// The first `lines` cut positions; -123 when step 22 placed fewer, -104 for a
// negative count.
TCutPositions CutPositions(int32_t lines) {
  const TdPoint2DAr& origins = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0);
  const TdPoint2DAr& directions = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0);
  if (lines < 0) Fail(ErrorCode::UnusableValue);
  for (const TdPoint2DAr* positions : {&origins, &directions}) {
    if (positions->Count < lines || !element_block::Holds(positions->GetData(), 0, lines)) {
      Fail(ErrorCode::IndexOutside);
    }
  }
  return {{origins.GetData(), static_cast<size_t>(lines)}, {directions.GetData(), static_cast<size_t>(lines)}};
}

// The pixels between the leveled X borders over all rows, widened in X by the
// reach of a slanted cut when the cuts follow the course.
TRoi SamplingRegion(const TImBufValid& leveled, const TCutLineGrid& grid, bool followCourse) {
  const TdRect2D world = leveled.GetWorldRect();
  const TdRect2D area(ParamValue<double>(VRK_PID_LevRes_LeftBorderLev), world.Min.y,
                      ParamValue<double>(VRK_PID_LevRes_RightBorderLev), world.Max.y);
  TRoi r;
  leveled.CoordRectToPixelRect(area, &r);
  if (followCourse) {
    const int64_t widening = RoundToInt(grid.Length * kCourseWidening / leveled.ScaleX);
    r.Left = static_cast<int32_t>(std::max<int64_t>(r.Left - widening, 0));
    r.Right = static_cast<int32_t>(std::min<int64_t>(r.Right + widening, leveled.SizeX));
  }
  return r;
}

// Which heights the cut lines may use: the leveled mask inside the region, or, for
// an image without mask, the region's heights inside the Z window. The image's own
// mask is never changed, so that a second run sees what step 15 left.
void SamplingMask(TImBufValid& leveled, TRoi region, TValidField& mask) {
  if (leveled.Valid.HasData()) {
    leveled.Valid.CheckSize(&leveled);
    mask.Assign(&leveled.Valid);
    mask.ClearOutside(&region);
    return;
  }
  int16_t lo = 0, hi = 0;
  leveled.ZToDigit(ParamValue<double>(VRK_PID_Fix_Cut_ZRangeLow), -1, &lo);
  leveled.ZToDigit(ParamValue<double>(VRK_PID_Fix_Cut_ZRangeHigh), -1, &hi);
  ImBufThreshold(&leveled, &mask, &region, lo, false, &hi);
}

template <class T>
std::span<T> SizedLine(int32_t id, int32_t n, T value) {
  TTypedArray<T>& line = GetLineAs<TTypedArray<T>>(id, 0);
  line.SetSize(n);
  line.FillAll(value);
  return {line.GetData(), static_cast<size_t>(n)};
}

// Fresh sample lines for every cut line and the per-line values, as the model
// describes them before sampling. New sub-arrays start with every sample 0, and the
// sampling writes every sample of the heights, their validity and the classes, so
// they are not filled once more here.
void PrepareLines(int32_t lines, const TCutLineGrid& grid) {
  for (int32_t id : {VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask}) SetLineSubArrayCount(id, lines);
  for (int32_t i = 0; i < lines; ++i) {
    TdLBuffer& heights = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
    heights.SetSize(grid.Samples);
    heights.CreateValid(0);
    heights.SetScaleX(grid.Step);
    heights.SetOffsetX(-(grid.ZeroId * grid.Step));
    heights.SetScaleZ(1.0);
    heights.SetOffsetZ(0.0);
    GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i).SetSize(grid.Samples);
    GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i).SetSize(grid.Samples);
  }
  SizedLine<double>(VRK_LID_Cut_TiltToBaseProf, lines, 0.0);
  SizedLine<int32_t>(VRK_LID_Cut_FirstValid, lines, -1);
  SizedLine<int32_t>(VRK_LID_Cut_LastValid, lines, -1);
  SizedLine<bool>(VRK_LID_Cut_VRangeValid, lines, false);
  for (int32_t id : {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut}) {
    SizedLine<int64_t>(id, lines, 0);  // no cut line: the fill of an empty line fails with -123
  }
}

// The inclination of the cut direction in source-image coordinates, in degrees:
// one step along the cut in the leveled plane z = 0, seen from the source image.
double TiltToSource(TdPoint2D start, TdPoint2D step) {
  const TdPoint3D a = LevPointToSrc(TdPoint3D(start.x, start.y, 0));
  const TdPoint3D b = LevPointToSrc(TdPoint3D(start.x + step.x, start.y + step.y, 0));
  const double dx = b.x - a.x, dy = b.y - a.y;
  return pmath::Atan2(b.z - a.z, std::sqrt(dx * dx + dy * dy)) * 180 / kPi;
}

void DumpRawLine(int32_t i, std::span<const double> raw) {
  if (!DebugDumpEnabled()) return;
  WriteDebugLine("CutLine_Raw_Index_" + std::to_string(i), raw.data(), static_cast<int32_t>(raw.size()));
}

void SampleLines(const TCutLineSource& source, const TCutPositions& cuts, const TCutLineGrid& grid) {
  double* tilts = GetLineAs<TDoubleAr>(VRK_LID_Cut_TiltToBaseProf, 0).GetData();
  const size_t n = static_cast<size_t>(grid.Samples);
  std::vector<TCutLineRun> runs;
  runs.reserve(cuts.Origins.size());
  for (size_t i = 0; i < cuts.Origins.size(); ++i) {
    const int32_t line = static_cast<int32_t>(i);
    const TdPoint2D p = cuts.Origins[i], d = cuts.Directions[i];
    const TdPoint2D start(p.x - d.x * grid.StartOffset, p.y - d.y * grid.StartOffset);
    const TdPoint2D step(d.x * grid.Step, d.y * grid.Step);
    tilts[i] = TiltToSource(start, step);
    TdLBuffer& heights = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, line);
    runs.push_back({start, step, {heights.GetData(), n}, {heights.Valid, n},
                    {GetLineAs<TIntAr>(VRK_LID_Cut_Mask, line).GetData(), n}});
  }
  SampleCutLines(source, runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    std::span<double> raw(GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, static_cast<int32_t>(i)).GetData(), n);
    std::copy(runs[i].Heights.begin(), runs[i].Heights.end(), raw.begin());
    DumpRawLine(static_cast<int32_t>(i), raw);
  }
}

// Each valid sample becomes the mean over the neighbouring lines in Cut_RawZValues,
// then every line takes those values.
void AverageLines(int32_t lines, const TCutLineGrid& grid) {
  const int32_t halfWidth = AveragingHalfWidth(ParamValue<int32_t>(VRK_PID_Fix_Cut_CutLineAvFlt), lines);
  if (halfWidth <= 0) return;
  std::vector<TAveragedLine> averaged;
  averaged.reserve(static_cast<size_t>(lines));
  for (int32_t i = 0; i < lines; ++i) {
    const TdLBuffer& heights = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
    averaged.push_back({heights.GetData(), heights.Valid, GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i).GetData()});
  }
  AverageNeighbourLines(averaged, grid.Samples, halfWidth);
  for (int32_t i = 0; i < lines; ++i) {
    const double* mean = averaged[static_cast<size_t>(i)].Out;
    std::copy(mean, mean + grid.Samples, GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i).GetData());
  }
  CheckUserBreak();
}

void LowPassLines(int32_t lines, const TCutLineGrid& grid) {
  const double length = ParamValue<double>(VRK_PID_Fix_Cut_CutLineLoFlt);
  if (!(length > 0)) return;
  const int32_t filterSamples = TruncToInt(length / grid.Step);
  const TIntAr& first = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0);
  const TIntAr& last = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0);
  TFourierTables tables;
  for (int32_t i = 0; i < lines; ++i) {
    LowPassValidRange(GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i).GetData(), first.Get(i), last.Get(i), filterSamples,
                      tables);
  }
}

void ComputeCutLines() {
  ForgetCutLineShifts();
  TImBufValid& leveled = GetImageBuffer(WorkImage::LeveledHeight);
  const TImBufValid& classes = GetImageBuffer(WorkImage::ClassImage);
  const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  const TCutLineGrid grid = CutGridFor(leveled, ParamValue<int32_t>(VRK_PID_Fix_Cut_SubPixelRate));
  const TCutPositions cuts = CutPositions(lines);
  CheckCutLineSizes(grid, lines);
  SetParamValue<int32_t>(VRK_PID_CutRes_CutLen, grid.Samples);
  SetParamValue<double>(VRK_PID_CutRes_CutXInc, grid.Step);
  SetParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID, grid.ZeroId);

  const TRoi region = SamplingRegion(leveled, grid, ParamValue<bool>(VRK_PID_CLn_ContourCorr));
  TValidField mask;
  SamplingMask(leveled, region, mask);
  PrepareLines(lines, grid);
  SampleLines({&leveled, &mask, &classes, region}, cuts, grid);

  CalcCutValidRange();
  CheckUserBreak();
  AverageLines(lines, grid);
  LowPassLines(lines, grid);
}

void DumpLeveledImage() {
  const TImBufValid& img = GetImageBuffer(WorkImage::LeveledHeight);
  WriteDebugImage("CalcCutLines", img.Data, static_cast<int16_t>(img.SizeX), static_cast<int16_t>(img.SizeY),
                  static_cast<float>(img.ScaleX), static_cast<float>(img.ScaleY), static_cast<float>(img.ScaleZ));
}

}  // namespace

void CalcCutLines(int32_t mode) { RunGeometryStep(StepId::CutLines, mode, ComputeCutLines, DumpLeveledImage); }
