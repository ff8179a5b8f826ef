#pragma once
// The protocol that every geometry step (1, 11 to 15, 21 to 25) runs around its
// computation, from the step's row in engine/step_rows.inc:
//
//   1. the form-type test of the row: steps 12 to 15 call IsFormTypeValid in every
//      mode but 1 and fail with -29 when it is false; the others have none;
//   2. mode 2 ends here; modes 0, 1 and 3 test the prerequisites in row order: a
//      work image without digits sets the function state to the prerequisite's code
//      and fails with -73, a false result-valid parameter sets it and fails with -27;
//   3. modes 1 and 3 end here; mode 0: function state 1 := the running code, user
//      break test (-3), the computation, user break test (-3), the result-valid
//      parameter := true, the optional after-success part (for example debug dumps
//      written on success only), function state 1 := 0.
//
// A failure leaves function state 1 where the step stopped and the result-valid
// parameter false, and goes on to the caller. Every geometry step ends with a user
// break test right before its result becomes valid, so the computation does not
// make that last test itself; tests in between are its own (CheckUserBreak).
//
// Usage, in the step's source file:
//
//   void CalcCutPos(int32_t mode) { RunGeometryStep(StepId::CutPos, mode, ComputeCutPositions); }
//
//   void CalcDeterminHist(int32_t mode) {
//     RunGeometryStep(StepId::DeterminHist, mode, ComputeHistogram, DumpSlopeImage);
//   }
//
// A step that sets further running codes on the way (step 1: 31 and 30 inside the Z
// limit) returns to its own with ResumeRunningState. Debug dumps that are written
// also after a failure belong inside the computation (a guard object that dumps in
// its destructor).

#include <cstdint>
#include <functional>

#include "engine/step_rows.h"

// Runs geometry step `step` in `mode` as described above; `compute` does the step's
// own work, `afterSuccess` (may be empty) runs after the result became valid.
void RunGeometryStep(int32_t step, int32_t mode, const std::function<void()>& compute,
                     const std::function<void()>& afterSuccess = {});

// Function state 1 := the running code of `step` again.
void ResumeRunningState(int32_t step);
