#pragma once
// The line registry: one typed array per line ID, built once from LineTable. A plain
// line is one array; a per-cut-line line is a TpArrayBaseAr that owns one sub-array
// of the line's array class per cut line. The steps exchange their array-valued
// data through it, and vrk_ hosts reach the arrays by pointer.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"

struct TLineTableRow;

// One line of the registry. A new element has no array and an empty name.
class TLineArrayElem {
 public:
  TLineArrayElem() = default;
  TLineArrayElem(const TLineArrayElem&) = delete;
  TLineArrayElem& operator=(const TLineArrayElem&) = delete;
  // Deletes the array; a per-cut-line array deletes its sub-arrays with it.
  virtual ~TLineArrayElem();

  int32_t ArrayTypeID = 0;  // 2001 to 2010; of each sub-array for a per-cut-line line
  bool IsArray = false;     // per cut line
  int32_t Kind = 0;         // carried from the table, read by nothing
  const char* Name = "";    // the table's static text
  TArrayBase* Array = nullptr;  // owned; null while the line is absent
};

class TLineRegistry {
 public:
  TLineRegistry() = default;
  TLineRegistry(const TLineRegistry&) = delete;
  TLineRegistry& operator=(const TLineRegistry&) = delete;

  int32_t Count = 0;  // highest line ID + 1
  std::unique_ptr<TLineArrayElem[]> Items;  // indexed by line ID
};

TLineRegistry& LineRegistry();

// Creates an empty array into *target: a TpArrayBaseAr when perCutLine is set,
// otherwise an array of the class of typeID. -103 for a null target, -100 when
// *target already holds an array, -114 for a type ID outside 2001 to 2010, -2 when
// memory runs out.
void CreateLineArray(int32_t typeID, bool perCutLine, TArrayBase** target);

// Builds the registry from LineTable; -105 when it is already built.
void CreateLineRegistry();
// The same from any table ended by a row with array type ID 0: -104 for a negative
// ID or an ID above 119 (or 120 rows), -101 for an ID given twice. A failure leaves
// what was built in place.
void BuildLineRegistry(TLineRegistry& registry, const TLineTableRow* table);

// The array of a plain line whatever cutLine is; for a per-cut-line line the
// sub-array of that cut line. -123 for an ID outside the registry or a cut line
// outside the sub-arrays, -101 for a line (or a sub-array entry) without array.
TArrayBase& GetLineArray(int32_t id, int32_t cutLine);
// The sub-arrays of a per-cut-line line: -123, -101, and -124 for a plain line.
TpArrayBaseAr& GetLineArrayOfArrays(int32_t id);
// Gives a per-cut-line line exactly n new, empty sub-arrays; the old ones are
// deleted first. -100 for a negative n. When creating a sub-array fails, the line
// keeps the sub-arrays made so far and no empty entry.
void SetLineSubArrayCount(int32_t id, int32_t n);

// The element's fields: -123 for an ID outside the registry, -101 without array.
int32_t GetLineArrayTypeID(int32_t id);
bool GetLineIsArray(int32_t id);
std::string GetLineName(int32_t id);
// True when the ID lies in the registry and the line has an array.
bool LineExists(int32_t id);
// The lowest ID of a line with an array and exactly this (case-sensitive) name; -1
// when none or before the registry is built. -100 for "".
int32_t FindLineByName(const std::string& name);

// Invalidates one line: a plain line is emptied, a per-cut-line line loses all its
// sub-arrays, and Lev_YSlopeHistUsedPeakIDs becomes five elements of -1.
void ClearLine(int32_t id);

// GetLineArray as its array class; -124 when the line holds another class.
template <class Array>
Array& GetLineAs(int32_t id, int32_t cutLine) {
  TArrayBase& array = GetLineArray(id, cutLine);
  if (typeid(array) != typeid(Array)) Fail(ErrorCode::WrongType);
  return static_cast<Array&>(array);
}
