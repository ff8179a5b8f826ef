/*
 * Builds, owns and looks up the engine's parameters. BuildParamRegistry allocates the pointer
 * array and fills it through CreateParam, which picks a factory by type ID. Lookups by ID go
 * through GetParam, which tells an ID outside the array from a gap in it. While Count is still 0,
 * GetParam fails for every ID. AssignParamValue and CopyParam move data in and out under
 * ParamValueLock.
 */
#include "engine/param_registry.h"

#include <new>

#include "engine/param_table.h"
#include "engine/param_types.h"
#include "engine/registry_table.h"

TParamArray::~TParamArray() {
  for (int32_t i = 0; i < Count; ++i) delete Items[i];
  delete[] Items;
}

namespace {

template <int32_t TypeID>
TBasicParam* NewParam(int32_t groupID, const std::string& name, bool checkLow, bool checkHigh) {
  using T = typename TParamElement<TypeID>::type;
  return new TParam<T>(TypeID, groupID, name, checkLow, checkHigh);
}

using ParamFactory = TBasicParam* (*)(int32_t, const std::string&, bool, bool);

// Indexed by type ID - 1001.
constexpr ParamFactory kFactories[] = {
    NewParam<ParamType::Bool>,   NewParam<ParamType::Char>,  NewParam<ParamType::Short>,
    NewParam<ParamType::Int>,    NewParam<ParamType::Long>,  NewParam<ParamType::Double>,
    NewParam<ParamType::UShort>, NewParam<ParamType::ULong>, NewParam<ParamType::Int64>,
    NewParam<ParamType::Point>,  NewParam<ParamType::Line>,  NewParam<ParamType::Rect>,
};

}  // namespace

void CreateParam(int32_t typeID, int32_t groupID, const std::string& name, bool checkLow, bool checkHigh,
                 TBasicParam** target) {
  if (target == nullptr) Fail(ErrorCode::NullPointer);
  if (*target != nullptr) Fail(ErrorCode::InvalidArgument);
  if (typeID < ParamType::Bool || typeID > ParamType::Rect) Fail(ErrorCode::UnknownTypeId);
  // The factories stand in type ID order: 1006 - 1001 = 5 selects the sixth, Double. If
  // construction throws, *target stays null.
  try {
    *target = kFactories[typeID - ParamType::Bool](groupID, name, checkLow, checkHigh);
  } catch (const std::bad_alloc&) {
    Fail(ErrorCode::OutOfMemory);
  }
}

TBasicParam& GetParam(int32_t id) {
  const TParamArray& registry = ParamRegistry();
  if (id < 0 || id >= registry.Count) Fail(ErrorCode::IndexOutside);
  TBasicParam* param = registry.Items[id];
  if (param == nullptr) Fail(ErrorCode::IndexOutOfRange);
  return *param;
}

int32_t GetParamTypeID(int32_t id) { return GetParam(id).TypeID; }
int32_t GetParamGroupID(int32_t id) { return GetParam(id).GroupID; }
std::string GetParamName(int32_t id) { return GetParam(id).Name; }

int32_t FindParamByName(const std::string& name) {
  if (name.empty()) Fail(ErrorCode::InvalidArgument);
  const TParamArray& registry = ParamRegistry();
  for (int32_t id = 0; id < registry.Count; ++id) {
    // Gaps are null, so the pointer is tested before Name is read; the ascending walk makes the
    // lowest ID win among equal names.
    if (registry.Items[id] != nullptr && registry.Items[id]->Name == name) return id;
  }
  return -1;
}

bool ParamExists(int32_t id) {
  const TParamArray& registry = ParamRegistry();
  return id >= 0 && id < registry.Count && registry.Items[id] != nullptr;
}

namespace {
// Registry IDs lie in 0..999.
constexpr int32_t kMaxParamRows = 1000;
}  // namespace

void BuildParamRegistry(TParamArray& registry, const TParamTableRow* table) {
  if (registry.Items != nullptr) Fail(ErrorCode::RegistryBuiltTwice);
  const int32_t count = RegistryCountOf(table, &TParamTableRow::TypeId, kMaxParamRows);
  // The trailing () zeroes the pointers: IDs that no row uses stay null, and the duplicate test
  // below relies on it.
  registry.Items = new (std::nothrow) TBasicParam*[count]();
  if (registry.Items == nullptr) Fail(ErrorCode::OutOfMemory);
  // Set before any parameter is created, so after a failure halfway the destructor still deletes
  // those already made.
  registry.Count = count;
  for (const TParamTableRow* row = table; row->TypeId != 0; ++row) {
    TBasicParam*& entry = registry.Items[row->Id];
    // A second row with the same ID lands here, because the first one filled the slot.
    if (entry != nullptr) Fail(ErrorCode::IndexOutOfRange);
    CreateParam(row->TypeId, row->GroupId, row->Name, row->CheckLow, row->CheckHigh, &entry);
  }
}

void CreateParamRegistry() { BuildParamRegistry(ParamRegistry(), ParamTable); }

void AssignParamValue(int32_t id, const TBasicParam& source) {
  TBasicParam& param = GetParam(id);
  const std::lock_guard<std::mutex> lock(ParamValueLock());
  param.AssignValue(source);
}

void CopyParam(int32_t id, TBasicParam& target) {
  const TBasicParam& param = GetParam(id);
  // Taken after the lookup, so a bad ID fails without locking; the guard also releases it when
  // Assign throws.
  const std::lock_guard<std::mutex> lock(ParamValueLock());
  target.Assign(param);
}
