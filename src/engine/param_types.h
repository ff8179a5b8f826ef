#pragma once
// Element types of the engine parameters by type ID.

#include <cstdint>

#include "base/plane_geometry.h"

// The 32-bit "long" and "unsigned long" of type IDs 1005 and 1008. They are types
// of their own on every build, so that a parameter of one never passes the type
// test of an int or uint32_t parameter of the same size.
enum class Long32 : int32_t {};
enum class ULong32 : uint32_t {};

namespace ParamType {
inline constexpr int32_t Bool = 1001;
inline constexpr int32_t Char = 1002;
inline constexpr int32_t Short = 1003;
inline constexpr int32_t Int = 1004;
inline constexpr int32_t Long = 1005;
inline constexpr int32_t Double = 1006;
inline constexpr int32_t UShort = 1007;
inline constexpr int32_t ULong = 1008;
inline constexpr int32_t Int64 = 1009;
inline constexpr int32_t Point = 1010;
inline constexpr int32_t Line = 1011;
inline constexpr int32_t Rect = 1012;
inline constexpr int32_t First = Bool;
inline constexpr int32_t Last = Rect;
}  // namespace ParamType

// The element type of each type ID.
template <int32_t TypeID> struct TParamElement;
template <> struct TParamElement<ParamType::Bool> { using type = bool; };
template <> struct TParamElement<ParamType::Char> { using type = signed char; };
template <> struct TParamElement<ParamType::Short> { using type = int16_t; };
template <> struct TParamElement<ParamType::Int> { using type = int32_t; };
template <> struct TParamElement<ParamType::Long> { using type = Long32; };
template <> struct TParamElement<ParamType::Double> { using type = double; };
template <> struct TParamElement<ParamType::UShort> { using type = uint16_t; };
template <> struct TParamElement<ParamType::ULong> { using type = ULong32; };
template <> struct TParamElement<ParamType::Int64> { using type = int64_t; };
template <> struct TParamElement<ParamType::Point> { using type = TdPoint2D; };
template <> struct TParamElement<ParamType::Line> { using type = TdLine2D; };
template <> struct TParamElement<ParamType::Rect> { using type = TdRect2D; };
