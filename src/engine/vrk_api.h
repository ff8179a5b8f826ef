#pragma once
// The engine's exported low-level interface (prefix vrk_). Every failure reaches
// the host as a thrown TErr; hosts are built against the same class definitions.

#include <cstdint>
#include <string>

#include "base/spatial_geometry.h"
#include "engine/param.h"
#include "imaging/valid_image.h"
#include "platform/export.h"

// Parameter buffer.
SARVELS_EXPORT bool vrk_PB_ValueExists(int32_t id);
SARVELS_EXPORT void vrk_PB_CreateParamVar(int32_t typeID, TBasicParam** target);
SARVELS_EXPORT void vrk_PB_GetValue(int32_t id, int32_t unused, TBasicParam& target);
SARVELS_EXPORT void vrk_PB_SetValue(int32_t id, int32_t unused, const TBasicParam& source);
SARVELS_EXPORT int32_t vrk_PB_GetValueTypeID(int32_t id);
SARVELS_EXPORT int32_t vrk_PB_GetValueGroupID(int32_t id);
SARVELS_EXPORT std::string vrk_PB_GetValueName(int32_t id);
SARVELS_EXPORT int32_t vrk_PB_GetValueID(std::string name);

// Image buffers.
SARVELS_EXPORT int32_t vrk_IB_Count();
SARVELS_EXPORT TImBufValid* vrk_IB_GetPtr(int32_t slot);
SARVELS_EXPORT int32_t vrk_IB_SearchID(const TImBufValid* image);
SARVELS_EXPORT int32_t vrk_IB_GetTag(int32_t slot);
SARVELS_EXPORT int32_t vrk_IB_SetTag(int32_t slot, int32_t tag);
SARVELS_EXPORT TdCS3D vrk_IB_GetCoordSystem();
SARVELS_EXPORT TdPoint3D vrk_IB_PointToLeveled(TdPoint3D p);
SARVELS_EXPORT TdPoint3D vrk_IB_PointToSrc(TdPoint3D p);

// Calculation engine: source images.
SARVELS_EXPORT void vrk_CE_CheckSrcImages();

// Module.
SARVELS_EXPORT void vrk_InitializeModule();
SARVELS_EXPORT bool vrk_IsModulInitialized();
SARVELS_EXPORT bool vrk_IsModulBusy();
SARVELS_EXPORT bool vrk_IsVersionValid();
SARVELS_EXPORT int32_t vrk_GetVersion();
SARVELS_EXPORT int32_t vrk_GetRevision();
SARVELS_EXPORT int32_t vrk_GetBuilt();
SARVELS_EXPORT void vrk_SetKeepMemory(bool ignored);
SARVELS_EXPORT bool vrk_IsKeepMemory();

// Calculation engine: user break, function states, selection and form type.
SARVELS_EXPORT void vrk_CE_SetUserBreak();
SARVELS_EXPORT void vrk_CE_ResetUserBreak();
SARVELS_EXPORT int32_t vrk_CE_GetFunctionState(int32_t group);
SARVELS_EXPORT int32_t vrk_CE_GetLastExecutedFunction();
SARVELS_EXPORT int32_t vrk_CE_SelectCalculations(int32_t mask);
SARVELS_EXPORT int32_t vrk_CE_GetCalculationSelection();
SARVELS_EXPORT int32_t vrk_CE_CheckFormType(bool correct);
