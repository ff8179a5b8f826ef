// The step table's entries: every step function of the library by step ID.

#include "engine/step_functions.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "steps/evaluation/chamfer.h"
#include "steps/evaluation/chipping.h"
#include "steps/evaluation/radius.h"
#include "steps/geometry/cut_contour.h"
#include "steps/geometry/cut_positions.h"
#include "steps/geometry/flank_mask.h"
#include "steps/geometry/histogram_analysis.h"
#include "steps/geometry/leveling.h"
#include "steps/geometry/prefilter.h"
#include "steps/geometry/x_slope_leveling.h"
#include "steps/geometry/y_slope_histogram.h"

namespace {

// A step whose computation the library does not provide yet: it never reports
// success, in any mode.
void StepNotAvailable(int32_t) { Fail(ErrorCode::Internal); }

// One row per step, so that each step family adds its own line.
const TStepBinding kBindings[] = {
    {1, CalcPrefilter},
    {11, CalcDeterminXSlope},
    {12, CalcDeterminHist},
    {13, CalcAnalyseHist},
    {14, CalcCreateMask},
    {15, CalcLeveling},
    {21, StepNotAvailable},
    {22, CalcCutPos},
    {23, StepNotAvailable},
    {24, CalcCutContour},
    {25, StepNotAvailable},
    {30, CalcRadius},
    {35, StepNotAvailable},
    {40, StepNotAvailable},
    {45, CalcChamfer},
    {50, CalcChipping},
    {55, StepNotAvailable},
};

}  // namespace

std::span<const TStepBinding> LibraryStepFunctions() { return kBindings; }
