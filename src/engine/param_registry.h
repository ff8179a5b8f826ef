#pragma once
// The parameter registry: every engine setting and scalar result as a typed
// parameter addressed by parameter ID, built once from the parameter table.

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/param.h"

class TParamArray {
 public:
  TParamArray() = default;
  TParamArray(const TParamArray&) = delete;
  TParamArray& operator=(const TParamArray&) = delete;
  // Deletes every parameter, then the pointer array.
  virtual ~TParamArray();

  int32_t Count = 0;
  TBasicParam** Items = nullptr;  // Count entries, null where no parameter has the ID
};

TParamArray& ParamRegistry();
// The process's typed receiver of a type ID 1001 to 1010 (group 0, no name); -114
// for any other type ID.
TBasicParam& ParamPrototype(int32_t typeID);

// Creates the TParam of `typeID` into *target: -103 for a null target, -100 when
// *target already holds an object, -114 for an unknown type ID.
void CreateParam(int32_t typeID, int32_t groupID, const std::string& name, bool checkLow, bool checkHigh,
                 TBasicParam** target);

struct TParamTableRow;

// Builds the registry from the parameter table; -105 when it is already built.
void CreateParamRegistry();
// The same from any table ended by a row with type ID 0. A failure leaves what was
// built in place.
void BuildParamRegistry(TParamArray& registry, const TParamTableRow* table);

// The registry's parameter: -123 for an ID outside 0..Count-1, -101 for a gap.
TBasicParam& GetParam(int32_t id);
int32_t GetParamTypeID(int32_t id);
int32_t GetParamGroupID(int32_t id);
std::string GetParamName(int32_t id);
// The lowest ID of the exact (case-sensitive) name; -1 when none. -100 for "".
int32_t FindParamByName(const std::string& name);
// True when the ID lies in the registry and has a parameter.
bool ParamExists(int32_t id);

// The registry's parameter as its typed class; -124 when it is of another type.
template <class T>
TParam<T>& GetParamAs(int32_t id) {
  TBasicParam& param = GetParam(id);
  if (typeid(param) != typeid(TParam<T>)) Fail(ErrorCode::WrongType);
  return static_cast<TParam<T>&>(param);
}

template <class T>
T ParamValue(int32_t id) {
  return GetParamAs<T>(id).GetValue();
}

// A host may copy a registry parameter (vrk_PB_GetValue) from another thread while a
// step runs and writes its results. Every write of a registry parameter's value or
// limits, and that copy, hold this lock for the moment they take, so the copy shows
// a value as it was before a write or after it, never a mix. Reads on the thread
// that writes need no lock.
std::mutex& ParamValueLock();

// The value of a registry parameter already held, or of the one with `id` (the
// failures of GetParamAs), written under ParamValueLock. T comes from the parameter
// or is named, never from the value, so a literal 0 cannot pick int for a double.
template <class T>
void SetParamValue(TParam<T>& param, const std::type_identity_t<T>& value) {
  const std::lock_guard<std::mutex> lock(ParamValueLock());
  param.SetValue(value);
}
template <class T>
void SetParamValue(int32_t id, const std::type_identity_t<T>& value) {
  SetParamValue<T>(GetParamAs<T>(id), value);
}

// GetParam(id).AssignValue(source) under ParamValueLock: the value only; -124 for a
// source of another class.
void AssignParamValue(int32_t id, const TBasicParam& source);
// target.Assign(GetParam(id)) under ParamValueLock: value, limits and base fields;
// -124 for a target of another class.
void CopyParam(int32_t id, TBasicParam& target);
