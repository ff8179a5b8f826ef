#pragma once
// The codes of the high-level interface and MapErrorCode, which turns an internal
// code (a TErr code, or one of the codes below) into the five-digit return code a
// host sees.

#include <cstdint>

// Internal codes that the high-level operations return directly.
namespace ApiCode {
inline constexpr int32_t StatisticsImpossible = -2501;  // contour-element statistics
inline constexpr int32_t UnusableArgument = -2502;
inline constexpr int32_t NotAvailable = -2504;          // result not available
inline constexpr int32_t CutLineOutside = -2505;
inline constexpr int32_t NotComputed = -2506;           // evaluation not computed, value unreadable
inline constexpr int32_t NotServed = -2507;             // result identifier not served here
inline constexpr int32_t NoCutLineData = -2531;
inline constexpr int32_t Preprocessing = -1583;         // step 1, 10 or 20 failed
}  // namespace ApiCode

// Return codes of their own.
namespace ReturnCode {
inline constexpr int32_t NotInitialised = -10001;
inline constexpr int32_t MissingObject = -10102;  // also: no main object
inline constexpr int32_t Unexpected = -10103;
inline constexpr int32_t CalculateDefault = -11580;
inline constexpr int32_t ResultDefault = -12506;
inline constexpr int32_t CutLineDefault = -12531;
}  // namespace ReturnCode

// The offset between an internal code of the interface's own ranges and its
// return code.
inline constexpr int32_t kMappedOffset = 10000;

// 0 stays 0; -1 gives -10103; -20 and -21 give -10001; -103 gives -10102; the
// interface's own ranges are lowered by 10000; codes already mapped pass unchanged;
// any other code gives defaultCode when it is negative, else -10103.
int32_t MapErrorCode(int32_t code, int32_t defaultCode) noexcept;
