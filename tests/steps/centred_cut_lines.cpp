/*
 * Writes computed cut lines straight into the engine's line and parameter tables. Each height
 * follows from a profile of two flanks that meet in one rounded ridge or in a chamfer with two
 * rounded corners. The arrays are sized first, because the filling sets elements by index; then
 * each line is filled from its own profile, and the segment statistics come last, since they read
 * back what the lines stored. The height and rounding functions are also open to callers, who can
 * derive expected values from the same profile.
 */
#include "steps/centred_cut_lines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"

namespace {

using pmath::kPi;
// The profiles here fill the slots 1 (low flank), 2 (land of a chamfer) and 3 (high flank); 0 and
// 4 get no envelope line.
constexpr int32_t kElements = 5;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Works on a copy, so the caller's shape keeps its angles. An angle of 0 turns that side into the
// flat land of a chamfer.
TEdgeShape Corner(const TEdgeShape& shape, double angleLo, double angleHi) {
  TEdgeShape corner = shape;
  corner.FlankAngleLo = angleLo;
  corner.FlankAngleHi = angleHi;
  return corner;
}

// The rounding of a ridge, relative to its sharp corner.
TRounding RidgeRounding(const TEdgeShape& shape) {
  // The centre is where the two flanks, each moved down by Radius / cos(angle), cross; Lo and Hi
  // are the tangent points. With 30 degrees on both sides and radius 0.1 the centre is at x = 0, z
  // = -0.1155, and the rounding runs from -0.05 to 0.05. The angles must not both be 0, as the sum
  // of the tangents is the divisor.
  const double a = Radians(shape.FlankAngleLo), b = Radians(shape.FlankAngleHi);
  const double tanLo = pmath::Tan(a), tanHi = pmath::Tan(b);
  const double offsetLo = -shape.Radius / pmath::Cos(a);
  const double offsetHi = -shape.Radius / pmath::Cos(b);
  TRounding r;
  r.CenterX = (offsetHi - offsetLo) / (tanLo + tanHi);
  r.CenterZ = r.CenterX * tanLo + offsetLo;
  r.Lo = r.CenterX - shape.Radius * pmath::Sin(a);
  r.Hi = r.CenterX + shape.Radius * pmath::Sin(b);
  return r;
}

// The contour element (0 .. 4) of a sample at x, -1 on a rounding of a chamfer.
int32_t ElementAt(const TCutProfile& profile, double x) {
  // The tangent points themselves count as flank or land. Without a chamfer the ridge's rounding
  // is element 2; with one, both roundings belong to no element.
  const TRounding r0 = RoundingOf(profile, 0);
  if (x <= r0.Lo) return 1;
  if (profile.Chamfer <= 0) return x >= r0.Hi ? 3 : 2;
  const TRounding r1 = RoundingOf(profile, 1);
  if (x < r0.Hi) return -1;
  if (x <= r1.Lo) return 2;
  return x >= r1.Hi ? 3 : -1;
}

// The line's y takes the height z, and the angle is in radians, negative for a line that falls
// towards larger x.
TdLine2D LineFrom(double x, double z, double angle, double length) {
  TdLine2D line;
  line.x = x;
  line.y = z;
  line.DirX = pmath::Cos(angle);
  line.DirY = pmath::Sin(angle);
  line.Len = length;
  line.Valid = true;
  return line;
}

// The corner-joined envelope lines of a profile whose elements span [low, high].
std::array<TdLine2D, kElements> EnvelopeLines(const TCutProfile& profile, const std::array<double, kElements>& low,
                                              const std::array<double, kElements>& high) {
  std::array<TdLine2D, kElements> lines{};
  const double a = Radians(profile.Shape.FlankAngleLo), b = Radians(profile.Shape.FlankAngleHi);
  const double corner0 = -profile.Chamfer / 2, corner1 = profile.Chamfer / 2;
  const double z0 = CutProfileHeight(profile, low[1]);
  // The horizontal distance to the corner divided by the cosine gives the length along the flank:
  // from x = -0.5 to a corner at -0.02 under 60 degrees, 0.48 / 0.5 = 0.96.
  lines[1] = LineFrom(low[1], z0, a, (corner0 - low[1]) / pmath::Cos(a));
  lines[3] = LineFrom(corner1, profile.HeightOffset, -b, (high[3] - corner1) / pmath::Cos(b));
  // Without a chamfer both corners fall on x = 0, the flank lines share that point, and there is
  // no land to describe.
  if (profile.Chamfer > 0) lines[2] = LineFrom(corner0, profile.HeightOffset, 0, profile.Chamfer);
  return lines;
}

template <class Array>
Array& Line(int32_t id, int32_t sub = 0) {
  return GetLineAs<Array>(id, sub);
}

void SizePlainLine(int32_t id, int32_t n) { GetLineArray(id, 0).SetSize(n); }

// The segment statistics of step 24 over all lines.
void SetSegmentRanges(int32_t lines) {
  for (int32_t e = 0; e < kElements; ++e) {
    double loMin = 0, loMax = 0, hiMin = 0, hiMax = 0, loSum = 0, hiSum = 0;
    int32_t count = 0;
    for (int32_t k = 0; k < lines; ++k) {
      // Lines without this element are left out of the ranges and of the mean's divisor.
      if (!Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, k).Get(e).Valid) continue;
      const double lo = Line<TDoubleAr>(VRK_LID_Cut_SegLow, k).Get(e);
      const double hi = Line<TDoubleAr>(VRK_LID_Cut_SegHigh, k).Get(e);
      // The first counted line sets the limits, so the initial zeros never enter them. Low limits
      // of -0.5 and -0.3 give minimum -0.5, maximum -0.3 and mean -0.4.
      loMin = count == 0 ? lo : std::min(loMin, lo);
      loMax = count == 0 ? lo : std::max(loMax, lo);
      hiMin = count == 0 ? hi : std::min(hiMin, hi);
      hiMax = count == 0 ? hi : std::max(hiMax, hi);
      loSum += lo;
      hiSum += hi;
      ++count;
    }
    // An element found in no line keeps its statistics and valid flag untouched, and the mean is
    // not divided by zero.
    if (count == 0) continue;
    Line<TDoubleAr>(VRK_LID_Cut_SegLoMinX).Set(e, loMin);
    Line<TDoubleAr>(VRK_LID_Cut_SegLoMaxX).Set(e, loMax);
    Line<TDoubleAr>(VRK_LID_Cut_SegLoMeanX).Set(e, loSum / count);
    Line<TDoubleAr>(VRK_LID_Cut_SegHiMinX).Set(e, hiMin);
    Line<TDoubleAr>(VRK_LID_Cut_SegHiMaxX).Set(e, hiMax);
    Line<TDoubleAr>(VRK_LID_Cut_SegHiMeanX).Set(e, hiSum / count);
    Line<TBoolAr>(VRK_LID_Cut_SegMinMaxValid).Set(e, true);
  }
}

