/*
 * Declares the flat function set through which a host drives the engine: parameters, image, line
 * and result buffers, and the calculation steps. Items are addressed by integer ids, slots or
 * indexes, and the definitions mostly run a module guard and then forward to the engine. A host
 * calls vrk_InitializeModule first, then hands over source images and parameters, runs steps with
 * vrk_CE_RunFunction and reads lines and results back. Strings and class objects cross the
 * boundary by value, so host and engine need compatible C++ runtimes.
 */
#pragma once
// The engine's exported low-level interface (prefix vrk_). Every failure reaches
// the host as a thrown TErr; hosts are built against the same class definitions.

#include <cstdint>
#include <string>

#include "base/arrays.h"
#include "base/spatial_geometry.h"
#include "base/statistics.h"
#include "engine/param.h"
#include "imaging/valid_image.h"
#include "platform/export.h"

// Parameter buffer.
SARVELS_EXPORT bool vrk_PB_ValueExists(int32_t id);
// The new object is delivered through `target`, and only its type can be chosen here; id, name and
// flags are fixed by the definition.
SARVELS_EXPORT void vrk_PB_CreateParamVar(int32_t typeID, TBasicParam** target);
// The second argument is ignored, here and in vrk_PB_SetValue, so its value has no effect.
SARVELS_EXPORT void vrk_PB_GetValue(int32_t id, int32_t unused, TBasicParam& target);
SARVELS_EXPORT void vrk_PB_SetValue(int32_t id, int32_t unused, const TBasicParam& source);
SARVELS_EXPORT int32_t vrk_PB_GetValueTypeID(int32_t id);
SARVELS_EXPORT int32_t vrk_PB_GetValueGroupID(int32_t id);
SARVELS_EXPORT std::string vrk_PB_GetValueName(int32_t id);
SARVELS_EXPORT int32_t vrk_PB_GetValueID(std::string name);

// Image buffers.
SARVELS_EXPORT int32_t vrk_IB_Count();
// Points at the engine's own image, not a copy. The engine deletes it, so a host must not.
SARVELS_EXPORT TImBufValid* vrk_IB_GetPtr(int32_t slot);
SARVELS_EXPORT int32_t vrk_IB_SearchID(const TImBufValid* image);
SARVELS_EXPORT int32_t vrk_IB_GetTag(int32_t slot);
// Returns `slot`, not the previous tag.
SARVELS_EXPORT int32_t vrk_IB_SetTag(int32_t slot, int32_t tag);
SARVELS_EXPORT TdCS3D vrk_IB_GetCoordSystem();
SARVELS_EXPORT TdPoint3D vrk_IB_PointToLeveled(TdPoint3D p);
SARVELS_EXPORT TdPoint3D vrk_IB_PointToSrc(TdPoint3D p);

// Calculation engine: source images.
SARVELS_EXPORT void vrk_CE_CheckSrcImages();

// Module.
SARVELS_EXPORT void vrk_InitializeModule();
// Can be asked before vrk_InitializeModule, because it runs no guard.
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
// Needs only an initialised module, so it can be called from another thread while a step runs.
SARVELS_EXPORT void vrk_CE_ResetUserBreak();
SARVELS_EXPORT int32_t vrk_CE_GetFunctionState(int32_t group);
SARVELS_EXPORT int32_t vrk_CE_GetLastExecutedFunction();
SARVELS_EXPORT int32_t vrk_CE_SelectCalculations(int32_t mask);
SARVELS_EXPORT int32_t vrk_CE_GetCalculationSelection();
// Answers 0 when nothing is wrong, the form-type violations if there are some, or else 0x0FFFFFFF
// when only the calculation selection is at odds with the form type.
SARVELS_EXPORT int32_t vrk_CE_CheckFormType(bool correct);
// Line buffers.
SARVELS_EXPORT TArrayBase* vrk_LB_GetArrayPtr(int32_t id, int32_t cutLine);
SARVELS_EXPORT bool vrk_LB_LineExists(int32_t id);
SARVELS_EXPORT int32_t vrk_LB_GetArrayTypeID(int32_t id);
SARVELS_EXPORT bool vrk_LB_GetIsArray(int32_t id);
// Answers -1 for a line that is not an array of arrays, which keeps it apart from an empty one
// with count 0.
SARVELS_EXPORT int32_t vrk_LB_GetLineCount(int32_t id);
SARVELS_EXPORT int32_t vrk_LB_GetLineLen(int32_t id, int32_t cutLine);
SARVELS_EXPORT std::string vrk_LB_GetLineName(int32_t id);
SARVELS_EXPORT int32_t vrk_LB_GetLineID(std::string name);
SARVELS_EXPORT void vrk_LB_CreateArray(int32_t typeID, TArrayBase** target);

