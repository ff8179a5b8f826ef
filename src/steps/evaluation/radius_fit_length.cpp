#include "steps/evaluation/radius_fit_length.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"

namespace {

constexpr int32_t kShortestSearch = 5;  // samples: where the inner search starts
constexpr double kGrowth = 1.5;         // largest growth of a length from one pass to the next
constexpr double kCoarseThreshold = 0.005;  // length units: convergence of the first full pass
// The per-line search's robust fits.
constexpr double kSearchFraction = 0.85;
constexpr double kSearchFactor = 1.5;

// Bounds and convergence threshold of the automatic searches, in samples.
struct TSearchLimits {
  int32_t Threshold = 0;
  int32_t MinLength = std::numeric_limits<int32_t>::min();
  int32_t MaxLength = std::numeric_limits<int32_t>::max();
};

TSearchLimits SearchLimits(const TRadiusSettings& s) {
  TSearchLimits limits;
  limits.Threshold = RoundToIntAtLeastOne(s.SearchThreshold / s.Step);
  if (s.MinAutoFit >= 0) limits.MinLength = TruncToInt(s.MinAutoFit / s.Step);
  if (s.MaxAutoFit >= 0) limits.MaxLength = TruncToInt(s.MaxAutoFit / s.Step);
  return limits;
}

bool Converged(int32_t length, int32_t next, int32_t threshold) {
  return std::llabs(int64_t{length} - next) <= threshold;
}

// A search gives up when its passes are used up. (A start length below 5 samples
// gives no count to use up; such searches end on their length tests instead.)
bool PassesUsedUp(int64_t& passesLeft) {
  if (passesLeft == 0) return true;
  --passesLeft;
  return false;
}

// The start length the automatic searches begin from, from a base length. With bend
// correction the window of a corner may not reach the neighbouring corner.
void SetSearchStartLength(TRadiusRun& run, int32_t s) {
  const TRadiusSettings& st = run.Settings;
  TRadiusSet& set = run.Sets[s];
  int64_t base = run.ValidityFits ? int64_t{st.MaxLastValid} - st.MinFirstValid : set.StartLength / 2;
  if (!run.Bend) {
    const int64_t room = std::min<int64_t>({base, st.ZeroId, int64_t{st.SampleCount} - st.ZeroId - 1});
    set.StartLength = SaturateToInt32(2 * room);
    return;
  }
  const TRadiusSet* previous = s > 0 ? &run.Sets[s - 1] : nullptr;
  const TRadiusSet* next = s + 1 < run.UsedSets ? &run.Sets[s + 1] : nullptr;
  for (int32_t k = 0; k < st.LineCount; ++k) {
    if (!set.CenterValid->Get(k)) continue;
    if (previous != nullptr && !previous->CenterValid->Get(k)) continue;
    if (next != nullptr && !next->CenterValid->Get(k)) continue;
    const int64_t center = set.CenterId->Get(k);
    const int64_t before = previous != nullptr ? previous->CenterId->Get(k) : 0;
    const int64_t after = next != nullptr ? next->CenterId->Get(k) : st.SampleCount;
    base = std::min({base, center - before, after - center});
  }
  const double g = static_cast<double>(base);
  set.StartLength = TruncToInt(g / set.XScaleLo + g / set.XScaleHi);
}

// The mean radius of the plain circles fitted in the windows of a length on every
// taking part cut line; -77 when no fit gives a radius.
double MeanSearchRadius(const TRadiusRun& run, int32_t s, int32_t length) {
  std::vector<double> radii;
  run.SearchRadii(s, length, radii);
  double sum = 0;
  int32_t count = 0;
  for (double radius : radii) {
    if (radius <= 0) continue;
    sum += radius;
    ++count;
  }
  if (count == 0) Fail(ErrorCode::AnalysisImpossible);
  return sum / count;
}

// The first pass of the full iteration: from the start length down to where the window spans the mean circle.
int32_t FullIterationFirstPass(const TRadiusRun& run, int32_t s, const TSearchLimits& limits) {
  const TRadiusSet& set = run.Sets[s];
  const int32_t threshold = RoundToIntAtLeastOne(kCoarseThreshold / run.Settings.Step);
  int32_t length = set.StartLength;
  int64_t passesLeft = int64_t{set.StartLength} - kShortestSearch;
  for (int32_t pass = 0;; ++pass) {
    double radius = MeanSearchRadius(run, s, length);
    if (run.Bend) radius *= 2 - set.FlankSum;
    const int32_t next = run.LengthFromRadius(s, radius);
    if (next < limits.MinLength) return limits.MinLength;
    if (Converged(length, next, threshold)) return length;
    length = next;
    if (next >= set.StartLength) {
      if (!run.Bend) Fail(ErrorCode::AnalysisImpossible);
      length = set.StartLength / (pass + 2);
      if (length < limits.MinLength) Fail(ErrorCode::AnalysisImpossible);
    }
    if (PassesUsedUp(passesLeft)) Fail(ErrorCode::AnalysisImpossible);
  }
}

// The refinement of the full iteration: upward from a share of the first result, growing by at most half a length
// per pass; it can only shorten the first result.
int32_t FullIterationRefinement(const TRadiusRun& run, int32_t s, const TSearchLimits& limits, int32_t first) {
  const TRadiusSet& set = run.Sets[s];
  int32_t length = std::max(kShortestSearch, TruncToInt(first * run.Settings.RefinementRatio));
  int64_t passesLeft = int64_t{set.StartLength} - kShortestSearch;
  for (;;) {
    const int32_t next = run.LengthFromRadius(s, MeanSearchRadius(run, s, length));
    if (next > limits.MaxLength) return limits.MaxLength;
    if (Converged(length, next, limits.Threshold)) return length;
    length = next / kGrowth > length ? TruncToInt(length * kGrowth) : next;
    if (length >= set.StartLength || PassesUsedUp(passesLeft)) return first;
  }
}

// The full iteration: one length for all cut lines.
double FullIterationLength(const TRadiusRun& run, int32_t s, const TSearchLimits& limits) {
  const int32_t found = FullIterationFirstPass(run, s, limits);
  if (found < 1) Fail(ErrorCode::AnalysisImpossible);
  const int32_t first = std::max(found, limits.MinLength);
  if (run.ValidityFits) return (first - 1.0) * run.Settings.Step;
  const int32_t refined = FullIterationRefinement(run, s, limits, first);
  if (refined < 1) Fail(ErrorCode::AnalysisImpossible);
  const int32_t length = std::min({refined, limits.MaxLength, first});
  return (length - 1.0) * run.Settings.Step;
}

// The search of one cut line: its converged length, 0 when its search fails.
int32_t LineSearchLength(const TRadiusRun& run, int32_t s, int32_t k, const TSearchLimits& limits) {
  const TRadiusSet& set = run.Sets[s];
  const bool outer = run.Settings.OuterSearch;
  int32_t length = outer ? set.StartLength : kShortestSearch;
  int64_t passesLeft = int64_t{set.StartLength} - kShortestSearch;
  for (;;) {
    const double radius =
        run.FitCircleRobust(k, run.SearchWindow(s, k, length), kSearchFraction, kSearchFactor, kSearchFactor).Radius;
    if (radius <= 0) return 0;
    int32_t next = run.LengthFromRadius(s, radius);
    if (Converged(length, next, limits.Threshold)) return length;
    if (outer) {
      length = next;
    } else if (next / kGrowth > length) {
      next = TruncToInt(length * kGrowth);
    }
    if (next >= set.StartLength || PassesUsedUp(passesLeft)) return 0;
    length = next;
  }
}

// The per-line search: the mean of the per-line lengths, without the fifth of them farthest from it.
double PerLineLength(const TRadiusRun& run, int32_t s, const TSearchLimits& limits) {
  std::vector<double> lengths;
  for (int32_t k = 0; k < run.Settings.LineCount; ++k) {
    // With bend correction a line without a centre in this set has no window.
    if (!run.LineTakesPart(s, k)) continue;
    const int32_t length = LineSearchLength(run, s, k, limits);
    if (length > 0) lengths.push_back((length - 1.0) * run.Settings.Step);
  }
  if (lengths.empty()) Fail(ErrorCode::AnalysisImpossible);
  double sum = 0;
  for (double length : lengths) sum += length;
  std::vector<bool> counts(lengths.size(), true);
  int64_t counted = static_cast<int64_t>(lengths.size());
  double mean = sum / counted;
  for (int64_t drop = counted / 5; drop > 0; --drop) {
    int64_t farthest = -1;
    double farthestDistance = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
      if (!counts[i]) continue;
      const double distance = std::fabs(lengths[i] - mean);
      if (distance > farthestDistance) {
        farthestDistance = distance;
        farthest = static_cast<int64_t>(i);
      }
    }
    if (farthest < 0) break;  // every length equals the mean
    counts[farthest] = false;
    sum -= lengths[farthest];
    --counted;
    mean = sum / counted;
  }
  return mean;
}

