/*
 * Supplies the radius evaluation with its settings, its sample data and its least-squares circle
 * fits. Settings must be filled first, because loading the cut lines and building the abscissae
 * both take their sizes from it, and the fits need both results. A length search then goes round a
 * loop: a length becomes a clipped window, the window gives a radius, and the radius gives the
 * next length. The different fits share one centring routine and differ only in the function they
 * hand to it. With bend correction, windows and participation also depend on the set's centres and
 * scales.
 */
#include "steps/evaluation/radius_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/engine_state.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "imaging/circle_fits.h"

// Used for convergence thresholds in samples: 0.005 / 0.02 = 0.25 would round to 0 and demand an
// exact repeat of the length. A negative result passes through unchanged.
int32_t RoundToIntAtLeastOne(double value) {
  const int32_t rounded = RoundToInt(value);
  return rounded == 0 ? 1 : rounded;
}

TFinalFitShape FinalFitShape(double formFactor, double dropRate) {
  const double e = formFactor - 0.4;
  const double a = std::fabs(e);
  if (e < 0) return TFinalFitShape{dropRate - 0.4 * a, 9.5 * a + 0.5, 1.5 - a};
  if (e > 0) return TFinalFitShape{dropRate, 1.5 - a, 9.5 * a + 0.5};
  return TFinalFitShape{dropRate, 1.5, 1.5};
}

TRadiusSettings ReadRadiusSettings() {
  TRadiusSettings s;
  s.LineCount = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  s.SampleCount = ParamValue<int32_t>(VRK_PID_CutRes_CutLen);
  s.ZeroId = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  s.Step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  s.MinFirstValid = ParamValue<int32_t>(VRK_PID_CutRes_MinFirstValid);
  s.MaxLastValid = ParamValue<int32_t>(VRK_PID_CutRes_MaxLastValid);
  s.Resolution = GetImageBuffer(WorkImage::LeveledHeight).ScaleX;

  const int32_t calcMode = ParamValue<int32_t>(VRK_PID_Fix_Rad_RadCalcMode);
  // Mode 0 leaves the choice to the parameter; a positive mode forces the outer search and a
  // negative one the inner search.
  s.OuterSearch = calcMode == 0 ? ParamValue<bool>(VRK_PID_Rad_isOuterSearch) : calcMode > 0;
  s.RefinementRatio = ParamValue<double>(VRK_PID_Fix_Rad_RadCalcFIRatio);
  s.BendCorrectionSingle = ParamValue<bool>(VRK_PID_Fix_Rad_BendCorrAtSingleRad);
  s.DropRate = ParamValue<double>(VRK_PID_Fix_Rad_DropRate);
  s.StartAutoFit = ParamValue<double>(VRK_PID_Fix_Rad_StartAutoFit);
  // A negative minimum or maximum leaves that side of the automatic search without a bound.
  s.MinAutoFit = ParamValue<double>(VRK_PID_Fix_Rad_MinAutoFit);
  s.MaxAutoFit = ParamValue<double>(VRK_PID_Fix_Rad_MaxAutoFit);
  s.Stretch2R = ParamValue<double>(VRK_PID_Fix_Rad_AutoFitStretch2R);
  s.FixedLength = ParamValue<bool>(VRK_PID_Rad_isFixedLength);
  s.FitLength = ParamValue<double>(VRK_PID_Rad_FitLength);
  s.SearchThreshold = ParamValue<double>(VRK_PID_Rad_SearchThres);
  s.FormFactor = ParamValue<double>(VRK_PID_Rad_FitFormFactor);
  s.FullIteration = ParamValue<bool>(VRK_PID_Rad_isFullIteration);

  const TFormTypeParams& formType = EngineState().FormTypeParams;
  s.EdgeType = formType.CEdgeType->Value;
  s.InnerFlankType0 = formType.FlankTypeI0->Value;
  s.InnerFlankType1 = formType.FlankTypeI1->Value;
  return s;
}

// With 100 samples, start -3 and count 10 become 0 and 7, and start 95 and count 10 become 95 and
// 5. A window wholly outside comes back as 0, 0, which the fits treat as failed.
TFitWindow ClipWindow(int64_t start, int64_t count, int32_t sampleCount) {
  if (start < 0) {
    count += start;
    start = 0;
  }
  count = std::min<int64_t>(count, int64_t{sampleCount} - start);
  if (count <= 0) return TFitWindow{0, 0};
  return TFitWindow{static_cast<int32_t>(start), static_cast<int32_t>(count)};
}

void TRadiusRun::LoadCutLines() {
  CutLines.clear();
  for (int32_t k = 0; k < Settings.LineCount; ++k) {
    const TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, k);
    // Windows are clipped to SampleCount alone, so each line must have exactly that many samples.
    if (line.Count != Settings.SampleCount) Fail(ErrorCode::IndexOutside);
    line.CheckValid();
    // Only pointers are kept, so the line buffers must stay in place as long as the fits run.
    CutLines.push_back(TCutLineSamples{line.GetData(), reinterpret_cast<const char*>(line.Valid)});
  }
}

