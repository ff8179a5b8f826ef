// vrk_CE_ radius correction table: the table's operations behind their guards.
// Every edit invalidates the six evaluations first.

#include "engine/invalidation.h"
#include "engine/radius_table_ops.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"

namespace {
// Fixes the step so that the table operations can take a callback without arguments and need not
// know step ids. The entries below pass it on without calling it, so each operation controls when
// the evaluations are cleared.
void InvalidateEvaluations() { ClearFrom(StepId::Evaluations); }
}  // namespace

void vrk_CE_LoadRadiusCorrTable(std::string path) { CE::LoadRadiusCorrTable(path, InvalidateEvaluations); }
void vrk_CE_DropRadiusCorrTable() { CE::DropRadiusCorrTable(InvalidateEvaluations); }
std::string vrk_CE_GetRadiusCorrTableFilename() { return CE::GetRadiusCorrTableFilename(); }
// Takes no callback, because writing the table to a file leaves the evaluations as they are.
void vrk_CE_SaveRadiusCorrTable(std::string path) { CE::SaveRadiusCorrTable(path); }

// The returned number comes straight from the table operation. An index a host stored earlier
// should be looked up again after an insert or delete on the same axis.
int32_t vrk_CE_RadiusCorrTableInsertReference(double value) {
  return CE::RadiusCorrTableInsertReference(value, InvalidateEvaluations);
}
int32_t vrk_CE_RadiusCorrTableInsertResolution(double value) {
  return CE::RadiusCorrTableInsertResolution(value, InvalidateEvaluations);
}
void vrk_CE_RadiusCorrTableDeleteReference(int32_t index) {
  CE::RadiusCorrTableDeleteReference(index, InvalidateEvaluations);
}
void vrk_CE_RadiusCorrTableDeleteResolution(int32_t index) {
  CE::RadiusCorrTableDeleteResolution(index, InvalidateEvaluations);
}
// `ref` and `res` are axis indexes, and `value` is the entry where they meet. It takes the
// callback because corrected radii depend on the table's entries.
void vrk_CE_SetRadiusCorrTableValue(int32_t ref, int32_t res, double value) {
  CE::SetRadiusCorrTableValue(ref, res, value, InvalidateEvaluations);
}

// These lookups take no callback because they only read: the ID functions turn an axis value into
// an index, and the Value functions turn an index back.
int32_t vrk_CE_GetRadiusCorrTableReferenceID(double value) { return CE::GetRadiusCorrTableReferenceID(value); }
int32_t vrk_CE_GetRadiusCorrTableResolutionID(double value) { return CE::GetRadiusCorrTableResolutionID(value); }
double vrk_CE_GetRadiusCorrTableReferenceValue(int32_t index) { return CE::GetRadiusCorrTableReferenceValue(index); }
double vrk_CE_GetRadiusCorrTableResolutionValue(int32_t index) {
  return CE::GetRadiusCorrTableResolutionValue(index);
}
double vrk_CE_GetRadiusCorrTableValue(int32_t ref, int32_t res) { return CE::GetRadiusCorrTableValue(ref, res); }
double vrk_CE_GetCorrectedRadius(double radius, double resolution) {
  return CE::GetCorrectedRadius(radius, resolution);
}
// `size` tells the operation how large the host's buffer is. The bool result is passed through, so
// a host must test it as well as catch errors.
bool vrk_CE_CopyToBuffer(uint8_t* buffer, int32_t size) { return CE::CopyToBuffer(buffer, size); }
bool vrk_CE_CopyFromBuffer(const uint8_t* image, int32_t size, bool keep) {
  return CE::CopyFromBuffer(image, size, keep);
}
void vrk_CE_ResetRadiusTable() { CE::ResetRadiusTable(); }
int32_t vrk_CE_GetRadiusCorrTableReferenceCount() { return CE::GetRadiusCorrTableReferenceCount(); }
int32_t vrk_CE_GetRadiusCorrTableResolutionCount() { return CE::GetRadiusCorrTableResolutionCount(); }
int32_t vrk_CE_GetRadiusTableSize() { return CE::GetRadiusTableSize(); }
