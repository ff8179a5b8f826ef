#include "steps/evaluation/chipping.h"

#include <cmath>
#include <span>

#include "base/arrays.h"
#include "base/element_block.h"
#include "base/error_codes.h"
#include "base/rounding.h"
#include "base/statistics.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "engine/step_rows.h"
#include "imaging/profile_filters.h"
#include "steps/evaluation/evaluation_frame.h"

namespace {

constexpr int32_t kChippingSlot = 65;
// Cut-off of the high-pass filter, in cycles over the padded profile.
constexpr int32_t kFilterCutoff = 10;
// Up to this many heights the profile is too short to filter.
constexpr int32_t kShortestFiltered = 5;

struct TChippingResult {
  double Mean = 0;  // mean absolute deviation
  double Max = 0;   // largest absolute deviation
  bool Measured = false;
};

// The central 80 % of n values: a .. b - 1, the bounds rounded half up.
struct TCentralRange {
  int32_t First, End;
  explicit TCentralRange(int32_t n) : First(TruncToInt(0.1 * n + 0.5)), End(TruncToInt(0.9 * n + 0.5)) {}
  bool Empty() const { return End <= First; }
};

// Mean and largest absolute deviation of the values from their own mean.
TChippingResult Deviations(std::span<const double> values) {
  double center = 0;
  for (double v : values) center += v;
  center /= static_cast<double>(values.size());
  TChippingResult result;
  double sum = 0;
  result.Max = -1e100;
  for (double v : values) {
    const double deviation = std::fabs(v - center);
    sum += deviation;
    if (deviation > result.Max) result.Max = deviation;
  }
  result.Mean = sum / static_cast<double>(values.size());
  result.Measured = true;
  return result;
}

// The filtered heights, and the deviations over the central range when it holds
// a value; the result parameters take them.
TChippingResult MeasureChipping() {
  TDoubleAr& filtered = GetLineAs<TDoubleAr>(VRK_LID_CLn_CH_CenterZFlt, 0);
  filtered.Assign(&GetLineAs<TDoubleAr>(VRK_LID_CLn_CenterZ, 0));
  const int32_t n = filtered.Count;
  if (n > kShortestFiltered) ProfileFFTFilter(filtered.GetData(), n, kFilterCutoff, true);

  const TCentralRange range(n);
  if (range.Empty()) return {};
  const double* heights = element_block::Checked(filtered.GetData(), n);
  const TChippingResult result = Deviations({heights + range.First, static_cast<size_t>(range.End - range.First)});
  SetParamValue<double>(VRK_PID_CHRes_Mean, result.Mean);
  SetParamValue<double>(VRK_PID_CHRes_Max, result.Max);
  return result;
}

// Slot 65 holds one value: the two deviations as its maximum and mean, without
// indices, deviation or range; rated with the slot's limits and rate mode.
void CalcChippingStats(const TChippingResult& result) {
  if (!result.Measured) return;
  TStats work;
  work.Count = 1;
  work.Min = 0;
  work.Max = result.Max;
  work.Mean = result.Mean;
  work.MinIndex = work.MaxIndex = work.MeanIndex = -1;
  work.StdDev = -1.0;
  work.Range = 0;
  work.RangeState = RangeStateCode::Disabled;
  StoreRatedResult(kChippingSlot, work);
}

// The frame marks the result valid after the statistics; without a value the flag
// keeps what it held before the run, as the result parameters and slot 65 do.
class TResultValidUnlessMeasured {
 public:
  explicit TResultValidUnlessMeasured(const TChippingResult& result)
      : result_(result), flag_(GetParamAs<bool>(VRK_PID_CHRes_ResValid)), before_(flag_.Value) {}
  TResultValidUnlessMeasured(const TResultValidUnlessMeasured&) = delete;
  TResultValidUnlessMeasured& operator=(const TResultValidUnlessMeasured&) = delete;
  ~TResultValidUnlessMeasured() {
    if (!result_.Measured) SetParamValue(flag_, before_);
  }

 private:
  const TChippingResult& result_;
  TParam<bool>& flag_;
  bool before_;
};

}  // namespace

void CalcChipping(int32_t mode) {
  TChippingResult result;
  const TResultValidUnlessMeasured keepValid(result);
  RunEvaluation(
      StepId::Chipping, mode, [&] { result = MeasureChipping(); }, [&] { CalcChippingStats(result); });
}
