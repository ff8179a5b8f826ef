/*
 * Turns an array type ID into a new, empty array: NewArrayOfType searches kArrayClasses for the ID
 * and calls the Make function stored beside it.
 */
#include "base/array_factory.h"

#include <new>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/profile_line.h"

namespace {

template <class Array>
TArrayBase* Make() {
  return new (std::nothrow) Array();
}

struct TArrayClass {
  int32_t typeId;
  TArrayBase* (*make)();
};

constexpr TArrayClass kArrayClasses[] = {
    {ArrayTypeId::Bool, Make<TBoolAr>},       {ArrayTypeId::Short, Make<TShortAr>},
    {ArrayTypeId::Int, Make<TIntAr>},         {ArrayTypeId::Int64, Make<TInt64Ar>},
    {ArrayTypeId::Float, Make<TFloatAr>},     {ArrayTypeId::Double, Make<TDoubleAr>},
    {ArrayTypeId::Point2D, Make<TdPoint2DAr>}, {ArrayTypeId::Line2D, Make<TdLine2DAr>},
    {ArrayTypeId::ProfileLine, Make<TdLBuffer>}, {ArrayTypeId::Stats, Make<TCuStatsAr>},
};

}  // namespace

std::unique_ptr<TArrayBase> NewArrayOfType(int32_t typeId) {
  for (const TArrayClass& c : kArrayClasses) {
    if (c.typeId != typeId) continue;
    std::unique_ptr<TArrayBase> array(c.make());
    // Make uses nothrow new and returns null when memory runs out. Turning that into an engine
    // error here means that callers never receive a null pointer.
    if (!array) Fail(ErrorCode::OutOfMemory);
    return array;
  }
  Fail(ErrorCode::UnknownTypeId);
}
