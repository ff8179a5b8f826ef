/*
 * Moves the form deviation's data between the engine's registries and plain records. Parameters
 * become a settings value, the result lines are sized and bound as pointers, and each cut line
 * gets a record that the phases can work on. ResetFormDeviationLines has to run before
 * LoadFDvCuts, because the records point straight into the profile lines it sizes. The other
 * results stay in the record until StoreFDvCut copies them out.
 */
#include "steps/evaluation/form_deviation_lines.h"

#include <cmath>
#include <initializer_list>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_rows.h"
#include "steps/evaluation/evaluation_frame.h"

namespace {

// The finiteness test also turns away NaN and infinity, which could otherwise travel through the
// later arithmetic unnoticed.
bool UsableLength(double value) { return std::isfinite(value) && value > 0; }

TFDvShape ReadShape() {
  TFDvShape shape;
  // The circle wins when both options are set. Only the parameters of the chosen shape are read,
  // so an unusable value of the other one does not fail the run.
  if (ParamValue<bool>(VRK_PID_FDv_useNomRad)) {
    shape.Kind = TFDvShapeKind::Circle;
    shape.Radius = ParamValue<double>(VRK_PID_FDv_NomRad);
    if (!UsableLength(shape.Radius)) Fail(ErrorCode::InvalidArgument);
  } else if (ParamValue<bool>(VRK_PID_FDv_useNomEllipse)) {
    shape.Kind = TFDvShapeKind::Ellipse;
    shape.A = ParamValue<double>(VRK_PID_FDv_NomSemiAxis_A);
    shape.B = ParamValue<double>(VRK_PID_FDv_NomSemiAxis_B);
    if (!UsableLength(shape.A) || !UsableLength(shape.B)) Fail(ErrorCode::InvalidArgument);
  }
  return shape;
}

// Converts a length parameter to a whole number of samples, to the nearest one: 0.126 at a step of
// 0.05 is 2.52 and gives 3. The sign is kept, so an offset below the apex stays negative.
int32_t SamplesOf(int32_t id, double step) { return RoundToInt(ParamValue<double>(id) / step); }

// Sizes a line of one element per cut line, every element `initial`.
template <class Array>
Array* SizedLine(int32_t id, int32_t lines, typename Array::Element initial) {
  // The array belongs to the line registry; the returned pointer only refers to it.
  Array& array = GetLineAs<Array>(id, 0);
  array.SetSize(lines);
  if (lines > 0) array.FillAll(initial);
  return &array;
}

}  // namespace

TFDvSettings ReadFDvSettings() {
  TFDvSettings s;
  s.LineCount = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
  s.Grid.Samples = ParamValue<int32_t>(VRK_PID_CutRes_CutLen);
  s.Grid.Step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  s.Grid.ZeroId = ParamValue<int32_t>(VRK_PID_CutRes_CutXZeroID);
  // The step is needed before the four area positions, since each of them is divided by it.
  const double dx = s.Grid.Step;
  s.Areas.LoFirst = SamplesOf(VRK_PID_FDv_LAreaLoPos, dx);
  s.Areas.LoLast = SamplesOf(VRK_PID_FDv_LAreaHiPos, dx);
  s.Areas.HiFirst = SamplesOf(VRK_PID_FDv_UAreaLoPos, dx);
  s.Areas.HiLast = SamplesOf(VRK_PID_FDv_UAreaHiPos, dx);
  s.Shape = ReadShape();
  s.Exclude = OutlierExclusionCount(StepId::FormDeviation);
  return s;
}

