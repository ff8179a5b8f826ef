// The step table's entries: every step function of the library by step ID.

#include "engine/step_functions.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "steps/evaluation/chamfer.h"
#include "steps/evaluation/chipping.h"
#include "steps/evaluation/radius.h"
#include "steps/geometry/cut_contour.h"
#include "steps/geometry/cut_positions.h"
#include "steps/geometry/histogram_analysis.h"
#include "steps/geometry/prefilter.h"

namespace {

// A step whose computation the library does not provide yet: it never reports
// success, in any mode.
void StepNotAvailable(int32_t) { Fail(ErrorCode::Internal); }

// One row per step of kStepRows, so that each step family adds its own line.
constexpr TStepBinding kBindings[] = {
    {StepId::Prefilter, CalcPrefilter},
    {StepId::DeterminXSlope, StepNotAvailable},
    {StepId::DeterminHist, StepNotAvailable},
    {StepId::AnalyseHist, CalcAnalyseHist},
    {StepId::CreateMask, StepNotAvailable},
    {StepId::LevelImages, StepNotAvailable},
    {StepId::CenterLine, StepNotAvailable},
    {StepId::CutPos, CalcCutPos},
    {StepId::CutLines, StepNotAvailable},
    {StepId::CutContour, CalcCutContour},
    {StepId::FineCenter, StepNotAvailable},
    {StepId::Radius, CalcRadius},
    {StepId::FormDeviation, StepNotAvailable},
    {StepId::KFactor, StepNotAvailable},
    {StepId::Chamfer, CalcChamfer},
    {StepId::Chipping, CalcChipping},
    {StepId::ContourElements, StepNotAvailable},
};
static_assert(BindsEveryStepOnce(kBindings), "every step of kStepRows needs exactly one binding");

}  // namespace

std::span<const TStepBinding> LibraryStepFunctions() { return kBindings; }
