/*
 * sarvels: the high-level interface (prefix Sarvel_) for hosts in C or C++.
 *
 * The host names a module folder, loads a measurement program, sets parameters by
 * identifier, hands Sarvel_Calculate a height image and reads the results back.
 * Every function is safe to call at any time after the library is loaded; none
 * throws. Functions that return a code return 0 or a negative five-digit code.
 *
 * Types: bool is one byte, int32_t a 32-bit int, double 64-bit, height samples
 * int16_t, mask bytes unsigned char. Text arguments are zero-terminated narrow
 * strings; a null text counts as empty text. Text results point into the library's
 * own strings and stay valid until the next call of the same function.
 *
 * Arrays are passed without their sizes: size them with the matching count
 * function after the same calculation (Sarvel_GetNumCutLineValues for the cut
 * lines, Sarvel_GetNumCenterLinePoints for the centre line and the chipping
 * characteristics, Sarvel_GetImageBufferSize for snapshots,
 * Sarvel_GetRadiusCorrTableSize for the radius table's image).
 *
 * This header uses only the C standard headers; the library's C++ classes are for
 * hosts of the low-level vrk_ interface.
 */
#ifndef SARVELS_SARVEL_API_H
#define SARVELS_SARVEL_API_H

#include <stdbool.h>
#include <stdint.h>

/* Hosts need no import decoration: a call through the import library of
   sarvels.dll reaches the function as well, and so does dlopen/LoadLibrary. */
#if defined(_WIN32)
#if defined(SARVELS_BUILDING_LIBRARY)
#define SARVEL_API __declspec(dllexport)
#else
#define SARVEL_API
#endif
#else
#define SARVEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Module, folders and measurement programs. */
SARVEL_API void Sarvel_SetModulePath(const char* folder);
SARVEL_API void Sarvel_SetMeasProgramPath(const char* folder);
SARVEL_API bool Sarvel_LoadMeasProgram(const char* name);
SARVEL_API void Sarvel_SaveMeasProgram(const char* name);
SARVEL_API void Sarvel_ListMeasurementPrograms(void);
SARVEL_API int32_t Sarvel_GetNumAvailableMeasProg(void);
SARVEL_API const char* Sarvel_GetMeasProgramName(int32_t index);

/* Calculation, result images and switches. */
SARVEL_API int32_t Sarvel_Calculate(const int16_t* height, const int16_t* second, int32_t sizeX, int32_t sizeY,
                                    double scaleX, double scaleY, double scaleZ);
SARVEL_API int16_t* Sarvel_PtrToResultProfileData(void);
SARVEL_API int16_t* Sarvel_PtrToResultCameraData(void);
SARVEL_API unsigned char* Sarvel_PtrToResultProfileValidData(void);
SARVEL_API void Sarvel_ClearAllData(bool keepSourceImages);
SARVEL_API int32_t Sarvel_GetLastError(void);
SARVEL_API void Sarvel_WriteDataInFile(bool on);
SARVEL_API void Sarvel_UseImageBuffer(bool on);

/* Parameters by identifier. The setters return 0, -1 (identifier not served or
   value refused) or -2 (no parameter set). */
SARVEL_API int32_t Sarvel_SetParameterBool(int32_t id, bool value);
SARVEL_API int32_t Sarvel_SetParameterInt(int32_t id, int32_t value);
SARVEL_API int32_t Sarvel_SetParameterFloat(int32_t id, double value);
SARVEL_API void Sarvel_SetParameterString(int32_t id, const char* text);
SARVEL_API bool Sarvel_GetParameterBool(int32_t id);
SARVEL_API int32_t Sarvel_GetParameterInt(int32_t id);
SARVEL_API double Sarvel_GetParameterFloat(int32_t id);
SARVEL_API const char* Sarvel_GetParameterString(int32_t id);

/* Results, cut lines, centre line, chipping and the slope histogram. */
SARVEL_API int32_t Sarvel_GetResult(int32_t resultId, double* value);
SARVEL_API int32_t Sarvel_GetResultLine(int32_t resultId, int32_t cutLine, double* value, bool* valid);
SARVEL_API bool Sarvel_ResultAvailable(int32_t resultId);
SARVEL_API bool Sarvel_ResultAvailableLine(int32_t resultId, int32_t cutLine);
SARVEL_API int32_t Sarvel_GetNumCutLines(void);
SARVEL_API int32_t Sarvel_GetNumCutLineValues(int32_t cutLine);
SARVEL_API int32_t Sarvel_GetCutLine(int32_t cutLine, double* x, double* z, int32_t zSource);
SARVEL_API int32_t Sarvel_GetCutLine3D(int32_t cutLine, int32_t origin, double* x, double* y, double* z,
                                       int32_t zSource);
