#include "steps/evaluation/chamfer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/rating_words.h"
#include "engine/step_rows.h"
#include "steps/evaluation/evaluation_frame.h"

namespace {

// The chamfer length is rating criterion 15 and fills result slot 15.
constexpr int32_t kLengthCriterion = 15;
constexpr double kMicrometre = 0.001;
constexpr double kSmallestScale = 1e-30;

// The height bands of the fits, as offsets from the reference height M, and the
// width of the zone around x = 0 that gives M; all in the cut lines' units.
struct TChamferBands {
  double ZeroWidth;
  double TopLow;     // the land: samples at or above M + TopLow
  double FlankLow;   // the flanks: samples from M + FlankLow ...
  double FlankHigh;  // ... to M + FlankHigh
};

TChamferBands ReadBands() {
  return {ParamValue<double>(VRK_PID_Fix_FL_ZeroWidth) * kMicrometre,
          ParamValue<double>(VRK_PID_Fix_FL_TopThres) * kMicrometre,
          ParamValue<double>(VRK_PID_Fix_FL_FlankThresLo) * kMicrometre,
          ParamValue<double>(VRK_PID_Fix_FL_FlankThresHi) * kMicrometre};
}

// A private copy of one cut line. Each fit selects its samples by height among the
// cut line's valid samples (all of them when the cut line has no validity bytes)
// and sees only those.
class TChamferProfile {
 public:
  explicit TChamferProfile(const TdLBuffer& cutLine) {
    work_.Assign(&cutLine);
    cutLine.GetValidAr(&usable_);
    work_.CreateValid(0);
  }

  int32_t Count() const { return work_.Count; }

  // The mean of the usable samples of `count` samples from `first` on, the zone
  // clipped to the line; false when none is usable.
  bool ZoneMean(int64_t first, int64_t count, double* mean) const {
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(first + std::max<int64_t>(count, 0), Count());
    const bool* usable = usable_.GetData();
    const double* z = work_.GetData();
    double sum = 0;
    int32_t used = 0;
    for (int64_t j = begin; j < end; ++j) {
      if (!usable[j]) continue;
      sum += z[j];
      ++used;
    }
    if (used == 0) return false;
    *mean = sum / used;
    return true;
  }

  // From now on the fits see the usable samples whose height `keep` accepts.
  template <class Keep>
  void Select(Keep keep) {
    const bool* usable = usable_.GetData();
    const double* z = work_.GetData();
    uint8_t* selected = work_.Valid;
    for (int32_t j = 0; j < Count(); ++j) selected[j] = usable[j] && keep(z[j]) ? 1 : 0;
  }

  // The regression line over the selected samples of [first, end). A range that
  // does not lie within the line, or a fit that fails (too few samples, no line),
  // gives the default line, which is not valid.
  TdLine2D Fit(int32_t first, int32_t end) {
    if (first < 0 || end > Count() || end - first < 2) return TdLine2D();
    // The samples left out add nothing to the fit's sums, so the fit over the span
    // from the first to the last selected sample is the same, and far shorter: the
    // land and each flank are a small part of the line.
    const uint8_t* selected = work_.Valid;
    while (first < end && selected[first] == 0) ++first;
    while (end > first && selected[end - 1] == 0) --end;
    if (end - first < 2) return TdLine2D();  // fewer than 2 samples: no fit
    try {
      return TdLine2D(&work_, first, end - first);
    } catch (const TErr&) {
      return TdLine2D();
    }
  }