TFDvLines ResetFormDeviationLines(int32_t lines, int32_t samples) {
  // New sub-arrays: sizing them gives L zeros.
  for (int32_t id : {VRK_LID_FD_CutFlt, VRK_LID_FD_RefZ, VRK_LID_FD_DeltaZ}) {
    SetLineSubArrayCount(id, lines);
    // These zeros are more than a default: the first leveling does not clear RefZ again, and it
    // treats a sample that is still 0 between written ones as a gap to fill.
    for (int32_t c = 0; c < lines; ++c) GetLineAs<TDoubleAr>(id, c).SetSize(samples);
  }
  TFDvLines l;
  l.Radius = SizedLine<TDoubleAr>(VRK_LID_FD_Rad, lines, 0);
  l.EllipseA = SizedLine<TDoubleAr>(VRK_LID_FD_EllipseA, lines, 0);
  l.EllipseB = SizedLine<TDoubleAr>(VRK_LID_FD_EllipseB, lines, 0);
  l.Slope = SizedLine<TDoubleAr>(VRK_LID_FD_ProfileSlope, lines, 0);
  l.Angle = SizedLine<TDoubleAr>(VRK_LID_FD_Angle, lines, 0);
  l.DeltaLo = SizedLine<TDoubleAr>(VRK_LID_FD_DeltaLo, lines, 0);
  l.DeltaHi = SizedLine<TDoubleAr>(VRK_LID_FD_DeltaHi, lines, 0);
  // Index lines start at -1 because 0 is a real sample. The initial values here agree with the
  // defaults of TFDvCut, so storing a record that no phase has touched changes nothing.
  l.ZeroId = SizedLine<TIntAr>(VRK_LID_FD_ZeroID, lines, -1);
  l.ArcFirst = SizedLine<TIntAr>(VRK_LID_FD_LoCircleDevID, lines, -1);
  l.ArcLast = SizedLine<TIntAr>(VRK_LID_FD_HiCircleDevID, lines, -1);
  l.LoAreaFirst = SizedLine<TIntAr>(VRK_LID_FD_LoAreaLoID, lines, -1);
  l.LoAreaLast = SizedLine<TIntAr>(VRK_LID_FD_LoAreaHiID, lines, -1);
  l.HiAreaFirst = SizedLine<TIntAr>(VRK_LID_FD_HiAreaLoID, lines, -1);
  l.HiAreaLast = SizedLine<TIntAr>(VRK_LID_FD_HiAreaHiID, lines, -1);
  l.LoAreaDev = SizedLine<TIntAr>(VRK_LID_LoAreaHiDevID, lines, -1);
  l.HiAreaDev = SizedLine<TIntAr>(VRK_LID_FD_HiAreaLoDevID, lines, -1);
  l.Center = SizedLine<TdPoint2DAr>(VRK_LID_FD_Center, lines, TdPoint2D());
  l.Lo = SizedLine<TdLine2DAr>(VRK_LID_FD_LoReg, lines, TdLine2D());
  l.Hi = SizedLine<TdLine2DAr>(VRK_LID_FD_HiReg, lines, TdLine2D());
  l.LoTangent = SizedLine<TdLine2DAr>(VRK_LID_FD_LoCircDist, lines, TdLine2D());
  l.HiTangent = SizedLine<TdLine2DAr>(VRK_LID_FD_HiCircDist, lines, TdLine2D());
  l.Top = SizedLine<TdPoint2DAr>(VRK_LID_FD_TopPt, lines, TdPoint2D());
  l.DevLo = SizedLine<TCuStatsAr>(VRK_LID_FD_StDvLo, lines, TCustomStats());
  l.DevArc = SizedLine<TCuStatsAr>(VRK_LID_FD_StDvCirc, lines, TCustomStats());
  l.DevHi = SizedLine<TCuStatsAr>(VRK_LID_FD_StDvHi, lines, TCustomStats());
  l.DevAll = SizedLine<TCuStatsAr>(VRK_LID_FD_StDv, lines, TCustomStats());
  return l;
}

std::vector<TFDvCut> LoadFDvCuts(const TFDvSettings& settings) {
  const int32_t samples = settings.Grid.Samples;
  const TIntAr& first = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0);
  const TIntAr& last = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0);
  std::vector<TFDvCut> cuts(static_cast<size_t>(settings.LineCount));
  for (int32_t c = 0; c < settings.LineCount; ++c) {
    const TdLBuffer& heights = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, c);
    // The phases index the heights by the grid's sample count without asking for the buffer's own
    // length, so a differing length has to stop here.
    if (heights.Count != samples) Fail(ErrorCode::IndexOutside);
    TFDvCut& cut = cuts[c];
    cut.Heights = heights.GetData();
    cut.First = first.Get(c);
    cut.Last = last.Get(c);
    // The two limits differ: with 1000 samples, First may be 1000, which leaves nothing to level,
    // while Last may be at most 999 because it has to name a sample.
    if (cut.First < 0 || cut.First > samples || cut.Last < 0 || cut.Last >= samples) Fail(ErrorCode::IndexOutside);
    // Both pointers lead into the lines' own storage, so what a phase writes to the profiles is in
    // the lines at once. The lines must not be resized while the records are in use.
    cut.RefZ = GetLineAs<TDoubleAr>(VRK_LID_FD_RefZ, c).GetData();
    cut.DeltaZ = GetLineAs<TDoubleAr>(VRK_LID_FD_DeltaZ, c).GetData();
  }
  return cuts;
}

// Copies the scalar, index, geometry and statistics values; RefZ and DeltaZ need no copy, as the
// record already writes into their lines. The index c has to be the one under which LoadFDvCuts
// filled the record, or the values would land beside another cut line's profile.
void StoreFDvCut(const TFDvLines& l, int32_t c, const TFDvCut& cut) {
  l.Slope->Set(c, cut.Slope);
  l.ZeroId->Set(c, cut.ZeroId);
  l.Angle->Set(c, cut.Angle);
  l.Lo->Set(c, cut.Lo);
  l.Hi->Set(c, cut.Hi);
  l.Top->Set(c, cut.Top);
  l.LoAreaFirst->Set(c, cut.LoArea.First);
  l.LoAreaLast->Set(c, cut.LoArea.Last);
  l.LoAreaDev->Set(c, cut.LoArea.Dev);
  l.HiAreaFirst->Set(c, cut.HiArea.First);
  l.HiAreaLast->Set(c, cut.HiArea.Last);
  l.HiAreaDev->Set(c, cut.HiArea.Dev);
  l.ArcFirst->Set(c, cut.ArcFirst);
  l.ArcLast->Set(c, cut.ArcLast);
  l.Radius->Set(c, cut.Radius);
  l.EllipseA->Set(c, cut.EllipseA);
  l.EllipseB->Set(c, cut.EllipseB);
  l.Center->Set(c, cut.Center);
  l.DeltaLo->Set(c, cut.DeltaLo);
  l.DeltaHi->Set(c, cut.DeltaHi);
  l.LoTangent->Set(c, cut.LoTangent);
  l.HiTangent->Set(c, cut.HiTangent);
  l.DevLo->Set(c, cut.DevLo);
  l.DevArc->Set(c, cut.DevArc);
  l.DevHi->Set(c, cut.DevHi);
  l.DevAll->Set(c, cut.DevAll);
}
