/*
 * Tests the module-wide exports: initialisation, version, user break, function states, form type
 * and the running of a step. The flags Initialised, Busy and UserBreak are global state; an export
 * that depends on them refuses with an exception, which ErrorCodeOf turns into its code. The tests
 * write flags directly to reach states such as busy without a running operation. The fixture hands
 * over an initialised module.
 */
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"
#include "support/export_guards.h"

namespace {

using VrkModuleTest = EngineTest;

TEST_F(VrkModuleTest, InitialisedOnceWithoutVersion) {
  EXPECT_TRUE(vrk_IsModulInitialized());
  EXPECT_EQ(ErrorCodeOf([] { vrk_InitializeModule(); }), -22);
  EXPECT_FALSE(vrk_IsVersionValid());
  EXPECT_EQ(vrk_GetVersion(), 0);
  EXPECT_EQ(vrk_GetRevision(), 0);
  EXPECT_EQ(vrk_GetBuilt(), 0);
  EXPECT_FALSE(vrk_IsKeepMemory());
}

TEST_F(VrkModuleTest, KeepMemoryOnlyTestsTheUserBreak) {
  vrk_CE_SetUserBreak();
  // A pending break refuses the setting with -3. Without one the call is accepted, yet the flag
  // still reads false.
  EXPECT_EQ(ErrorCodeOf([] { vrk_SetKeepMemory(true); }), -3);
  vrk_CE_ResetUserBreak();
  EXPECT_NO_THROW(vrk_SetKeepMemory(true));
  EXPECT_FALSE(vrk_IsKeepMemory());
}

TEST_F(VrkModuleTest, GuardsWhileBusyAndUninitialised) {
  ModuleFlags().Busy = true;
  EXPECT_TRUE(vrk_IsModulBusy());
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_GetFunctionState(1); }), -9);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_SelectCalculations(1); }), -9);
  EXPECT_NO_THROW(vrk_CE_SetUserBreak());  // allowed while an operation runs
  EXPECT_TRUE(ModuleFlags().UserBreak);
  EXPECT_NO_THROW(vrk_CE_GetLastExecutedFunction());
  // Busy goes off first, so the refusals below come from the missing initialisation alone. Asking
  // whether the module is initialised must work in this state, while asking whether it is busy is
  // refused.
  ModuleFlags().Busy = false;
  ModuleFlags().Initialised = false;
  EXPECT_FALSE(vrk_IsModulInitialized());
  EXPECT_EQ(ErrorCodeOf([] { vrk_IsModulBusy(); }), -21);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_SetUserBreak(); }), -21);
  EXPECT_EQ(ErrorCodeOf([] { vrk_GetVersion(); }), -21);
  EXPECT_FALSE(vrk_IsKeepMemory());  // needs no initialised module
}

TEST_F(VrkModuleTest, FunctionStates) {
  // Functions 1 to 7 start at -1. Numbers outside that range are answered with -2 instead of an
  // error, and writing a state for 9 does nothing.
  EXPECT_EQ(vrk_CE_GetFunctionState(1), -1);
  EXPECT_EQ(vrk_CE_GetFunctionState(7), -1);
  EXPECT_EQ(vrk_CE_GetFunctionState(8), -2);
  EXPECT_EQ(vrk_CE_GetFunctionState(0), -2);
  SetFunctionState(3, 31);
  SetFunctionState(9, 5);  // ignored
  EXPECT_EQ(vrk_CE_GetFunctionState(3), 31);
}

TEST_F(VrkModuleTest, CheckFormTypeReportsAnExcludedSelection) {
  EXPECT_EQ(vrk_CE_SelectCalculations(2), 0);
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 1;
  // The selected bit 2 is contained in 0x0FFFFFFF but not in 0x001. The check only reports this
  // through its result; the selection is still 2 after both calls.
  EXPECT_EQ(vrk_CE_CheckFormType(false), 0x0FFFFFFF);
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 7;
  EXPECT_EQ(vrk_CE_CheckFormType(true), 0x001);
  EXPECT_EQ(vrk_CE_GetCalculationSelection(), 2);
}

}  // namespace

