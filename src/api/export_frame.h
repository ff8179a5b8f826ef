#pragma once
// The frame of every Sarvel_ export: the main object first (its fixed result when
// it is missing), then the body, and no exception leaves. A body that returns a
// code has it mapped for the host.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "api/error_mapping.h"
#include "api/sarvels_main.h"
#include "base/error.h"
#include "base/error_codes.h"

// A text argument from the host; null is empty text.
inline std::string_view TextArg(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

// body(main) with the main object; `missing` without it, `failure` when the body
// throws. A body without result does nothing more in either case.
template <class Result, class Body>
Result WithMain(Result missing, Result failure, Body&& body) noexcept {
  TSarvelsMain* main = MainObject();
  if (main == nullptr) return missing;
  try {
    return body(*main);
  } catch (...) {
    return failure;
  }
}

template <class Body>
void WithMain(Body&& body) noexcept {
  TSarvelsMain* main = MainObject();
  if (main == nullptr) return;
  try {
    body(*main);
  } catch (...) {
  }
}

// What body() returns, or the code of the exception it throws (-1 for one that is
// no TErr, or a TErr without error code).
template <class Body>
int32_t InternalCodeOf(Body&& body) noexcept {
  try {
    return body();
  } catch (const TErr& err) {
    return err.IsError() ? err.Code : ErrorCode::Internal;
  } catch (...) {
    return ErrorCode::Internal;
  }
}

// The internal code of body(main) through MapErrorCode; -10102 without the main
// object.
template <class Body>
int32_t WithMainCode(int32_t defaultCode, Body&& body) noexcept {
  TSarvelsMain* main = MainObject();
  if (main == nullptr) return ReturnCode::MissingObject;
  return MapErrorCode(InternalCodeOf([&] { return body(*main); }), defaultCode);
}
