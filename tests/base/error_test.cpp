/*
 * Checks the TErr fields and what RunInFailureFrame does with an exception that passes through it.
 * Most frame tests go through CatchFrom, which runs a body in a frame and hands back the error
 * that came out. A frame fills in its module number where none is set yet, turns a foreign
 * exception into code -1 and swallows code 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/failure_frame.h"

namespace {

// A body that fails to throw gives TErr(0), so the code comparison in the caller reports it. The
// plain function pointer accepts only lambdas without captures.
TErr CatchFrom(int32_t module, void (*body)()) {
  try {
    RunInFailureFrame(module, body);
  } catch (const TErr& err) {
    return err;
  }
  return TErr(0);
}

TEST(TErrTest, RaisedWithTheCodeAlone) {
  const TErr err(-104);
  EXPECT_EQ(err.Code, -104);
  EXPECT_EQ(err.Module, 0);
  EXPECT_EQ(err.Location, 0);
  EXPECT_EQ(err.Info, 0);
  EXPECT_FALSE(err.Flag1);
  EXPECT_FALSE(err.Flag2);
  EXPECT_TRUE(err.IsError());
  EXPECT_FALSE(TErr(0).IsError());
  // Only the negative code counts as an error here; a positive one is treated like zero.
  EXPECT_FALSE(TErr(5).IsError());
}

TEST(TErrTest, CopyKeepsAllSixFields) {
  TErr err(-53);
  err.Module = 9;
  err.Location = 3;
  err.Info = 7;
  err.Flag1 = true;
  err.Flag2 = true;
  TErr copy(err);
  TErr assigned;
  assigned = err;
  for (const TErr& c : {copy, assigned}) {
    EXPECT_EQ(c.Code, -53);
    EXPECT_EQ(c.Module, 9);
    EXPECT_EQ(c.Location, 3);
    EXPECT_EQ(c.Info, 7);
    EXPECT_TRUE(c.Flag1);
    EXPECT_TRUE(c.Flag2);
  }
}

TEST(FailureFrameTest, StampsTheModuleOfTheFrame) {
  const TErr err = CatchFrom(ErrorModule::ImageFunctions, [] { Fail(ErrorCode::NoData); });
  EXPECT_EQ(err.Code, -116);
  EXPECT_EQ(err.Module, 9);
}

TEST(FailureFrameTest, InnermostFrameKeepsItsStamp) {
  // The inner frame stamps 20 first. The outer frame then meets a module that is already set and
  // must not overwrite it with 9.
  const TErr err = CatchFrom(ErrorModule::ImageFunctions, [] {
    RunInFailureFrame(ErrorModule::RegressionLines, [] { Fail(ErrorCode::TooFewValues); });
  });
  EXPECT_EQ(err.Code, -27);
  EXPECT_EQ(err.Module, 20);
}

TEST(FailureFrameTest, ForeignExceptionBecomesInternalFailure) {
  const TErr err = CatchFrom(ErrorModule::RegressionLines, [] { throw std::runtime_error("x"); });
  EXPECT_EQ(err.Code, -1);
  EXPECT_EQ(err.Module, 20);
  EXPECT_EQ(err.Location, 0);
}

TEST(FailureFrameTest, OtherFieldsTravelUnchanged) {
  const TErr err = CatchFrom(ErrorModule::ImageFunctions, [] {
    // Module is still 0 when this leaves the body, so the frame fills it with 9 and touches
    // nothing else.
    TErr inner(-2);
    inner.Location = 4;
    inner.Info = 11;
    inner.Flag2 = true;
    throw inner;
  });
  EXPECT_EQ(err.Code, -2);
  EXPECT_EQ(err.Module, 9);
  EXPECT_EQ(err.Location, 4);
  EXPECT_EQ(err.Info, 11);
  EXPECT_TRUE(err.Flag2);
}

TEST(FailureFrameTest, CodeZeroIsNoFailure) {
  EXPECT_NO_THROW(RunInFailureFrame(9, [] { throw TErr(0); }));
  EXPECT_EQ(RunInFailureFrame(9, [] { return 42; }), 42);
  // With a result type there is still something to return after the swallowed error: the zero
  // value of that type.
  EXPECT_EQ(RunInFailureFrame(9, []() -> int { throw TErr(0); }), 0);
}

}  // namespace
