// The library's process-wide objects. They all live in this one translation unit so
// that they are constructed in load order, before the loader notification runs, and
// destroyed in reverse order at unload. None of them reads a file.

#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/result_buffer.h"

namespace {

// Plain state without construction work.
TModuleFlags gModuleFlags;
TVersionRecord gModuleVersion;
TEngineState gEngineState;

// Engine objects, in load order.

// Typed receivers, one per type ID 1001 to 1010, for reading engine parameters by
// type.
TParam<bool> gProtoBool(ParamType::Bool);
TParam<signed char> gProtoChar(ParamType::Char);
TParam<int16_t> gProtoShort(ParamType::Short);
TParam<int32_t> gProtoInt(ParamType::Int);
TParam<Long32> gProtoLong(ParamType::Long);
TParam<double> gProtoDouble(ParamType::Double);
TParam<uint16_t> gProtoUShort(ParamType::UShort);
TParam<ULong32> gProtoULong(ParamType::ULong);
TParam<int64_t> gProtoInt64(ParamType::Int64);
TParam<TdPoint2D> gProtoPoint(ParamType::Point);

TLineRegistry gLineRegistry;
TParamArray gParamRegistry;
TResultBuffer gResultBuffer;

TBasicParam* const kPrototypes[] = {&gProtoBool,   &gProtoChar,   &gProtoShort, &gProtoInt,
                                    &gProtoLong,   &gProtoDouble, &gProtoUShort, &gProtoULong,
                                    &gProtoInt64, &gProtoPoint};

}  // namespace

TModuleFlags& ModuleFlags() { return gModuleFlags; }
TVersionRecord& ModuleVersion() { return gModuleVersion; }
TEngineState& EngineState() { return gEngineState; }
TLineRegistry& LineRegistry() { return gLineRegistry; }
TParamArray& ParamRegistry() { return gParamRegistry; }
TResultBuffer& ResultBuffer() { return gResultBuffer; }

TBasicParam& ParamPrototype(int32_t typeID) {
  if (typeID < ParamType::Bool || typeID > ParamType::Point) Fail(ErrorCode::UnknownTypeId);
  return *kPrototypes[typeID - ParamType::Bool];
}
