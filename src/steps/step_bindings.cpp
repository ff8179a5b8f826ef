// The step table's entries: every step function of the library by step ID.

#include "engine/step_functions.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "steps/evaluation/radius.h"

namespace {

// A step whose computation the library does not provide yet: it never reports
// success, in any mode.
void StepNotAvailable(int32_t) { Fail(ErrorCode::Internal); }

const TStepBinding kBindings[] = {
    {1, StepNotAvailable},  {11, StepNotAvailable}, {12, StepNotAvailable}, {13, StepNotAvailable},
    {14, StepNotAvailable}, {15, StepNotAvailable}, {21, StepNotAvailable}, {22, StepNotAvailable},
    {23, StepNotAvailable}, {24, StepNotAvailable}, {25, StepNotAvailable}, {30, CalcRadius},
    {35, StepNotAvailable}, {40, StepNotAvailable}, {45, StepNotAvailable}, {50, StepNotAvailable},
    {55, StepNotAvailable},
};

}  // namespace

std::span<const TStepBinding> LibraryStepFunctions() { return kBindings; }
