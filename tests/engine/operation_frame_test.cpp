/*
 * Checks how RunOperationFrame guards a body through the process-wide Initialised, Busy and
 * UserBreak flags. A frame refuses to start with -21 when the module is not initialised and with
 * -9 when another frame is running. Otherwise it clears an old break, runs the body with Busy set,
 * and lowers Busy again whether the body returns or throws.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/module.h"

namespace {

// Drives the frame on the process's module flags and puts them back afterwards.
class OperationFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasInitialised_ = ModuleFlags().Initialised.load();
    ModuleFlags().Initialised = true;
  }
  void TearDown() override {
    ModuleFlags().Initialised = wasInitialised_;
    // Cleared, not restored, so a test that fails halfway leaves no flag set for the next one.
    ModuleFlags().Busy = false;
    ModuleFlags().UserBreak = false;
  }

  // Turns the outcome into a value: the TErr that left the frame, or code 0 when nothing was
  // thrown. An exception of another type is not caught here and fails the test.
  template <class Body>
  static TErr Failure(Body body) {
    try {
      RunOperationFrame(body);
    } catch (const TErr& err) {
      return err;
    }
    return TErr(0);
  }

 private:
  bool wasInitialised_ = false;
};

TEST_F(OperationFrameTest, BodyRunsBusyAndReturnsItsResult) {
  bool sawBusy = false;
  EXPECT_EQ(RunOperationFrame([&] {
              sawBusy = ModuleFlags().Busy;
              return 5;
            }),
            5);
  EXPECT_TRUE(sawBusy);
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(OperationFrameTest, TErrPassesWithAllFields) {
  const TErr err = Failure([] {
    TErr inner(-53);
    inner.Module = 9;
    inner.Location = 2;
    throw inner;
  });
  EXPECT_EQ(err.Code, -53);
  EXPECT_EQ(err.Module, 9);
  EXPECT_EQ(err.Location, 2);
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(OperationFrameTest, ForeignExceptionsAndNonErrorCodesBecomeInternalFailure) {
  EXPECT_EQ(Failure([] { throw std::bad_alloc(); }).Code, -1);
  EXPECT_EQ(Failure([] { throw 42; }).Code, -1);
  // Codes 0 and 3 are not negative, so they do not count as errors. If TErr(0) passed unchanged,
  // Failure would return 0, the same as for success.
  EXPECT_EQ(Failure([] { throw TErr(0); }).Code, -1);
  EXPECT_EQ(Failure([] { throw TErr(3); }).Code, -1);
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(OperationFrameTest, NestedFrameIsBusyAndKeepsTheBreak) {
  int32_t innerCode = 0;
  RunOperationFrame([&] {
    // Set before the nested call to show that a refused frame returns before the step that clears
    // the break.
    ModuleFlags().UserBreak = true;
    innerCode = Failure([] {}).Code;
    EXPECT_TRUE(ModuleFlags().UserBreak);
    EXPECT_TRUE(ModuleFlags().Busy);
    ModuleFlags().UserBreak = false;
  });
  EXPECT_EQ(innerCode, -9);
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(OperationFrameTest, BreakSetBeforeTheFrameIsCleared) {
  ModuleFlags().UserBreak = true;
  // If the old break survived the start of the frame, CheckUserBreak would throw -3.
  EXPECT_NO_THROW(RunOperationFrame([] { CheckUserBreak(); }));
  EXPECT_FALSE(ModuleFlags().UserBreak);
}

TEST_F(OperationFrameTest, UserBreakInsideStopsWithMinus3) {
  EXPECT_EQ(Failure([] {
              ModuleFlags().UserBreak = true;
              CheckUserBreak();
            }).Code,
            -3);
  EXPECT_FALSE(ModuleFlags().Busy);
}

TEST_F(OperationFrameTest, UninitialisedModuleChangesNoFlag) {
  ModuleFlags().Initialised = false;
  // Serves as a marker: it stays true only if the initialisation check comes before any flag is
  // changed.
  ModuleFlags().UserBreak = true;
  EXPECT_EQ(Failure([] {}).Code, -21);
  EXPECT_TRUE(ModuleFlags().UserBreak);
  EXPECT_FALSE(ModuleFlags().Busy);
  EXPECT_THROW(CheckModuleReady(), TErr);
}

}  // namespace
