#pragma once
// Engine module state: the module flags, the guard checks that engine operations
// begin with, the operation frame around every long operation, and the version
// record (never valid in this library).

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "base/error_codes.h"

struct TModuleFlags {
  // Read by the flag functions from any thread, so atomic like the user break.
  std::atomic<bool> Initialised{false};
  // Taken by compare-and-exchange, so two threads can never both run a frame.
  std::atomic<bool> Busy{false};
  // Set by another thread while a step runs; the step stops at its next check.
  std::atomic<bool> UserBreak{false};
  bool KeepMemory = false;
};

struct TVersionRecord {
  bool Valid = false;
  int32_t Build = 0;
  int32_t Version = 0;
  int32_t Unused = 0;
  int32_t Revision = 0;
};

TModuleFlags& ModuleFlags();
TVersionRecord& ModuleVersion();

// -21 when the module is not initialised, else -9 while an operation frame runs.
void CheckModuleReady();
// -21 when the module is not initialised; works while an operation runs.
void CheckModuleInitialised();
// -3 when the host asked the running operation to stop.
void CheckUserBreak();

namespace detail {
void EnterOperationFrame();
void LeaveOperationFrame() noexcept;
[[noreturn]] void ThrowHeld(const TErr& held);
}  // namespace detail

// Runs `body` with the busy flag set and the user break cleared. A TErr leaves with
// all its fields; any other exception, and a TErr that carries no error code, leaves
// as -1. Busy is cleared on every way out.
template <class Body>
auto RunOperationFrame(Body&& body) -> std::invoke_result_t<Body> {
  detail::EnterOperationFrame();
  TErr held(ErrorCode::Internal);
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      std::forward<Body>(body)();
      detail::LeaveOperationFrame();
      return;
    } else {
      auto result = std::forward<Body>(body)();
      detail::LeaveOperationFrame();
      return result;
    }
  } catch (const TErr& err) {
    if (err.IsError()) held = err;
  } catch (...) {
  }
  detail::LeaveOperationFrame();
  detail::ThrowHeld(held);
}
