#pragma once
// Failure frame: runs a body and passes any failure on as a TErr. A TErr keeps all
// its fields; any other exception becomes code -1. The module number is stamped
// only when the error does not carry one yet, so the innermost frame wins. A TErr
// whose code is not an error (0 or above) ends the body without a failure.

#include <type_traits>
#include <utility>

#include "base/error.h"
#include "base/error_codes.h"

template <class Body>
auto RunInFailureFrame(int32_t module, Body&& body) -> std::invoke_result_t<Body> {
  using Result = std::invoke_result_t<Body>;
  TErr held;
  try {
    return std::forward<Body>(body)();
  } catch (const TErr& err) {
    held = err;
  } catch (...) {
    held = TErr(ErrorCode::Internal);
  }
  if (!held.IsError()) {
    if constexpr (std::is_void_v<Result>) return;
    else return Result{};
  }
  if (held.Module == 0) held.Module = module;
  throw held;
}
