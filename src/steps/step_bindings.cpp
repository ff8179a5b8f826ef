// The step table's entries: every step function of the library by step ID.

#include "engine/step_functions.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "steps/evaluation/chamfer.h"
#include "steps/evaluation/chipping.h"
#include "steps/evaluation/contour_elements.h"
#include "steps/evaluation/kfactor.h"
#include "steps/evaluation/radius.h"
#include "steps/geometry/center_line.h"
#include "steps/geometry/cut_contour.h"
#include "steps/geometry/cut_lines.h"
#include "steps/geometry/cut_positions.h"
#include "steps/geometry/flank_mask.h"
#include "steps/geometry/fine_center.h"
#include "steps/geometry/histogram_analysis.h"
#include "steps/geometry/leveling.h"
#include "steps/geometry/prefilter.h"
#include "steps/geometry/x_slope_leveling.h"
#include "steps/geometry/y_slope_histogram.h"

namespace {

// A step whose computation the library does not provide yet: it never reports
// success, in any mode.
void StepNotAvailable(int32_t) { Fail(ErrorCode::Internal); }

// One row per step of kStepRows, so that each step family adds its own line.
constexpr TStepBinding kBindings[] = {
    {StepId::Prefilter, CalcPrefilter},
    {StepId::DeterminXSlope, CalcDeterminXSlope},
    {StepId::DeterminHist, CalcDeterminHist},
    {StepId::AnalyseHist, CalcAnalyseHist},
    {StepId::CreateMask, CalcCreateMask},
    {StepId::LevelImages, CalcLeveling},
    {StepId::CenterLine, CalcCenterLine},
    {StepId::CutPos, CalcCutPos},
    {StepId::CutLines, CalcCutLines},
    {StepId::CutContour, CalcCutContour},
    {StepId::FineCenter, CalcFineCenter},
    {StepId::Radius, CalcRadius},
    {StepId::FormDeviation, StepNotAvailable},
    {StepId::KFactor, CalcKFactor},
    {StepId::Chamfer, CalcChamfer},
    {StepId::Chipping, CalcChipping},
    {StepId::ContourElements, CalcContourElements},
};
static_assert(BindsEveryStepOnce(kBindings), "every step of kStepRows needs exactly one binding");

}  // namespace

std::span<const TStepBinding> LibraryStepFunctions() { return kBindings; }
