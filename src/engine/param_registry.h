#pragma once
// The parameter registry: every engine setting and scalar result as a typed
// parameter addressed by parameter ID, built once from the parameter table.

#include <cstdint>
#include <string>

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
