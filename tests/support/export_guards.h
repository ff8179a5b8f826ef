#pragma once
// The guards of the vrk_ exports: an initialised module for every export, and for
// the ones that change engine data or read what a running step writes, also a
// module that is not busy.

#include <functional>
#include <vector>

enum class ExportGuard { Initialised, Ready };

struct TGuardCase {
  const char* name;
  std::function<void()> call;
  ExportGuard guard;
};

// Each call fails with -21 on a module that is not initialised; while an operation
// runs, a Ready call fails with -9 and an Initialised call succeeds. The flags are
// put back after each call.
void ExpectGuards(const std::vector<TGuardCase>& cases);
