#include "imaging/vector_loops.h"

#include <atomic>

namespace {

// Constant-initialised: there is nothing to construct at load.
constinit std::atomic<bool> gVectorLoops{true};

}  // namespace

bool VectorLoopsEnabled() { return gVectorLoops.load(std::memory_order_relaxed); }

void EnableVectorLoops(bool enabled) { gVectorLoops.store(enabled, std::memory_order_relaxed); }
