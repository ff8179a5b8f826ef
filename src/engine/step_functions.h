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
