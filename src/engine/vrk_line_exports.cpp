// vrk_LB_: the line registry as hosts see it.

#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/vrk_api.h"

// Hands out the address of the engine's array, so the host sees the live samples and must not free
// them.
TArrayBase* vrk_LB_GetArrayPtr(int32_t id, int32_t cutLine) {
  CheckModuleReady();
  return &GetLineArray(id, cutLine);
}

bool vrk_LB_LineExists(int32_t id) {
  CheckModuleInitialised();
  return LineExists(id);
}

int32_t vrk_LB_GetArrayTypeID(int32_t id) {
  CheckModuleInitialised();
  return GetLineArrayTypeID(id);
}

bool vrk_LB_GetIsArray(int32_t id) {
  CheckModuleInitialised();
  return GetLineIsArray(id);
}

// The test comes first because GetLineArrayOfArrays is meant only for lines that hold one array
// per cut line; a single array answers -1.
int32_t vrk_LB_GetLineCount(int32_t id) {
  CheckModuleReady();
  return GetLineIsArray(id) ? GetLineArrayOfArrays(id).Count : -1;
}

// Counts the samples of the same array that vrk_LB_GetArrayPtr returns for these arguments, so it
// bounds a loop over that pointer.
int32_t vrk_LB_GetLineLen(int32_t id, int32_t cutLine) {
  CheckModuleReady();
  return GetLineArray(id, cutLine).Count;
}

std::string vrk_LB_GetLineName(int32_t id) {
  CheckModuleInitialised();
  return GetLineName(id);
}

int32_t vrk_LB_GetLineID(std::string name) {
  CheckModuleInitialised();
  return FindLineByName(name);
}

void vrk_LB_CreateArray(int32_t typeID, TArrayBase** target) {
  CheckModuleInitialised();
  CreateLineArray(typeID, false, target);
}