// Result buffer.
SARVELS_EXPORT void vrk_RB_SetDispTag(int32_t index, int32_t tag);
SARVELS_EXPORT void vrk_RB_ResetAllDispTags();
// Like the other display setters, it changes one field under the slot lock and is allowed while a
// step writes results.
SARVELS_EXPORT void vrk_RB_SetDispUnitFactor(int32_t index, double factor);
SARVELS_EXPORT void vrk_RB_SetDispUnit(int32_t index, std::string unit);
SARVELS_EXPORT void vrk_RB_SetDispDecimals(int32_t index, int32_t decimals);
SARVELS_EXPORT void vrk_RB_ResetDisp(int32_t index);
// Value and use flag are stored together under one lock, so a reader never sees a new nominal with
// the old flag. The rating stays as it was until vrk_RB_ExecRating or a new evaluation.
SARVELS_EXPORT void vrk_RB_SetNominal(int32_t index, double value, bool use);
SARVELS_EXPORT void vrk_RB_SetLowLimit(int32_t index, double value, bool use);
SARVELS_EXPORT void vrk_RB_SetHighLimit(int32_t index, double value, bool use);
// A mode outside kNotRatedMode to kHighestHostRateMode fails as an invalid argument before the
// slot is written, so the old mode stays.
SARVELS_EXPORT void vrk_RB_SetRateMode(int32_t index, int32_t mode);
SARVELS_EXPORT void vrk_RB_ResetRateMode(int32_t index);
SARVELS_EXPORT void vrk_RB_ExecRating(int32_t index);
// Returns a copy, so later writes to the slot do not show in it; call again for fresh values.
SARVELS_EXPORT TStats vrk_RB_GetResult(int32_t index);

// Rating-exclude counts.
SARVELS_EXPORT int32_t vrk_CE_GetRatingExclude(int32_t bit);

// Invalidating entries and the step runner.
SARVELS_EXPORT void vrk_SetToDefaults(int32_t group);
SARVELS_EXPORT void vrk_IB_SetCoordSystem(TdCS3D cs);
SARVELS_EXPORT void vrk_IB_ResetCoordSystem();
// Either pointer may be null, and that image is then not copied. The check that follows still
// requires a height image in its slot.
SARVELS_EXPORT void vrk_CE_SetSrcImages(const TImBuf* height, const TImBuf* second);
SARVELS_EXPORT void vrk_CE_ClearAllData(bool keepSourceImages);
// A mode of -1 only clears from `step` onward and runs nothing.
SARVELS_EXPORT void vrk_CE_RunFunction(int32_t step, int32_t mode);
SARVELS_EXPORT int32_t vrk_CE_SetRatingExclude(int32_t mask, int32_t count);
SARVELS_EXPORT void vrk_CE_RecalcRatingExclude(int32_t mask);

// Cut-line samples in leveled coordinates.
SARVELS_EXPORT TdPoint3D vrk_LB_LinePointToLeveled(int32_t lineID, int32_t cutLine, int32_t sample);
// Takes a free coordinate pair instead of a sample index; `xz.y` carries the second coordinate of
// the pair.
SARVELS_EXPORT TdPoint3D vrk_LB_LineCoordToLeveled(int32_t cutLine, TdPoint2D xz);

// Radius correction table.
SARVELS_EXPORT void vrk_CE_LoadRadiusCorrTable(std::string path);
SARVELS_EXPORT void vrk_CE_DropRadiusCorrTable();
SARVELS_EXPORT std::string vrk_CE_GetRadiusCorrTableFilename();
SARVELS_EXPORT void vrk_CE_SaveRadiusCorrTable(std::string path);
SARVELS_EXPORT int32_t vrk_CE_RadiusCorrTableInsertReference(double value);
SARVELS_EXPORT int32_t vrk_CE_RadiusCorrTableInsertResolution(double value);
SARVELS_EXPORT void vrk_CE_RadiusCorrTableDeleteReference(int32_t index);
SARVELS_EXPORT void vrk_CE_RadiusCorrTableDeleteResolution(int32_t index);
SARVELS_EXPORT void vrk_CE_SetRadiusCorrTableValue(int32_t ref, int32_t res, double value);
// Goes from a value to its position on the table's axis; vrk_CE_GetRadiusCorrTableReferenceValue
// goes the other way.
SARVELS_EXPORT int32_t vrk_CE_GetRadiusCorrTableReferenceID(double value);
SARVELS_EXPORT int32_t vrk_CE_GetRadiusCorrTableResolutionID(double value);
SARVELS_EXPORT double vrk_CE_GetRadiusCorrTableReferenceValue(int32_t index);
SARVELS_EXPORT double vrk_CE_GetRadiusCorrTableResolutionValue(int32_t index);
// Takes positions on the two axes, not the reference and resolution values themselves.
SARVELS_EXPORT double vrk_CE_GetRadiusCorrTableValue(int32_t ref, int32_t res);
SARVELS_EXPORT double vrk_CE_GetCorrectedRadius(double radius, double resolution);
SARVELS_EXPORT bool vrk_CE_CopyToBuffer(uint8_t* buffer, int32_t size);
SARVELS_EXPORT bool vrk_CE_CopyFromBuffer(const uint8_t* image, int32_t size, bool keep);
SARVELS_EXPORT void vrk_CE_ResetRadiusTable();
SARVELS_EXPORT int32_t vrk_CE_GetRadiusCorrTableReferenceCount();
SARVELS_EXPORT int32_t vrk_CE_GetRadiusCorrTableResolutionCount();
SARVELS_EXPORT int32_t vrk_CE_GetRadiusTableSize();
