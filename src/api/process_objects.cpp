// The library's process-wide objects. They all live in this one translation unit so
// that they are constructed in load order, before the loader notification runs, and
// destroyed in reverse order at unload. None of them reads a file.

#include <mutex>
#include <string>

#include "api/fixed_parameters.h"
#include "api/library_entry.h"
#include "api/sarvels_main.h"
#include "api/snapshot_store.h"
#include "base/debug_dump.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/radius_correction.h"
#include "engine/result_buffer.h"
#include "engine/work_images.h"

namespace {

// Plain state without construction work.
TModuleFlags gModuleFlags;
TVersionRecord gModuleVersion;
TEngineState gEngineState;
bool gDebugDumpEnabled = false;
TPreFilterSettings gPreFilterSettings;
TSarvelsMain* gMainObject = nullptr;  // set at attach, deleted at detach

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

CSarvelsBuffer3D gSnapshotStore;  // empty and switched off
// The texts the Sarvel_ text functions return pointers into.
std::string gParameterStringResult;
std::string gRadiusCorrTableFilenameResult;
std::string gMeasProgramNameResult;
TFixedParameterTable gFixedParameterDefaults = MakeFixedParameterDefaults();
std::string gRadiusCorrTableFilename;
TResultRadiusCorrection gRadiusCorrTable;
TdPoint3D gLevTiltAngles;
TLevEvalArea gLevEvalArea;
TImArray gWorkImages;
TdCS3D gLevCoordSystem;
std::mutex gLevCoordSystemLock;  // held while the leveling coordinate system is written or copied
TLineRegistry gLineRegistry;
TParamArray gParamRegistry;
std::mutex gParamValueLock;  // held while a registry parameter is written or copied
TResultBuffer gResultBuffer;
std::mutex gResultSlotLock;  // held while a result slot is written or copied

TBasicParam* const kPrototypes[] = {&gProtoBool,   &gProtoChar,   &gProtoShort, &gProtoInt,
                                    &gProtoLong,   &gProtoDouble, &gProtoUShort, &gProtoULong,
                                    &gProtoInt64, &gProtoPoint};

#if !defined(_WIN32)
// The loader notifications of the Linux build: constructed after every object above
// and destroyed before any of them. On Windows DllMain sends them.
struct TLoadHolder {
  TLoadHolder() { ProcessAttach(); }
  ~TLoadHolder() { ProcessDetach(); }
  TLoadHolder(const TLoadHolder&) = delete;
  TLoadHolder& operator=(const TLoadHolder&) = delete;
};
TLoadHolder gLoadHolder;
#endif

}  // namespace

TModuleFlags& ModuleFlags() { return gModuleFlags; }
TVersionRecord& ModuleVersion() { return gModuleVersion; }
TEngineState& EngineState() { return gEngineState; }
CSarvelsBuffer3D& SnapshotStore() { return gSnapshotStore; }
TSarvelsMain*& MainObject() { return gMainObject; }
std::string& ParameterStringResult() { return gParameterStringResult; }
std::string& RadiusCorrTableFilenameResult() { return gRadiusCorrTableFilenameResult; }
std::string& MeasProgramNameResult() { return gMeasProgramNameResult; }
bool& DebugDumpEnabled() { return gDebugDumpEnabled; }
TPreFilterSettings& PreFilterSettings() { return gPreFilterSettings; }
TFixedParameterTable& FixedParameterDefaults() { return gFixedParameterDefaults; }
std::string& RadiusCorrTableFilename() { return gRadiusCorrTableFilename; }
TResultRadiusCorrection& RadiusCorrTable() { return gRadiusCorrTable; }
TParamArray& ParamRegistry() { return gParamRegistry; }
std::mutex& ParamValueLock() { return gParamValueLock; }
TdPoint3D& LevTiltAngles() { return gLevTiltAngles; }
TLevEvalArea& LevEvalArea() { return gLevEvalArea; }
TImArray& WorkImages() { return gWorkImages; }
TdCS3D& LevCoordSystem() { return gLevCoordSystem; }
std::mutex& LevCoordSystemLock() { return gLevCoordSystemLock; }
TLineRegistry& LineRegistry() { return gLineRegistry; }
TResultBuffer& ResultBuffer() { return gResultBuffer; }
std::mutex& ResultSlotLock() { return gResultSlotLock; }

TBasicParam& ParamPrototype(int32_t typeID) {
  if (typeID < ParamType::Bool || typeID > ParamType::Point) Fail(ErrorCode::UnknownTypeId);
  return *kPrototypes[typeID - ParamType::Bool];
}