namespace {

TEST_F(VrkModuleTest, GuardsOfTheEngineExports) {
  // Ready asks for a module that is initialised and not busy, Initialised only for the first.
  ExpectGuards({
      {"IB_Count", [] { vrk_IB_Count(); }, ExportGuard::Initialised},
      {"IB_GetPtr", [] { vrk_IB_GetPtr(3); }, ExportGuard::Initialised},
      {"IB_SearchID", [] { vrk_IB_SearchID(nullptr); }, ExportGuard::Initialised},
      {"IB_GetTag", [] { vrk_IB_GetTag(3); }, ExportGuard::Initialised},
      {"IB_SetTag", [] { vrk_IB_SetTag(3, 0); }, ExportGuard::Initialised},
      {"IB_GetCoordSystem", [] { vrk_IB_GetCoordSystem(); }, ExportGuard::Initialised},
      {"IB_SetCoordSystem", [] { vrk_IB_SetCoordSystem(TdCS3D()); }, ExportGuard::Ready},
      {"IB_ResetCoordSystem", [] { vrk_IB_ResetCoordSystem(); }, ExportGuard::Ready},
      {"IB_PointToLeveled", [] { vrk_IB_PointToLeveled(TdPoint3D()); }, ExportGuard::Ready},
      {"IB_PointToSrc", [] { vrk_IB_PointToSrc(TdPoint3D()); }, ExportGuard::Ready},
      {"SetToDefaults", [] { vrk_SetToDefaults(4); }, ExportGuard::Ready},
      {"CE_ClearAllData", [] { vrk_CE_ClearAllData(true); }, ExportGuard::Ready},
      {"CE_RunFunction", [] { vrk_CE_RunFunction(5, -1); }, ExportGuard::Ready},
      {"CE_SetRatingExclude", [] { vrk_CE_SetRatingExclude(1, 0); }, ExportGuard::Ready},
      {"CE_RecalcRatingExclude", [] { vrk_CE_RecalcRatingExclude(0); }, ExportGuard::Ready},
      {"CE_GetFunctionState", [] { vrk_CE_GetFunctionState(1); }, ExportGuard::Ready},
      {"CE_SelectCalculations", [] { vrk_CE_SelectCalculations(0); }, ExportGuard::Ready},
      {"CE_CheckFormType", [] { vrk_CE_CheckFormType(false); }, ExportGuard::Ready},
      {"CE_GetCalculationSelection", [] { vrk_CE_GetCalculationSelection(); }, ExportGuard::Initialised},
      {"CE_GetLastExecutedFunction", [] { vrk_CE_GetLastExecutedFunction(); }, ExportGuard::Initialised},
      {"IsModulBusy", [] { vrk_IsModulBusy(); }, ExportGuard::Initialised},
      {"IsVersionValid", [] { vrk_IsVersionValid(); }, ExportGuard::Initialised},
      {"GetBuilt", [] { vrk_GetBuilt(); }, ExportGuard::Initialised},
  });
}

TEST_F(VrkModuleTest, RunFunctionClearsBusyOnEveryWayOut) {
  const TStepFunction saved = StepTable().Functions[1];
  // Throws an int instead of a TErr, so Busy has to be cleared for foreign exceptions as well.
  StepTable().Functions[1] = [](int32_t) { throw 3; };
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(1, 0); }), -1);
  // Put back at once, since the step table is global.
  StepTable().Functions[1] = saved;
  EXPECT_FALSE(vrk_IsModulBusy());
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 1);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(1, 7); }), -100);
  // The bad mode stops the call before a step runs, and the 1 left by the earlier call has been
  // replaced by 0.
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 0);
  EXPECT_FALSE(vrk_IsModulBusy());
}

}  // namespace
