#pragma once
// Engine operations on the process-wide radius correction table. They raise TErr:
// -21 for a table that is not initialised, and the codes of each operation below.
//
// Two levels: the plain operations (used by the radius evaluation and the high-level
// interface, which guard themselves), and in namespace CE the bodies of the vrk_CE_
// exports of this family with their guards: "frame" runs the operation frame,
// "ready" CheckModuleReady alone (module.h).

#include <cstdint>
#include <string>

// Called first inside the frame of every export that edits the table, before the
// edit and whatever its outcome: it invalidates the results that depend on the table
// (the step dispatcher's ClearFrom(70)).
using TInvalidateResults = void (*)();

// Module initialisation: empties the table, marks it initialised, forgets the name.
void InitRadiusCorrection();

// -140 for an empty path; the file's failures: cannot open -148, wrong header -11,
// out of memory -2, any other (short, negative or oversized counts) -147. On success
// the name is remembered.
void LoadRadiusCorrTable(const std::string& path);
// -140 for an empty path; cannot create -160, short write -161, not initialised -21,
// out of memory -2. On success the name is remembered.
void SaveRadiusCorrTable(const std::string& path);

// Append an axis value with a preset row or column, sort, and return the index at
// which the value stands: -104 for a negative or non-finite value, -40 for 0 or a
// value already present, -2 when memory runs out (table unchanged).
int32_t RadiusCorrTableInsertReference(double value);
int32_t RadiusCorrTableInsertResolution(double value);
// -101 for an index outside.
void RadiusCorrTableDeleteReference(int32_t index);
void RadiusCorrTableDeleteResolution(int32_t index);
// -104 for a negative or non-finite value; -101 for an index outside. 0 is stored.
void SetRadiusCorrTableValue(int32_t ref, int32_t res, double value);

// The first index whose axis value equals `value` exactly; -1 when none.
int32_t GetRadiusCorrTableReferenceID(double value);
int32_t GetRadiusCorrTableResolutionID(double value);
// -101 for an index outside or a value below 0 (unset).
double GetRadiusCorrTableReferenceValue(int32_t index);
double GetRadiusCorrTableResolutionValue(int32_t index);
double GetRadiusCorrTableValue(int32_t ref, int32_t res);

// Replaces the table from the image saved by CopyFromBuffer with keep, when there is
// one, and releases it.
void ResetRadiusTable();

namespace CE {

void LoadRadiusCorrTable(const std::string& path, TInvalidateResults invalidate);  // frame
void DropRadiusCorrTable(TInvalidateResults invalidate);                           // frame
void SaveRadiusCorrTable(const std::string& path);                                  // frame
std::string GetRadiusCorrTableFilename();  // module initialised (-21)
int32_t RadiusCorrTableInsertReference(double value, TInvalidateResults invalidate);   // frame
int32_t RadiusCorrTableInsertResolution(double value, TInvalidateResults invalidate);  // frame
void RadiusCorrTableDeleteReference(int32_t index, TInvalidateResults invalidate);     // frame
void RadiusCorrTableDeleteResolution(int32_t index, TInvalidateResults invalidate);    // frame
void SetRadiusCorrTableValue(int32_t ref, int32_t res, double value, TInvalidateResults invalidate);  // frame
int32_t GetRadiusCorrTableReferenceID(double value);           // ready
int32_t GetRadiusCorrTableResolutionID(double value);          // ready
double GetRadiusCorrTableReferenceValue(int32_t index);        // ready
double GetRadiusCorrTableResolutionValue(int32_t index);       // ready
double GetRadiusCorrTableValue(int32_t ref, int32_t res);      // ready
int32_t GetRadiusCorrTableReferenceCount();                    // ready
int32_t GetRadiusCorrTableResolutionCount();                   // ready
int32_t GetRadiusTableSize();                                  // ready; the image size
double GetCorrectedRadius(double radius, double resolution);   // frame; radius x factor
bool CopyToBuffer(uint8_t* buffer, int32_t size);              // ready
bool CopyFromBuffer(const uint8_t* image, int32_t size, bool keep);  // ready
void ResetRadiusTable();                                       // ready

}  // namespace CE
