// Sarvel_ exports: the radius correction table and the fixed-parameter file.

#include <string>

#include "api/export_frame.h"
#include "api/sarvel_api.h"
#include "engine/vrk_api.h"

namespace {

// The engine's insertion returns the new index; the host learns only whether it
// succeeded.
template <class Insert>
int32_t Inserted(Insert insert) {
  // The 1 is reached only when `insert` returns normally; an engine error or a missing main object
  // gives 0. A host that needs the position of the new entry asks for it with the matching index
  // function.
  return WithMain(0, 0, [&](TSarvelsMain& main) {
    insert(main);
    return 1;
  });
}

}  // namespace

extern "C" {

int32_t Sarvel_GetRadiusCorrTableSize(void) {
  // The lambda ignores the main object, but going through WithMain still matters: the main
  // object's constructor initialises the engine module that holds the table.
  return WithMain(0, 0, [](TSarvelsMain&) { return vrk_CE_GetRadiusTableSize(); });
}

bool Sarvel_RadiusCorrTableCopyToBuffer(void* buffer, int32_t size) {
  return WithMain(false, false, [&](TSarvelsMain& main) {
    // The cast only gives the untyped host buffer its byte type. `size` is passed on as the host
    // stated it, so it must not exceed the memory behind `buffer`.
    return main.RadiusCorrTableCopyToBuffer(static_cast<uint8_t*>(buffer), size);
  });
}

bool Sarvel_RadiusCorrTableCopyFromBuffer(const void* buffer, int32_t size) {
  return WithMain(false, false, [&](TSarvelsMain& main) {
    return main.RadiusCorrTableCopyFromBuffer(static_cast<const uint8_t*>(buffer), size);
  });
}

void Sarvel_ResetRadiusCorrTable(void) {
  WithMain([](TSarvelsMain& main) { main.ResetRadiusCorrTable(); });
}

bool Sarvel_LoadRadiusCorrTable(const char* file) {
  // Null has to be answered here because the main object takes a std::string, and building one
  // from a null pointer is undefined behaviour.
  if (file == nullptr) return false;
  return WithMain(false, false, [&](TSarvelsMain& main) { return main.LoadRadiusCorrTable(file); });
}

// A null file is an empty name, which the engine refuses.
bool Sarvel_SaveRadiusCorrTable(const char* file) {
  // TextArg turns null into empty text before the std::string is built, so this function needs no
  // null test of its own, unlike the load above.
  return WithMain(false, false,
                  [&](TSarvelsMain& main) { return main.SaveRadiusCorrTable(std::string(TextArg(file))); });
}

void Sarvel_DropRadiusCorrTable(void) {
  WithMain([](TSarvelsMain& main) { main.DropRadiusCorrTable(); });
}

int32_t Sarvel_RadiusCorrTableInsertReference(double radius) {
  // The lambda drops the index that the main object returns; Inserted reports 1 for whatever index
  // it was.
  return Inserted([&](TSarvelsMain& main) { main.RadiusCorrTableInsertReference(radius); });
}

int32_t Sarvel_RadiusCorrTableInsertResolution(double resolution) {
  return Inserted([&](TSarvelsMain& main) { main.RadiusCorrTableInsertResolution(resolution); });
}

void Sarvel_RadiusCorrTableDeleteReference(int32_t index) {
  WithMain([&](TSarvelsMain& main) { main.RadiusCorrTableDeleteReference(index); });
}

void Sarvel_RadiusCorrTableDeleteResolution(int32_t index) {
  WithMain([&](TSarvelsMain& main) { main.RadiusCorrTableDeleteResolution(index); });
}

void Sarvel_SetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex, double value) {
  // An engine error ends inside WithMain and the host is not told. To confirm that the value was
  // stored, read it back with Sarvel_GetRadiusCorrTableValue.
  WithMain([&](TSarvelsMain& main) { main.SetRadiusCorrTableValue(referenceIndex, resolutionIndex, value); });
}

// Never null: empty text without the main object or on failure.
const char* Sarvel_GetRadiusCorrTableFilename(void) {
  std::string& result = RadiusCorrTableFilenameResult();
  // The string is emptied first, so a failing call returns "" and not the name from an earlier
  // call.
  result.clear();
  WithMain([&](TSarvelsMain& main) { result = main.GetRadiusCorrTableFilename(); });
  // The pointer is taken only after the assignment, which may move the string's memory. c_str() of
  // an empty string still points to a terminated text, which is why this function never returns
  // null, whereas Sarvel_GetMeasProgramName does for empty text.
  return result.c_str();
}

int32_t Sarvel_GetRadiusCorrTableReferenceCount(void) {
  // 0 stands both for a table without references and for a failed call.
  return WithMain(0, 0, [](TSarvelsMain&) { return vrk_CE_GetRadiusCorrTableReferenceCount(); });
}

int32_t Sarvel_GetRadiusCorrTableResolutionCount(void) {
  return WithMain(0, 0, [](TSarvelsMain&) { return vrk_CE_GetRadiusCorrTableResolutionCount(); });
}

int32_t Sarvel_GetRadiusCorrTableReferenceIndex(double radius) {
  return WithMain(0, 0, [&](TSarvelsMain& main) { return main.GetRadiusCorrTableReferenceIndex(radius); });
}

int32_t Sarvel_GetRadiusCorrTableResolutionIndex(double resolution) {
  return WithMain(0, 0, [&](TSarvelsMain& main) { return main.GetRadiusCorrTableResolutionIndex(resolution); });
}

double Sarvel_GetRadiusCorrTableReferenceValue(int32_t index) {
  return WithMain(0.0, 0.0, [&](TSarvelsMain& main) { return main.GetRadiusCorrTableReferenceValue(index); });
}

double Sarvel_GetRadiusCorrTableResolutionValue(int32_t index) {
  return WithMain(0.0, 0.0, [&](TSarvelsMain& main) { return main.GetRadiusCorrTableResolutionValue(index); });
}

double Sarvel_GetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex) {
  return WithMain(0.0, 0.0, [&](TSarvelsMain& main) {
    // The fallback 0.0 looks like any other number, so a host should take its indices from the
    // count or index functions and not treat 0.0 as proof of an entry.
    return main.GetRadiusCorrTableValue(referenceIndex, resolutionIndex);
  });
}

double Sarvel_GetCorrectedRadius(double radius, double resolution) {
  // On failure the answer is 0.0, not the uncorrected radius. A host that computes on with the
  // result has to test for 0.0 first.
  return WithMain(0.0, 0.0, [&](TSarvelsMain& main) { return main.GetCorrectedRadius(radius, resolution); });
}

bool Sarvel_ReadFixedParameter(const char* file) {
  if (file == nullptr) return false;
  // This fills the same FixedParameters object that SetModulePath fills from the module folder. A
  // later Sarvel_SetModulePath reads that folder's file again and can replace what was loaded
  // here.
  return WithMain(false, false, [&](TSarvelsMain& main) { return main.FixedParameters.ReadFile(file); });
}

bool Sarvel_WriteFixedParameter(const char* file) {
  if (file == nullptr) return false;
  // The file receives the parameters currently held by the main object, whereas
  // Sarvel_WriteDefaultFixedParameter below writes the defaults.
  return WithMain(false, false, [&](TSarvelsMain& main) { return main.FixedParameters.WriteFile(file); });
}

void Sarvel_WriteDefaultFixedParameter(const char* file) {
  // With no result to return, a null name and a failed write look the same to the host as a
  // successful write.
  if (file == nullptr) return;
  WithMain([&](TSarvelsMain& main) { main.FixedParameters.WriteDefaultFile(file); });
}

}  // extern "C"
