#include "steps/geometry/fine_center.h"

#include <algorithm>
#include <vector>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "ovel/ovel.h"
#include "steps/geometry/contour_envelope.h"
#include "steps/geometry/cut_line_model.h"
#include "steps/geometry/cut_line_shift.h"
#include "steps/geometry/step_protocol.h"
#include "steps/geometry/work_buffer.h"

namespace {

constexpr int32_t kChamferEdge = 2;
// The longest window the mathematics library's 16-bit length takes.
constexpr int64_t kMaxWindow = 65535;

struct TFineCenterSettings {
  int32_t EdgeType = 0;
  int32_t Type = 0;      // Fix_Cut_FineCenterType
  double Step = 0;       // CutRes_CutXInc
  int32_t ZeroId = 0;    // j0
  int32_t Samples = 0;   // N
};

// The parabola's window: Length samples from Start.
struct TApexWindow {
  int64_t Start = 0;
  int64_t Length = 0;
};

// Around j0, a quarter of the narrower of the two x ranges that all cut lines share
// for the inner flanks (twice their middles, in samples), made even. A length of 0
// or less fits nothing.
TApexWindow ParabolaWindow(const TFineCenterSettings& s) {
  const TSegmentRange flank0 = SegmentRange(EnvelopeElement::InnerFlank0);
  const TSegmentRange flank1 = SegmentRange(EnvelopeElement::InnerFlank1);
  const double a = flank1.LowMax + flank1.HighMin;
  const double b = -(flank0.LowMax + flank0.HighMin);
  const double narrower = a <= b ? a : b;
  const int64_t span = RoundToInt(RoundToStep(narrower, s.Step) / s.Step);
  TApexWindow window;
  window.Length = (span / 4) & ~int64_t{1};
  window.Start = s.ZeroId - window.Length / 2;
  if (window.Length > kMaxWindow) Fail(ErrorCode::UnusableValue);
  return window;
}

// The top of the parabola fitted to the window's heights (validity not consulted),
// as a shift from the window's middle: the first of equal maxima wins. No shift for
// an empty window or one reaching beyond the line.
int64_t ParabolaTop(const TdLBuffer& line, const TApexWindow& window, std::vector<float>& values) {
  if (window.Length <= 0 || window.Start < 0 || window.Start + window.Length > line.Count) return 0;
  const double* heights = line.GetData() + window.Start;
  for (int64_t k = 0; k < window.Length; ++k) values[static_cast<size_t>(k)] = static_cast<float>(heights[k]);
  double work[8] = {};
  Ovel_Polynom2D(values.data(), work, static_cast<uint16_t>(window.Length), 2, 0);
  int64_t top = 0;
  for (int64_t k = 1; k < window.Length; ++k) {
    if (values[static_cast<size_t>(k)] > values[static_cast<size_t>(top)]) top = k;
  }
  return top - window.Length / 2;
}

bool AllValid(int32_t line, std::initializer_list<int32_t> elements) {
  return std::all_of(elements.begin(), elements.end(), [&](int32_t k) { return EnvelopeLine(line, k).Valid; });
}

// The apex of cut line i relative to j0, in samples; 0 where the rule finds none.
int64_t ApexOffset(int32_t i, const TFineCenterSettings& s, const TApexWindow& window, std::vector<float>& values) {
  using EnvelopeElement::InnerFlank0, EnvelopeElement::InnerFlank1, EnvelopeElement::Top;
  if (s.EdgeType == kChamferEdge) {
    if ((s.Type & FineCenterType::KeepChamfer) != 0 || !AllValid(i, {InnerFlank0, Top, InnerFlank1})) return 0;
    const TdLine2D chamfer = EnvelopeLine(i, Top);
    return TruncToInt((chamfer.GetStartPoint().x + chamfer.GetEndPoint().x) * 0.5 / s.Step);
  }
  if (!AllValid(i, {InnerFlank0, InnerFlank1})) return 0;
  switch (s.Type) {
    case FineCenterType::FlankEnd: return TruncToInt(EnvelopeLine(i, InnerFlank0).GetEndPoint().x / s.Step);
    case FineCenterType::Parabola:
      return ParabolaTop(GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i), window, values);
    default: return 0;
  }
}

void ComputeFineCenter() {
  const TCutLineCounts counts =
      CheckCutLineModel({VRK_LID_Cut_Lines, VRK_LID_Cut_RawZValues, VRK_LID_Cut_Mask},
                        {VRK_LID_Cut_FirstValid, VRK_LID_Cut_LastValid, VRK_LID_Cut_VRangeValid});
  CheckEnvelopeModel(counts.Lines);
  // A second run starts from the lines as the cut contour left them.
  if (RestoreShiftedCutLines(true)) {
    CalcCutValidRange();
    CalcSegmentRanges();
  }
  TIntAr& zeroMove = GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0);
  zeroMove.SetSize(counts.Lines);
  zeroMove.FillAll(0);

  TFineCenterSettings s;
  s.EdgeType = EngineState().FormTypeParams.CEdgeType->Value;
  s.Type = ParamValue<int32_t>(VRK_PID_Fix_Cut_FineCenterType);
  s.Step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  s.ZeroId = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  s.Samples = counts.Samples;
  const bool parabola = s.EdgeType != kChamferEdge && s.Type == FineCenterType::Parabola;
  const TApexWindow window = parabola ? ParabolaWindow(s) : TApexWindow{};
  std::vector<float> values = NewWorkBuffer<float>(std::max<int64_t>(window.Length, 0));

  for (int32_t i = 0; i < counts.Lines; ++i) {
    // The apex moves to j0: the samples move the other way.
    const int64_t shift = -ApexOffset(i, s, window, values);
    if (shift != 0) ShiftCutLineRecorded(i, static_cast<int32_t>(std::clamp<int64_t>(shift, INT32_MIN, INT32_MAX)));
  }
  CalcCutValidRange();
  CalcSegmentRanges();
}

}  // namespace

void CalcFineCenter(int32_t mode) { RunGeometryStep(StepId::FineCenter, mode, ComputeFineCenter); }
