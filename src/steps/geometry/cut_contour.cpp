#include "steps/geometry/cut_contour.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arrays.h"
#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/plane_geometry.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "steps/geometry/contour_envelope.h"
#include "steps/geometry/cut_line_model.h"
#include "steps/geometry/cut_line_shift.h"
#include "steps/geometry/step_protocol.h"

namespace {

using pmath::kPi;
constexpr int32_t kElements = EnvelopeElement::Count;

constexpr std::array<int32_t, kElements> kManRegLo = {VRK_PID_Cut_ManRegLo_0, VRK_PID_Cut_ManRegLo_1,
                                                      VRK_PID_Cut_ManRegLo_2, VRK_PID_Cut_ManRegLo_3,
                                                      VRK_PID_Cut_ManRegLo_4};
constexpr std::array<int32_t, kElements> kManRegHi = {VRK_PID_Cut_ManRegHi_0, VRK_PID_Cut_ManRegHi_1,
                                                      VRK_PID_Cut_ManRegHi_2, VRK_PID_Cut_ManRegHi_3,
                                                      VRK_PID_Cut_ManRegHi_4};
constexpr std::array<int32_t, kElements> kManRegUsed = {VRK_PID_CutRes_ManRegUsed_0, VRK_PID_CutRes_ManRegUsed_1,
                                                        VRK_PID_CutRes_ManRegUsed_2, VRK_PID_CutRes_ManRegUsed_3,
                                                        VRK_PID_CutRes_ManRegUsed_4};

using TEnvelope = std::array<TdLine2D, kElements>;

// What the step reads once per run.
struct TContourSettings {
  std::array<bool, kElements> Enabled{};
  bool Manual = false;  // manual index ranges instead of the class mask
  std::array<int32_t, kElements> ManualLo{}, ManualHi{};
  int32_t EdgeType = 0;
  bool VirtualFlank0 = false, VirtualFlank1 = false;
  double ChamferAngle = 0;  // degrees: the wedge angle a virtual flank makes
  int32_t ZeroId = 0;       // sample index of the cut origin
};

TContourSettings ReadSettings() {
  const TFormTypeParams& form = EngineState().FormTypeParams;
  TContourSettings s;
  s.EdgeType = form.CEdgeType->Value;
  s.Enabled = ElementsOfFormType();
  s.VirtualFlank0 = form.FlankTypeI0->Value == 1;
  s.VirtualFlank1 = form.FlankTypeI1->Value == 1;
  s.ChamferAngle = form.ChamferAngle->Value;
  s.Manual = ParamValue<bool>(VRK_PID_Lev_useManCont);
  s.ZeroId = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  const double xInc = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  for (int32_t k = 0; k < kElements; ++k) {
    s.ManualLo[k] = s.Enabled[k] ? TruncToInt(ParamValue<double>(kManRegLo[k]) / xInc + s.ZeroId) : -1;
    s.ManualHi[k] = s.Enabled[k] ? TruncToInt(ParamValue<double>(kManRegHi[k]) / xInc + s.ZeroId) : -1;
  }
  return s;
}

// Fresh envelope and segment lines for every cut line, and empty range lines.
void PrepareLines(int32_t lines) {
  for (int32_t id : {VRK_LID_Cut_EnvLines, VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) SetLineSubArrayCount(id, lines);
  for (int32_t i = 0; i < lines; ++i) {
    TdLine2DAr& envelope = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
    envelope.SetSize(kElements);
    envelope.FillAll(TdLine2D());
    for (int32_t id : {VRK_LID_Cut_SegLow, VRK_LID_Cut_SegHigh}) {
      TDoubleAr& segment = GetLineAs<TDoubleAr>(id, i);
      segment.SetSize(kElements);
      segment.FillAll(0.0);
    }
  }
  ResetSegmentRanges();
}

// The validity bytes of a profile line, put back on every way out: the fits select
// their samples through them.
class TSavedValidity {
 public:
  explicit TSavedValidity(TdLBuffer& line) : line_(line), hadValidity_(line.ValidEnabled) {
    line.GetValidAr(&flags_);
  }
  TSavedValidity(const TSavedValidity&) = delete;
  TSavedValidity& operator=(const TSavedValidity&) = delete;
  ~TSavedValidity() {
    try {
      line_.SetValidAr(&flags_);
      if (!hadValidity_) line_.DeleteValid();
    } catch (const TErr&) {
      // Cannot fail: the line kept its size and the validity block it was given.
    }
  }

  const TBoolAr& Flags() const { return flags_; }
  bool WasValid(int32_t j) const { return flags_.GetData()[j]; }

 private:
  TdLBuffer& line_;
  bool hadValidity_;
  TBoolAr flags_;
};

double SampleX(const TdLBuffer& line, int32_t j) { return line.OffsetX + j * line.ScaleX; }

// The least-squares line over the samples that `selected` marks; a selection that
// gives no line (fewer than 2 samples, all at one x) leaves the default line. The
// selection is written straight into the line's validity bytes, and the fit runs
// over the samples from the first to the last selected one only: the samples left
// out are not selected, so the sums and their order are those of the whole line.
template <class IsSelected>
TdLine2D FitSelection(TdLBuffer& line, const TSavedValidity& saved, IsSelected selected) {
  line.AllocValid();
  uint8_t* valid = element_block::Checked(line.Valid, line.Count);
  const bool* wasValid = element_block::Checked(saved.Flags().GetData(), line.Count);
  int32_t first = -1, last = -1;
  for (int32_t j = 0; j < line.Count; ++j) {
    const bool chosen = wasValid[j] && selected(j);
    valid[j] = chosen ? 1 : 0;
    if (!chosen) continue;
    if (first < 0) first = j;
    last = j;
  }
  if (first < 0) return TdLine2D();
  try {
    return TdLine2D(&line, first, last - first + 1);
  } catch (const TErr&) {
    return TdLine2D();
  }
}

// The fitted line of every enabled element of cut line i.
void FitElements(int32_t i, TdLBuffer& line, const TSavedValidity& saved, const TContourSettings& s,
                 TEnvelope& envelope) {
  for (int32_t k = 0; k < kElements; ++k) {
    if (!s.Enabled[k]) continue;
    if (s.Manual) {
      const int32_t lo = s.ManualLo[k], hi = s.ManualHi[k];
      envelope[k] = FitSelection(line, saved, [&](int32_t j) { return lo <= j && j <= hi; });
    } else {
      // The model check gave the mask the line's length.
      const int32_t* mask = element_block::Checked(GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i).GetData(), line.Count);
      const int32_t code = k + 1;
      envelope[k] = FitSelection(line, saved, [&](int32_t j) { return mask[j] == code; });
    }
  }
}

// The foot point of p on g. Unlike g.Perpendicular(p) this also serves a point on g
// (the point itself).
TdPoint2D FootPoint(const TdLine2D& g, const TdPoint2D& p) {
  TdLine2D normal;
  static_cast<TdPoint2D&>(normal) = p;
  static_cast<TdVect2D&>(normal) = g.Normal();
  return g.Intersect(normal);
}

// The virtual flank at direction `angle` (radians) beside the real inner flank
// `other`: it runs from the sample of [first, end) that was valid and lies farthest
// out, measured by the height of its foot point on the flank's normal through the
// start of `other` (the first of equal heights wins), for the length of `other`.
// The default line when no sample was valid there.
TdLine2D VirtualFlank(const TdLBuffer& line, const TSavedValidity& saved, int32_t first, int32_t end,
                      const TdLine2D& other, double angle) {
  TdLine2D normal;
  static_cast<TdPoint2D&>(normal) = other.GetStartPoint();
  normal.DirX = pmath::Cos(angle + kPi / 2);
  normal.DirY = pmath::Sin(angle + kPi / 2);
  const double* z = line.GetData();
  double highest = -1e200;
  int32_t touching = -1;
  for (int32_t j = std::max(first, 0); j < std::min(end, line.Count); ++j) {
    if (!saved.WasValid(j)) continue;
    const double footY = FootPoint(normal, TdPoint2D(SampleX(line, j), z[j])).y;
    if (footY > highest) {
      highest = footY;
      touching = j;
    }
  }
  TdLine2D flank;
  if (touching < 0) return flank;
  flank.x = SampleX(line, touching);
  flank.y = z[touching];
  flank.DirX = pmath::Cos(angle);
  flank.DirY = pmath::Sin(angle);
  flank.Len = other.Len;
  flank.Valid = other.Valid;
  return flank;
}

double DirectionAngle(const TdLine2D& line) { return pmath::Atan2(line.DirY, line.DirX); }

// Inner flanks of type 1 built from the other inner flank, flank 0 first.
void AddVirtualFlanks(const TdLBuffer& line, const TSavedValidity& saved, const TContourSettings& s,
                      TEnvelope& envelope) {
  TdLine2D& flank0 = envelope[EnvelopeElement::InnerFlank0];
  TdLine2D& flank1 = envelope[EnvelopeElement::InnerFlank1];
  if (s.VirtualFlank0 && flank1.Valid) {
    const double angle = DirectionAngle(flank1) + (180 - s.ChamferAngle) * kPi / 180;
    const TdLine2D built = VirtualFlank(line, saved, 0, s.ZeroId, flank1, angle);
    if (built.Valid) flank0 = built;
  }
  if (s.VirtualFlank1 && flank0.Valid) {
    const double angle = DirectionAngle(flank0) + (s.ChamferAngle - 180) * kPi / 180;
    const TdLine2D built = VirtualFlank(line, saved, s.ZeroId, line.Count, flank0, angle);
    if (built.Valid) flank1 = built;
  }
}

// Joins two neighbouring lines at the intersection of their infinite lines: `low`
// then ends there, `high` starts there and keeps the x of its end. A line that has
// to run backwards to reach its new end is reversed. Parallel lines and a line
// without X extent fail with -104.
void JoinAtCorner(TdLine2D& low, TdLine2D& high) {
  const TdPoint2D corner = low.Intersect(high);
  const double highEndX = high.GetEndPoint().x;
  low.SetEndX(corner.x);
  static_cast<TdPoint2D&>(high) = corner;
  high.SetEndX(highEndX);
}

// The neighbour that element k is joined to: the next element, except that inner
// flank 0 meets inner flank 1 directly on an edge without chamfer.
int32_t CornerPartner(int32_t k, int32_t edgeType) {
  return k == EnvelopeElement::InnerFlank0 && edgeType != 2 ? EnvelopeElement::InnerFlank1 : k + 1;
}

void JoinCorners(TEnvelope& envelope, int32_t edgeType, TdLine2DAr& out) {
  for (int32_t k = 0; k + 1 < kElements; ++k) {
    const int32_t m = CornerPartner(k, edgeType);
    if (!envelope[k].Valid || !envelope[m].Valid) continue;
    JoinAtCorner(envelope[k], envelope[m]);
    out.Set(k, envelope[k]);
    out.Set(m, envelope[m]);
  }
}

// An angle in degrees brought into (-180, 180]. A virtual flank built from a flank
// rising on the wrong side points beyond 180 degrees, and atan2 gives its direction
// back wrapped: the wedge angle then comes out 360 degrees too large.
double WrappedDegrees(double angle) {
  const double wrapped = std::fmod(angle, 360.0);  // exact; NaN stays NaN
  if (wrapped > 180) return wrapped - 360;
  if (wrapped <= -180) return wrapped + 360;
  return wrapped;
}

struct TWedgeSum {
  double Sum = 0;
  int32_t Count = 0;
};

// The wedge angle between the inner flanks in degrees, from their directions as
// fitted or built: the corners may reverse a line, which turns the same line by 180
// degrees, so they are taken before the corners.
void AddWedgeAngle(const TEnvelope& envelope, TWedgeSum& wedge) {
  const TdLine2D& flank0 = envelope[EnvelopeElement::InnerFlank0];
  const TdLine2D& flank1 = envelope[EnvelopeElement::InnerFlank1];
  if (!flank0.Valid || !flank1.Valid) return;
  wedge.Sum += WrappedDegrees(180 - DirectionAngle(flank0) * 180 / kPi + DirectionAngle(flank1) * 180 / kPi);
  ++wedge.Count;
}

void DescribeCutLine(int32_t i, const TContourSettings& s, TWedgeSum& wedge) {
  TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i);
  TEnvelope envelope{};
  if (line.Count > 0) {
    const TSavedValidity saved(line);
    FitElements(i, line, saved, s, envelope);
    AddVirtualFlanks(line, saved, s, envelope);
  }
  TdLine2DAr& out = GetLineAs<TdLine2DAr>(VRK_LID_Cut_EnvLines, i);
  TDoubleAr& low = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegLow, i);
  TDoubleAr& high = GetLineAs<TDoubleAr>(VRK_LID_Cut_SegHigh, i);
  for (int32_t k = 0; k < kElements; ++k) {
    out.Set(k, envelope[k]);
    low.Set(k, envelope[k].GetStartPoint().x);
    high.Set(k, envelope[k].GetEndPoint().x);
  }
  AddWedgeAngle(envelope, wedge);
  JoinCorners(envelope, s.EdgeType, out);
}

void ComputeCutContour() {
  // The counts against the cut lines that exist, before anything is made for them.
  const int32_t lines = CheckCutLineModel({VRK_LID_Cut_Lines, VRK_LID_Cut_Mask}).Lines;
  // A second run starts from the lines as the cut-line step sampled them.
  if (RestoreShiftedCutLines(false)) CalcCutValidRange();
  PrepareLines(lines);
  const TContourSettings settings = ReadSettings();
  for (int32_t k = 0; k < kElements; ++k) SetParamValue<bool>(kManRegUsed[k], settings.Enabled[k]);
  TWedgeSum wedge;
  for (int32_t i = 0; i < lines; ++i) DescribeCutLine(i, settings, wedge);
  if (wedge.Count != 0) {
    SetParamValue<double>(VRK_PID_CutRes_WedgeAngle, wedge.Sum / wedge.Count);
    SetParamValue<int32_t>(VRK_PID_CutRes_WedgeAngleCount, wedge.Count);
  }
}

}  // namespace

void CalcCutContour(int32_t mode) {
  RunGeometryStep(StepId::CutContour, mode, [] {
    ComputeCutContour();
    CalcSegmentRanges();
  });
}
