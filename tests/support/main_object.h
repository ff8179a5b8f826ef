#pragma once
// The high-level interface keeps its state in one main object per process. Tests
// of it derive from MainObjectTest, which gives each test a fresh main object
// (built like the one made at load, on the engine that is already initialised) and
// installs it as the process's, so the Sarvel_ exports reach it; the load-time
// object returns afterwards.

#include <memory>

#include "api/sarvels_main.h"
#include "support/engine_state.h"

class MainObjectTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TSarvelsMain& Main() { return *main_; }

 private:
  std::unique_ptr<TSarvelsMain> main_;
  TSarvelsMain* loaded_ = nullptr;
};

// Makes MainObject() empty for its lifetime, as after a failed creation at load.
class NoMainObject {
 public:
  NoMainObject();
  ~NoMainObject();
  NoMainObject(const NoMainObject&) = delete;
  NoMainObject& operator=(const NoMainObject&) = delete;

 private:
  TSarvelsMain* saved_;
};