// Fills cut line k, sized by SizeCenteredCutLineModel, with the profile: heights,
// raw heights, classes, envelope lines and segment limits.
void LoadCutLine(const TCutGrid& grid, const TCutProfile& profile, int32_t k) {
  TdLBuffer& heights = Line<TdLBuffer>(VRK_LID_Cut_Lines, k);
  TDoubleAr& raw = Line<TDoubleAr>(VRK_LID_Cut_RawZValues, k);
  TIntAr& mask = Line<TIntAr>(VRK_LID_Cut_Mask, k);
  std::array<double, kElements> low{}, high{};
  std::array<bool, kElements> seen{};
  for (int32_t j = 0; j < grid.Samples; ++j) {
    const double x = (j - grid.ZeroId) * grid.Step;
    const double z = CutProfileHeight(profile, x);
    heights.Set(j, profile.Digit > 0 ? RoundToStep(z, profile.Digit) : z);
    // Read back from the height buffer, so the raw value includes the rounding to Digit.
    raw.Set(j, heights.Get(j));
    const int32_t element = ElementAt(profile, x);
    // The classes are shifted by one: 0 on a chamfer's rounding, 2 on the low flank, 3 on the land
    // or ridge rounding, 4 on the high flank.
    mask.Set(j, element + 1);
    if (element < 0) continue;
    // x rises with j, so the first sample of an element is its low limit and the latest one its
    // high limit.
    if (!seen[element]) low[element] = x;
    high[element] = x;
    seen[element] = true;
  }
  const std::array<TdLine2D, kElements> envelope = EnvelopeLines(profile, low, high);
  TdLine2DAr& lines = Line<TdLine2DAr>(VRK_LID_Cut_EnvLines, k);
  TDoubleAr& segLow = Line<TDoubleAr>(VRK_LID_Cut_SegLow, k);
  TDoubleAr& segHigh = Line<TDoubleAr>(VRK_LID_Cut_SegHigh, k);
  for (int32_t e = 0; e < kElements; ++e) {
    // A ridge's rounding is classed in the mask but has no envelope line, so its segment limits
    // are not stored.
    if (!envelope[e].Valid) continue;
    lines.Set(e, envelope[e]);
    segLow.Set(e, low[e]);
    segHigh.Set(e, high[e]);
  }
}

}  // namespace

double CutProfileHeight(const TCutProfile& profile, double x) {
  const TEdgeShape& shape = profile.Shape;
  if (profile.Chamfer <= 0) return EdgeProfileHeight(shape, x) + profile.HeightOffset;
  // Each half is an edge with one flat side, its corner moved to -half or +half, and the two join
  // at x = 0. A rounding reaches Radius * tan(angle / 2) onto the land, 0.0268 for radius 0.1 and
  // 30 degrees, and this must not exceed half.
  const double half = profile.Chamfer / 2;
  const double z = x < 0 ? EdgeProfileHeight(Corner(shape, shape.FlankAngleLo, 0), x + half)
                         : EdgeProfileHeight(Corner(shape, 0, shape.FlankAngleHi), x - half);
  return z + profile.HeightOffset;
}

