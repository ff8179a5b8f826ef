// vrk_PB_: the parameter registry as hosts see it.

#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/vrk_api.h"

bool vrk_PB_ValueExists(int32_t id) {
  CheckModuleInitialised();
  return ParamExists(id);
}

// The host picks only the type; the -1, the empty name and both false flags are the same for each
// variable made this way.
void vrk_PB_CreateParamVar(int32_t typeID, TBasicParam** target) {
  CheckModuleInitialised();
  CreateParam(typeID, -1, std::string(), false, false, target);
}

// Copies into an object the host already has, for instance one from vrk_PB_CreateParamVar.
void vrk_PB_GetValue(int32_t id, int32_t, TBasicParam& target) {
  CheckModuleInitialised();
  CopyParam(id, target);
}

// Writing takes the stricter ready guard, while the reading entries need only an initialised
// module.
void vrk_PB_SetValue(int32_t id, int32_t, const TBasicParam& source) {
  CheckModuleReady();
  AssignParamValue(id, source);
}

int32_t vrk_PB_GetValueTypeID(int32_t id) {
  CheckModuleInitialised();
  return GetParamTypeID(id);
}

int32_t vrk_PB_GetValueGroupID(int32_t id) {
  CheckModuleInitialised();
  return GetParamGroupID(id);
}

std::string vrk_PB_GetValueName(int32_t id) {
  CheckModuleInitialised();
  return GetParamName(id);
}

int32_t vrk_PB_GetValueID(std::string name) {
  CheckModuleInitialised();
  return FindParamByName(name);
}
