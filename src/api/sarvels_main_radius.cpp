// The main object's radius-table operations: the engine's table through its vrk_
// entries. Only load and save catch the engine's TErr.

#include "api/sarvels_main.h"
#include "engine/module.h"
#include "engine/vrk_api.h"

// The catch has to stay because the method is noexcept: an exception leaving it would end the
// process through std::terminate. A normal return counts as success, and any exception becomes
// false, so the caller learns that loading failed but not why.
bool TSarvelsMain::LoadRadiusCorrTable(const std::string& path) noexcept {
  try {
    vrk_CE_LoadRadiusCorrTable(path);
    return true;
  } catch (...) {
    return false;
  }
}

// Keeps the same contract as loading: true when the engine call returns, false for any exception,
// with the reason dropped.
bool TSarvelsMain::SaveRadiusCorrTable(const std::string& path) noexcept {
  try {
    vrk_CE_SaveRadiusCorrTable(path);
    return true;
  } catch (...) {
    return false;
  }
}

// Has no try block, so an exception from the engine would pass to the caller here, unlike in load
// and save.
void TSarvelsMain::DropRadiusCorrTable() { vrk_CE_DropRadiusCorrTable(); }
int32_t TSarvelsMain::RadiusCorrTableInsertReference(double radius) {
  return vrk_CE_RadiusCorrTableInsertReference(radius);
}
int32_t TSarvelsMain::RadiusCorrTableInsertResolution(double resolution) {
  return vrk_CE_RadiusCorrTableInsertResolution(resolution);
}
void TSarvelsMain::RadiusCorrTableDeleteReference(int32_t index) { vrk_CE_RadiusCorrTableDeleteReference(index); }
void TSarvelsMain::RadiusCorrTableDeleteResolution(int32_t index) { vrk_CE_RadiusCorrTableDeleteResolution(index); }
// The reference index comes first and the resolution index second, as in GetRadiusCorrTableValue.
// Both are int32_t, so swapped arguments would still compile.
void TSarvelsMain::SetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex, double value) {
  vrk_CE_SetRadiusCorrTableValue(referenceIndex, resolutionIndex, value);
}
std::string TSarvelsMain::GetRadiusCorrTableFilename() { return vrk_CE_GetRadiusCorrTableFilename(); }
// Returns the engine's ID unchanged as the index, without a range test here.
int32_t TSarvelsMain::GetRadiusCorrTableReferenceIndex(double radius) {
  return vrk_CE_GetRadiusCorrTableReferenceID(radius);
}
int32_t TSarvelsMain::GetRadiusCorrTableResolutionIndex(double resolution) {
  return vrk_CE_GetRadiusCorrTableResolutionID(resolution);
}
double TSarvelsMain::GetRadiusCorrTableReferenceValue(int32_t index) {
  return vrk_CE_GetRadiusCorrTableReferenceValue(index);
}
double TSarvelsMain::GetRadiusCorrTableResolutionValue(int32_t index) {
  return vrk_CE_GetRadiusCorrTableResolutionValue(index);
}
double TSarvelsMain::GetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex) {
  return vrk_CE_GetRadiusCorrTableValue(referenceIndex, resolutionIndex);
}
double TSarvelsMain::GetCorrectedRadius(double radius, double resolution) {
  return vrk_CE_GetCorrectedRadius(radius, resolution);
}
bool TSarvelsMain::RadiusCorrTableCopyToBuffer(uint8_t* buffer, int32_t size) {
  return vrk_CE_CopyToBuffer(buffer, size);
}
bool TSarvelsMain::RadiusCorrTableCopyFromBuffer(const uint8_t* buffer, int32_t size) {
  // The third argument is fixed to true, so callers of this method cannot choose it.
  return vrk_CE_CopyFromBuffer(buffer, size, true);
}
void TSarvelsMain::ResetRadiusCorrTable() { vrk_CE_ResetRadiusTable(); }