void TRadiusRun::AllocateAbscissae() {
  const int32_t n = Settings.SampleCount;
  // Checked before the casts, which would turn a negative count into a huge size.
  if (n < 0) Fail(ErrorCode::OutOfMemory);
  X.resize(static_cast<size_t>(n));
  centeredX_.resize(static_cast<size_t>(n));
  centeredZ_.resize(static_cast<size_t>(n));
  // Four values per sample: the centred abscissa twice and its square twice.
  spreadX_.resize(4 * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) X[i] = (i - int64_t{Settings.ZeroId}) * Settings.Step;
}

// CenterValid is null until a set is given its lines, so it is read only with bend correction.
bool TRadiusRun::LineTakesPart(int32_t s, int32_t k) const { return !Bend || Sets[s].CenterValid->Get(k); }

TFitWindow TRadiusRun::SearchWindow(int32_t s, int32_t k, int32_t length) const {
  // Halving drops the odd sample: length 7 gives 3 below the apex and 6 in all. With bend
  // correction, a half of 10 and scales 1.5 and 0.5 give 15 below the centre and 5 from it upward.
  const int64_t half = length / 2;
  if (!Bend) return ClipWindow(int64_t{Settings.ZeroId} - half, half + half, Settings.SampleCount);
  const TRadiusSet& set = Sets[s];
  const int64_t below = TruncToInt(static_cast<double>(half) * set.XScaleLo);
  const int64_t above = TruncToInt(static_cast<double>(half) * set.XScaleHi);
  return ClipWindow(set.CenterId->Get(k) - below, below + above, Settings.SampleCount);
}

int32_t TRadiusRun::LengthFromRadius(int32_t s, double radius) const {
  const double step = Settings.Step;
  // A radius of 50 steps gives 102 samples. The sum is formed in 64 bits and saturated, so a very
  // large radius cannot wrap to a negative length.
  if (!Bend) return SaturateToInt32(int64_t{2} * RoundToInt(radius / step) + 2);
  const TRadiusSet& set = Sets[s];
  return SaturateToInt32(int64_t{RoundToInt(radius / set.XScaleLo / step)} + 1 +
                         RoundToInt(radius / set.XScaleHi / step) + 1);
}

// The algebraic circle fit is exact for points on a circle, but its normal equations
// lose about twice as many digits as the points lie farther from the origin than the
// arc is wide. The cut lines put x = 0 at the apex, but their heights keep the level
// of the leveled image (all of the absolute height when the leveling is skipped), so
// every fit runs on coordinates relative to the mean point of its window; the fit is
// invariant under this shift, and the centre is moved back afterwards.
template <class Fit>
TFittedCircle TRadiusRun::FitCentered(int32_t k, TFitWindow window, bool withValidity, Fit fit) const {
  // Radius starts at 0, so each early return already reports a failed fit.
  TFittedCircle circle;
  if (window.Count <= 0) return circle;
  const double* x = X.data() + window.Start;
  const double* z = CutLines[k].Heights + window.Start;
  const char* valid = withValidity ? CutLines[k].Valid + window.Start : nullptr;
  double sumX = 0, sumZ = 0;
  int32_t used = 0;
  for (int32_t i = 0; i < window.Count; ++i) {
    if (valid != nullptr && valid[i] == 0) continue;
    sumX += x[i];
    sumZ += z[i];
    ++used;
  }
  // Without a valid sample the mean would divide by zero.
  if (used == 0) return circle;
  const double meanX = sumX / used, meanZ = sumZ / used;
  // Invalid samples are shifted too, because the fit reads the validity bytes by the same index.
  // The scratch is shared by all fits of a run, so two must not run at once.
  for (int32_t i = 0; i < window.Count; ++i) {
    centeredX_[i] = x[i] - meanX;
    centeredZ_[i] = z[i] - meanZ;
  }
  double cx = 0, cz = 0;
  circle.Radius = fit(centeredX_.data(), centeredZ_.data(), valid, window.Count, &cx, &cz);
  if (circle.Radius > 0) circle.Center = TdPoint2D(cx + meanX, cz + meanZ);
  return circle;
}

TFittedCircle TRadiusRun::FitCircle(int32_t k, TFitWindow window) const {
  return FitCentered(k, window, ValidityFits,
                    [](const double* x, const double* z, const char* valid, int n, double* cx, double* cz) {
                      // The deviation is required by the fit functions but dropped here.
                      double meanDeviation = 0;
                      if (valid != nullptr) return ProfileCircleFitValid(x, z, valid, n, cx, cz, &meanDeviation);
                      return ProfileCircleFit(x, z, n, cx, cz, &meanDeviation);
                    });
}

double TRadiusRun::SearchRadius(int32_t k, TFitWindow window) const {
  const auto fit = [](const double* x, const double* z, const char* valid, int n, double* cx, double* cz) {
    const TCircleSums sums = SumCirclePoints(x, z, valid, n);
    // With validity bytes this counts the valid samples, not the window's length.
    if (sums.Count < 3) return 0.0;  // as ProfileCircleFit and ProfileCircleFitValid fail
    return CircleFromSums(sums, cx, cz);
  };
  return FitCentered(k, window, ValidityFits, fit).Radius;
}

TFittedCircle TRadiusRun::FitCircleRobust(int32_t k, TFitWindow window, double fraction, double lowFactor,
                                          double highFactor) const {
  return FitCentered(k, window, ValidityFits,
                    [&](const double* x, const double* z, const char* valid, int n, double* cx, double* cz) {
                      return ProfileCircleFitRobust(x, z, valid, n, cx, cz, fraction, lowFactor, highFactor);
                    });
}
