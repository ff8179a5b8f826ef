#pragma once
// The engine is one per process. Tests that drive it derive their fixture from
// EngineTest, which initialises the module once (as loading the library does) and
// returns the engine to the state after loading before each test.

#include <gtest/gtest.h>

#include "base/error.h"

void EnsureEngineInitialised();
void RestoreEngineLoadState();

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureEngineInitialised(); }
  void SetUp() override { RestoreEngineLoadState(); }
  void TearDown() override { RestoreEngineLoadState(); }
};

// The code of the TErr that `body` throws, 0 when it throws none.
template <class Body>
int32_t ErrorCodeOf(Body&& body) {
  try {
    body();
  } catch (const TErr& err) {
    return err.Code;
  }
  return 0;
}
