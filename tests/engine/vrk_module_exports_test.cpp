#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"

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
  ModuleFlags().Busy = false;
  ModuleFlags().Initialised = false;
  EXPECT_FALSE(vrk_IsModulInitialized());
  EXPECT_EQ(ErrorCodeOf([] { vrk_IsModulBusy(); }), -21);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_SetUserBreak(); }), -21);
  EXPECT_EQ(ErrorCodeOf([] { vrk_GetVersion(); }), -21);
  EXPECT_FALSE(vrk_IsKeepMemory());  // needs no initialised module
}

TEST_F(VrkModuleTest, FunctionStates) {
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
  EXPECT_EQ(vrk_CE_CheckFormType(false), 0x0FFFFFFF);
  GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType).Value = 7;
  EXPECT_EQ(vrk_CE_CheckFormType(true), 0x001);
  EXPECT_EQ(vrk_CE_GetCalculationSelection(), 2);
}

}  // namespace