// Without a chamfer the corner argument is ignored. Otherwise 0 means the corner at -Chamfer / 2
// and any other value the one at +Chamfer / 2.
TRounding RoundingOf(const TCutProfile& profile, int corner) {
  const TEdgeShape& shape = profile.Shape;
  if (profile.Chamfer <= 0) {
    TRounding r = RidgeRounding(shape);
    r.CenterZ += profile.HeightOffset;
    return r;
  }
  const double half = profile.Chamfer / 2;
  TRounding r = corner == 0 ? RidgeRounding(Corner(shape, shape.FlankAngleLo, 0))
                            : RidgeRounding(Corner(shape, 0, shape.FlankAngleHi));
  const double shift = corner == 0 ? -half : half;
  r.Lo += shift;
  r.Hi += shift;
  r.CenterX += shift;
  r.CenterZ += profile.HeightOffset;
  return r;
}

// Sets up the tables for the given number of lines without computing a profile. The sub-array
// counts must be set before the loop that sizes each line's arrays.
void SizeCenteredCutLineModel(const TCutGrid& grid, int32_t lines, double resolution) {
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = lines;
  GetParamAs<int32_t>(VRK_PID_CutRes_CutLen).Value = grid.Samples;
  GetParamAs<double>(VRK_PID_CutRes_CutXInc).Value = grid.Step;
  GetParamAs<int32_t>(VRK_PID_CutRes_CutXZeroID).Value = grid.ZeroId;
  for (int32_t id : {VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask, VRK_LID_Cut_EnvLines,
                     VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
    SetLineSubArrayCount(id, lines);
  }
  for (int32_t k = 0; k < lines; ++k) {
    TdLBuffer& heights = Line<TdLBuffer>(VRK_LID_Cut_Lines, k);
    heights.SetSize(grid.Samples);
    heights.CreateValid(1);
    heights.SetScaleX(grid.Step);
    // Puts sample ZeroId at x = 0, in step with the x that LoadCutLine computes: ZeroId 100 and
    // step 0.002 give an offset of -0.2.
    heights.SetOffsetX(-grid.ZeroId * grid.Step);
    Line<TDoubleAr>(VRK_LID_Cut_RawZValues, k).SetSize(grid.Samples);
    Line<TIntAr>(VRK_LID_Cut_Mask, k).SetSize(grid.Samples);
    for (int32_t id : {VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
      GetLineArray(id, k).SetSize(kElements);
    }
  }
  // Walks the ids as numbers, so the segment statistics must stay consecutive in the registry,
  // from SegLoMinX to SegMinMaxValid.
  for (int32_t id = VRK_LID_Cut_SegLoMinX; id <= VRK_LID_Cut_SegMinMaxValid; ++id) SizePlainLine(id, kElements);

  for (int32_t id : {VRK_LID_Cut_TiltToBaseProf, VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid,
                     VRK_LID_Cut_VRangeValid, VRK_LID_Cut_ZeroMove, VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn,
                     VRK_LID_Rate_UserRateOut}) {
    SizePlainLine(id, lines);
  }
  if (lines > 0) {
    // The last valid index is inclusive: 200 samples give 199.
    Line<TIntAr>(VRK_LID_Cut_LastValid).FillAll(grid.Samples - 1);
    Line<TBoolAr>(VRK_LID_Cut_VRangeValid).FillAll(true);
  }
  GetParamAs<int32_t>(VRK_PID_CutRes_MinFirstValid).Value = 0;
  GetParamAs<int32_t>(VRK_PID_CutRes_MaxLastValid).Value = grid.Samples - 1;
  for (int32_t id : {VRK_PID_CutRes_CutLinesValid, VRK_PID_CutRes_CutContourValid, VRK_PID_CutRes_FineCenterValid}) {
    GetParamAs<bool>(id).Value = true;
  }

  // A 4 by 4 image of zero digits is enough to carry the resolution as its scale.
  TImBufValid& leveled = GetImageBuffer(WorkImage::LeveledHeight);
  leveled.Alloc(4, 4, 1);
  const std::vector<int16_t> digits(16, 0);
  leveled.SetData(digits.data());
  leveled.ScaleX = resolution;
  leveled.ScaleY = resolution;
}

// Cut line k takes profiles[k], so the vector's length sets the line count. An empty vector gives
// a model without lines, and no segment statistic is marked valid.
void LoadCenteredCutLines(const TCutGrid& grid, const std::vector<TCutProfile>& profiles, double resolution) {
  const int32_t lines = static_cast<int32_t>(profiles.size());
  SizeCenteredCutLineModel(grid, lines, resolution);
  for (int32_t k = 0; k < lines; ++k) LoadCutLine(grid, profiles[k], k);
  SetSegmentRanges(lines);
}
