#include "engine/module.h"

void CheckModuleReady() {
  const TModuleFlags& flags = ModuleFlags();
  if (!flags.Initialised.load()) Fail(ErrorCode::NotInitialised);
  if (flags.Busy.load()) Fail(ErrorCode::Busy);
}

void CheckModuleInitialised() {
  if (!ModuleFlags().Initialised.load()) Fail(ErrorCode::NotInitialised);
}

void CheckUserBreak() {
  if (ModuleFlags().UserBreak.load()) Fail(ErrorCode::UserBreak);
}

namespace detail {

void EnterOperationFrame() {
  CheckModuleInitialised();
  TModuleFlags& flags = ModuleFlags();
  bool expected = false;
  if (!flags.Busy.compare_exchange_strong(expected, true)) Fail(ErrorCode::Busy);
  // Cleared only once the frame is ours: a refused caller must not clear the
  // break that the host set for the running operation.
  flags.UserBreak.store(false);
}

void LeaveOperationFrame() noexcept { ModuleFlags().Busy.store(false); }

void ThrowHeld(const TErr& held) { throw held; }

}  // namespace detail
