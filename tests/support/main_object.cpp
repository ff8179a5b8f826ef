/*
 * Swaps the process-wide main object pointer for a test or a scope, and resets the process-wide
 * settings that the engine reset is not relied on to cover.
 */
#include "support/main_object.h"

#include "api/fixed_parameters.h"
#include "api/snapshot_store.h"
#include "base/debug_dump.h"

namespace {

// The engine is initialised once per process; a test's main object skips it.
void EngineAlreadyInitialised() {}

void ResetProcessSwitches() {
  SnapshotStore().Clear();
  SnapshotStore().Enabled = false;
  DebugDumpEnabled() = false;
  PreFilterSettings() = TPreFilterSettings();
}

}  // namespace

void MainObjectTest::SetUp() {
  EngineTest::SetUp();
  ResetProcessSwitches();
  main_ = std::make_unique<TSarvelsMain>(EngineAlreadyInitialised);
  loaded_ = MainObject();
  MainObject() = main_.get();
}

void MainObjectTest::TearDown() {
  // The pointer goes back before the test's object is destroyed, so it never refers to a deleted
  // object.
  MainObject() = loaded_;
  main_.reset();
  ResetProcessSwitches();
  EngineTest::TearDown();
}

NoMainObject::NoMainObject() : saved_(MainObject()) { MainObject() = nullptr; }
NoMainObject::~NoMainObject() { MainObject() = saved_; }
