#pragma once
// Creation of the dynamic arrays by array type ID, the number by which the line
// registry and vrk_ hosts name an array class.

#include <cstdint>
#include <memory>

#include "base/arrays.h"
#include "base/profile_line.h"

namespace ArrayTypeId {
inline constexpr int32_t Bool = kArrayClassOf<bool>.typeId;            // 2001
inline constexpr int32_t Short = kArrayClassOf<int16_t>.typeId;        // 2002
inline constexpr int32_t Int = kArrayClassOf<int32_t>.typeId;          // 2003
inline constexpr int32_t Int64 = kArrayClassOf<int64_t>.typeId;        // 2004
inline constexpr int32_t Float = kArrayClassOf<float>.typeId;          // 2005
inline constexpr int32_t Double = kArrayClassOf<double>.typeId;        // 2006
inline constexpr int32_t Point2D = kArrayClassOf<TdPoint2D>.typeId;    // 2007
inline constexpr int32_t Line2D = kArrayClassOf<TdLine2D>.typeId;      // 2008
inline constexpr int32_t ProfileLine = 2009;                            // TdLBuffer
inline constexpr int32_t Stats = kArrayClassOf<TCustomStats>.typeId;  // 2010
inline constexpr int32_t First = Bool;
inline constexpr int32_t Last = Stats;
}  // namespace ArrayTypeId

// The array type ID of an array class, for tables written in class names.
template <class Array>
inline constexpr int32_t kArrayTypeIdOf = kArrayClassOf<typename Array::Element>.typeId;
template <>
inline constexpr int32_t kArrayTypeIdOf<TdLBuffer> = ArrayTypeId::ProfileLine;

// A new, empty array of the class of typeId; -114 for an ID outside 2001 to 2010,
// -2 when memory runs out.
std::unique_ptr<TArrayBase> NewArrayOfType(int32_t typeId);
