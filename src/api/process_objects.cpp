// The library's process-wide objects. They all live in this one translation unit so
// that they are constructed in load order, before the loader notification runs, and
// destroyed in reverse order at unload. None of them reads a file.

#include <string>

#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/radius_correction.h"

namespace {

// Plain state without construction work.
TModuleFlags gModuleFlags;
TVersionRecord gModuleVersion;

// Engine objects, in load order.
std::string gRadiusCorrTableFilename;
TResultRadiusCorrection gRadiusCorrTable;
TParamArray gParamRegistry;

}  // namespace

TModuleFlags& ModuleFlags() { return gModuleFlags; }
TVersionRecord& ModuleVersion() { return gModuleVersion; }
std::string& RadiusCorrTableFilename() { return gRadiusCorrTableFilename; }
TResultRadiusCorrection& RadiusCorrTable() { return gRadiusCorrTable; }
TParamArray& ParamRegistry() { return gParamRegistry; }
