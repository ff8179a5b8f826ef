// The library's process-wide objects. They all live in this one translation unit so
// that they are constructed in load order, before the loader notification runs, and
// destroyed in reverse order at unload. None of them reads a file.

#include "engine/module.h"
#include "engine/param_registry.h"

namespace {

// Plain state without construction work.
TModuleFlags gModuleFlags;
TVersionRecord gModuleVersion;

// Engine objects, in load order.
TParamArray gParamRegistry;

}  // namespace

TModuleFlags& ModuleFlags() { return gModuleFlags; }
TVersionRecord& ModuleVersion() { return gModuleVersion; }
TParamArray& ParamRegistry() { return gParamRegistry; }
