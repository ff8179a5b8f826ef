#pragma once
// Error codes shared by all parts of the library. Every failure is one of these,
// thrown as TErr; subsystems with codes of their own name them beside their code.

#include <cstdint>

namespace ErrorCode {
inline constexpr int32_t None = 0;
inline constexpr int32_t Internal = -1;            // inner failure, foreign exception
inline constexpr int32_t OutOfMemory = -2;
inline constexpr int32_t UserBreak = -3;
inline constexpr int32_t Busy = -9;
inline constexpr int32_t RadiusFileHeader = -11;
inline constexpr int32_t NotInitialised = -21;
inline constexpr int32_t InitialisedTwice = -22;
inline constexpr int32_t TooFewValues = -27;       // also: a step's prerequisite not met
inline constexpr int32_t FormTypeContradiction = -29;
inline constexpr int32_t RadiusTableValue = -40;   // value 0 or already present
inline constexpr int32_t FormTypeExcludes = -41;
inline constexpr int32_t ImageOperation = -53;
inline constexpr int32_t InputImageEmpty = -73;
inline constexpr int32_t AnalysisImpossible = -77;
inline constexpr int32_t InvalidArgument = -100;
inline constexpr int32_t IndexOutOfRange = -101;   // also: element missing
inline constexpr int32_t NullPointer = -103;
inline constexpr int32_t UnusableValue = -104;
inline constexpr int32_t RegistryBuiltTwice = -105;
inline constexpr int32_t ProgramFileMissing = -106;
inline constexpr int32_t ProgramFileWrite = -107;  // a measurement program file cannot be written
inline constexpr int32_t UnexpectedType = -113;
inline constexpr int32_t UnknownTypeId = -114;
inline constexpr int32_t NoData = -116;
inline constexpr int32_t MaskSizeMismatch = -117;
inline constexpr int32_t RoiEmpty = -118;
inline constexpr int32_t RoiInverted = -119;
inline constexpr int32_t RoiOutside = -120;
inline constexpr int32_t ImageSizeOrScale = -121;
inline constexpr int32_t NoValidity = -122;
inline constexpr int32_t IndexOutside = -123;
inline constexpr int32_t WrongType = -124;
inline constexpr int32_t RadiusFileNameEmpty = -140;
inline constexpr int32_t RadiusFileRead = -147;
inline constexpr int32_t RadiusFileOpen = -148;
inline constexpr int32_t RadiusFileCreate = -160;
inline constexpr int32_t RadiusFileWrite = -161;
}  // namespace ErrorCode

// Module numbers that failure frames stamp into a TErr.
namespace ErrorModule {
inline constexpr int32_t None = 0;
inline constexpr int32_t ImageFunctions = 9;
inline constexpr int32_t RegressionLines = 20;
}  // namespace ErrorModule
