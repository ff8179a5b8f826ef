/*
 * Calls each export once while busy and once uninitialised, and compares the error codes.
 */
#include "support/export_guards.h"

#include <gtest/gtest.h>

#include "engine/module.h"
#include "support/engine_state.h"

void ExpectGuards(const std::vector<TGuardCase>& cases) {
  TModuleFlags& flags = ModuleFlags();
  for (const TGuardCase& c : cases) {
    flags.Busy = true;
    EXPECT_EQ(ErrorCodeOf(c.call), c.guard == ExportGuard::Ready ? -9 : 0) << c.name << " while busy";
    flags.Busy = false;
    // Busy is already off here, so -21 does not depend on which guard runs first.
    flags.Initialised = false;
    EXPECT_EQ(ErrorCodeOf(c.call), -21) << c.name << " not initialised";
    flags.Initialised = true;
  }
}