SARVEL_API int32_t Sarvel_GetNumCenterLinePoints(void);
SARVEL_API int32_t Sarvel_GetNumChippingCharacteristicsPoints(void);
SARVEL_API bool Sarvel_GetCenterLine(double* x, double* y, double* z);
SARVEL_API bool Sarvel_GetChippingCharacteristics(double* x, double* z);
SARVEL_API int32_t Sarvel_GetNumSlopeYHistogramPoints(bool filtered);
SARVEL_API double Sarvel_GetSlopeYHistogramValue(int32_t index, bool filtered);
SARVEL_API int32_t Sarvel_GetNumSlopeYHistogramPeaks(void);
SARVEL_API int32_t Sarvel_GetNumSlopeYHistogramValleys(void);
SARVEL_API int32_t Sarvel_GetSlopeYHistogramPeakValue(int32_t index);
SARVEL_API int32_t Sarvel_GetSlopeYHistogramValleyValue(int32_t index);

/* Snapshots of the internal images: number 0 to 10, slot 0 to 9. */
SARVEL_API int32_t Sarvel_GetImageBufferSize(int32_t number, int32_t slot);
SARVEL_API int32_t Sarvel_GetImageBufferSizeX(int32_t number, int32_t slot);
SARVEL_API int32_t Sarvel_GetImageBufferSizeY(int32_t number, int32_t slot);
SARVEL_API double Sarvel_GetImageBufferScaleX(int32_t number, int32_t slot);
SARVEL_API double Sarvel_GetImageBufferScaleY(int32_t number, int32_t slot);
SARVEL_API double Sarvel_GetImageBufferScaleZ(int32_t number, int32_t slot);
SARVEL_API bool Sarvel_ImageBufferExists(int32_t number, int32_t slot);
SARVEL_API bool Sarvel_ImageBufferHasValidField(int32_t number, int32_t slot);
SARVEL_API bool Sarvel_GetImageBufferData(int32_t number, int32_t slot, int16_t* dst);
SARVEL_API bool Sarvel_GetImageBufferValid(int32_t number, int32_t slot, unsigned char* dst);

/* Radius correction table. */
SARVEL_API int32_t Sarvel_GetRadiusCorrTableSize(void);
SARVEL_API bool Sarvel_RadiusCorrTableCopyToBuffer(void* buffer, int32_t size);
SARVEL_API bool Sarvel_RadiusCorrTableCopyFromBuffer(const void* buffer, int32_t size);
SARVEL_API void Sarvel_ResetRadiusCorrTable(void);
SARVEL_API bool Sarvel_LoadRadiusCorrTable(const char* file);
SARVEL_API bool Sarvel_SaveRadiusCorrTable(const char* file);
SARVEL_API void Sarvel_DropRadiusCorrTable(void);
SARVEL_API int32_t Sarvel_RadiusCorrTableInsertReference(double radius);
SARVEL_API int32_t Sarvel_RadiusCorrTableInsertResolution(double resolution);
SARVEL_API void Sarvel_RadiusCorrTableDeleteReference(int32_t index);
SARVEL_API void Sarvel_RadiusCorrTableDeleteResolution(int32_t index);
SARVEL_API void Sarvel_SetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex, double value);
SARVEL_API const char* Sarvel_GetRadiusCorrTableFilename(void);
SARVEL_API int32_t Sarvel_GetRadiusCorrTableReferenceCount(void);
SARVEL_API int32_t Sarvel_GetRadiusCorrTableResolutionCount(void);
SARVEL_API int32_t Sarvel_GetRadiusCorrTableReferenceIndex(double radius);
SARVEL_API int32_t Sarvel_GetRadiusCorrTableResolutionIndex(double resolution);
SARVEL_API double Sarvel_GetRadiusCorrTableReferenceValue(int32_t index);
SARVEL_API double Sarvel_GetRadiusCorrTableResolutionValue(int32_t index);
SARVEL_API double Sarvel_GetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex);
SARVEL_API double Sarvel_GetCorrectedRadius(double radius, double resolution);

/* Fixed-parameter file ("Sarvels.ini"). */
SARVEL_API bool Sarvel_ReadFixedParameter(const char* file);
SARVEL_API bool Sarvel_WriteFixedParameter(const char* file);
SARVEL_API void Sarvel_WriteDefaultFixedParameter(const char* file);

#ifdef __cplusplus
}
#endif

#endif /* SARVELS_SARVEL_API_H */