double AutomaticFitLength(TRadiusRun& run, int32_t s) {
  SetSearchStartLength(run, s);
  const TSearchLimits limits = SearchLimits(run.Settings);
  return run.Settings.FullIteration ? FullIterationLength(run, s, limits) : PerLineLength(run, s, limits);
}

// The final window of the set from its fit length.
void SetFitWindow(TRadiusRun& run, int32_t s) {
  const TRadiusSettings& st = run.Settings;
  TRadiusSet& set = run.Sets[s];
  if (run.Bend) {
    // With two corners each window reaches further along its own flank.
    const double half = set.FitLength / 2;
    const bool twoSets = run.UsedSets == 2;
    const double loHalf = twoSets && s == 0 ? st.Stretch2R * half : half;
    const double hiHalf = twoSets && s == 1 ? st.Stretch2R * half : half;
    const int64_t lo = int64_t{RoundToInt(set.XScaleLo * loHalf / st.Step)} + 1;
    const int64_t hi = int64_t{RoundToInt(set.XScaleHi * hiHalf / st.Step)} + 1;
    if (lo < 0 || hi < 0) Fail(ErrorCode::UnusableValue);
    set.FitLenLo = SaturateToInt32(lo);
    set.FitLenHi = SaturateToInt32(hi);
    set.FitLenValid = true;
    GetLineAs<TIntAr>(VRK_LID_RC_TRFitLenLo, 0).Set(s, set.FitLenLo);
    GetLineAs<TIntAr>(VRK_LID_RC_TRFitLenHi, 0).Set(s, set.FitLenHi);
    GetLineAs<TBoolAr>(VRK_LID_RC_TRFitLenValid, 0).Set(s, true);
    return;
  }
  const int64_t q = RoundToInt(set.FitLength / st.Step);
  const int64_t m = q + 1;
  const int64_t lo = st.ZeroId - m / 2;
  const int64_t hi = st.ZeroId + q - m / 2;
  if (lo < 0 || lo >= hi || hi >= st.SampleCount) Fail(ErrorCode::IndexOutOfRange);
  SetParamValue<int32_t>(VRK_PID_RadRes_FitLoID, static_cast<int32_t>(lo));
  SetParamValue<int32_t>(VRK_PID_RadRes_FitHiID, static_cast<int32_t>(hi));
}

}  // namespace

void FindFitLength(TRadiusRun& run, int32_t s) {
  TRadiusSet& set = run.Sets[s];
  const TRadiusSettings& st = run.Settings;
  if (st.FixedLength) {
    set.FitLength = run.Bend ? st.FitLength * 2 / (set.XScaleHi + set.XScaleLo) : st.FitLength;
  } else {
    set.FitLength = AutomaticFitLength(run, s);
  }
  SetFitWindow(run, s);
}