 private:
  TdLBuffer work_;
  TBoolAr usable_;
};

// The three segments of one cut line: lower flank, top (the land) and upper flank.
struct TChamferLines {
  TdLine2D Low, Top, High;
};

// The land runs from the lower to the upper flank: a top line that runs backwards
// measures nothing.
void DropBackwardTop(TdLine2D& top) {
  if (top.Valid && top.DirX < 0) top.Valid = false;
}

// Moves the start of a line to p, a point on it, keeping its end point.
void StartAt(TdLine2D& line, const TdPoint2D& p) {
  const double endX = line.GetEndPoint().x;
  line.x = p.x;
  line.y = p.y;
  line.SetEndX(endX);
}

// Cuts the lines at their corners: the lower flank ends and the top starts where
// they meet, the top ends and the upper flank starts at the next corner.
void JoinAtCorners(TChamferLines& lines) {
  if (lines.Low.Valid && lines.Top.Valid) {
    const TdPoint2D corner = lines.Low.Intersect(lines.Top);
    lines.Low.SetEndX(corner.x);
    StartAt(lines.Top, corner);
  }
  if (lines.Top.Valid && lines.High.Valid) {
    const TdPoint2D corner = lines.Top.Intersect(lines.High);
    lines.Top.SetEndX(corner.x);
    StartAt(lines.High, corner);
  }
  DropBackwardTop(lines.Top);
}

void CheckScales(const TdLBuffer& cutLine) {
  if (!(std::fabs(cutLine.ScaleX) >= kSmallestScale) || !(std::fabs(cutLine.ScaleZ) >= kSmallestScale)) {
    Fail(ErrorCode::UnusableValue);
  }
}

// The lines of one cut line; none is valid when the zone around x = 0 (sample
// zeroIndex) holds no valid sample to give the reference height.
TChamferLines MeasureCutLine(const TdLBuffer& cutLine, int32_t zeroIndex, const TChamferBands& bands) {
  CheckScales(cutLine);
  TChamferLines lines;
  if (cutLine.Count == 0) return lines;
  TChamferProfile profile(cutLine);
  const int32_t width = TruncToInt(bands.ZeroWidth / cutLine.ScaleX);
  double reference = 0;
  if (!profile.ZoneMean(int64_t{zeroIndex} - width / 2, width, &reference)) return lines;

  const double topLow = reference + bands.TopLow;
  profile.Select([&](double z) { return !(z < topLow); });
  lines.Top = profile.Fit(0, profile.Count());
  DropBackwardTop(lines.Top);

  const double flankLow = reference + bands.FlankLow, flankHigh = reference + bands.FlankHigh;
  profile.Select([&](double z) { return !(z > flankHigh || z < flankLow); });
  lines.Low = profile.Fit(0, zeroIndex);
  lines.High = profile.Fit(zeroIndex, profile.Count());

  JoinAtCorners(lines);
  return lines;
}

// The lines of every cut line, their chamfer lengths and criterion 15 of the lines
// with a length, less the outlying lines the rating-exclude count leaves out.
void MeasureChamfer() {
  const int32_t lineCount = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  const int32_t zeroIndex = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  const TChamferBands bands = ReadBands();

  TdLine2DAr& lowLines = GetLineAs<TdLine2DAr>(VRK_LID_FL_LoLine, 0);
  TdLine2DAr& topLines = GetLineAs<TdLine2DAr>(VRK_LID_FL_TopLine, 0);
  TdLine2DAr& highLines = GetLineAs<TdLine2DAr>(VRK_LID_FL_HiLine, 0);
  TDoubleAr& lengths = GetLineAs<TDoubleAr>(VRK_LID_FL_Len, 0);
  for (TdLine2DAr* segments : {&lowLines, &topLines, &highLines}) segments->SetSize(lineCount);
  lengths.SetSize(lineCount);
  lengths.FillAll(-1);

  for (int32_t i = 0; i < lineCount; ++i) {
    const TChamferLines lines = MeasureCutLine(GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i), zeroIndex, bands);
    lowLines.Set(i, lines.Low);
    topLines.Set(i, lines.Top);
    highLines.Set(i, lines.High);
  }
  // Lengths only once every cut line has its lines: a failing line leaves none.
  TRatedSum rated;
  for (int32_t i = 0; i < lineCount; ++i) {
    if (!(lowLines.Get(i).Valid && topLines.Get(i).Valid && highLines.Get(i).Valid)) continue;
    const double length = topLines.Get(i).Len;
    lengths.Set(i, length);
    SetRatingCriterion(i, kLengthCriterion, true);
    rated.Sum += length;
    ++rated.Count;
  }
  ExcludeOutlyingLines(lengths, kLengthCriterion, rated, OutlierExclusionCount(StepId::Chamfer));
}

void CalcChamferStats() {
  FillRatedStatistics(GetLineAs<TDoubleAr>(VRK_LID_FL_Len, 0), kLengthCriterion, kLengthCriterion);
}

}  // namespace

void CalcChamfer(int32_t mode) {
  RunEvaluation(StepId::Chamfer, mode, MeasureChamfer, CalcChamferStats);
}
