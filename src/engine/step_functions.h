#pragma once
// The step functions the library provides, by step ID. The steps sit above the
// engine, so the list is defined with them (src/steps/step_bindings.cpp).

#include <cstdint>
#include <span>

#include "engine/step_dispatcher.h"

struct TStepBinding {
  int32_t Step;
  TStepFunction Function;
};

std::span<const TStepBinding> LibraryStepFunctions();

// Whether `bindings` binds every step of kStepRows exactly once and nothing else;
// step_bindings.cpp checks its list with it at compile time.
constexpr bool BindsEveryStepOnce(std::span<const TStepBinding> bindings) {
  if (bindings.size() != std::size(kStepRows)) return false;
  for (const TStepRow& row : kStepRows) {
    int32_t found = 0;
    for (const TStepBinding& binding : bindings) {
      if (binding.Step == row.Step) ++found;
    }
    if (found != 1) return false;
  }
  return true;
}
