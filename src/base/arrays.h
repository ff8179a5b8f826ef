#pragma once
// Dynamic arrays: the lines that the engine keeps and hands to vrk_ hosts by pointer.
// Hosts call the virtual operations themselves, so the fields of TArrayBase and the
// order of the virtual operations are binary interface: declare nothing virtual out
// of the order below. The layout is pinned at the end of this header.
//
// Element blocks are owned; every new element is value-initialised (0, false, a
// default record). With KeepMem the block survives Clear and SetSize to the same or
// a smaller size; Insert and Delete build the new block in the temporary block.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/layout_pins.h"
#include "base/plane_geometry.h"
#include "base/statistics.h"

// Most elements an array may hold (2^28 - 1).
inline constexpr int32_t kMaxArrayCount = 268435455;

class TArrayBase {
 public:
  TArrayBase(const TArrayBase&) = delete;
  TArrayBase& operator=(const TArrayBase&) = delete;

  // Virtual operations in their interface order. The storage operations (AllocData
  // to CopyData) do nothing in the base beyond their checks; the element classes
  // implement them.
  virtual void FreeAll();
  virtual void ResetProperties();
  virtual void AllocData(int n);
  virtual void AllocTemp(int n);
  virtual void FreeData();
  virtual void FreeTemp();
  virtual void CopyToTemp(int src, int dst, int n);
  virtual void TempToData();
  virtual void CopyData(const TArrayBase& src);
  virtual ~TArrayBase();
  virtual const char* ClassName() const;
  // Count - index for a valid range; -123 for an index outside, -104 for n outside.
  virtual int CheckRange(int index, int n) const;
  virtual void CheckIndex(int index) const;
  // Count when HasMinCount; else -27 for n > 1 and -116 otherwise.
  virtual int CheckMinCount(int n, bool validOnly) const;
  virtual bool IsRangeOk(int index, int n) const;
  virtual bool IsIndexOk(int index) const;
  virtual bool HasMinCount(int n, bool validOnly) const;
  virtual void Clear();
  // n elements; the old contents are not kept. -104 beyond kMaxArrayCount or below 0.
  virtual void SetSize(int n);
  // n new elements before index (-1: at the end).
  virtual void Insert(int index, int n);
  // Removes n elements from index on (-1: to the end).
  virtual void Delete(int index, int n);
  // Copies an array of the same class (ClassName compared as text): -103 for a null
  // source, -124 for another class. Assigning an array to itself changes nothing.
  virtual void Assign(const TArrayBase* src);

  int32_t Count = 0;
  int32_t TempCount = 0;
  bool KeepMem = false;
  int32_t Capacity = 0;  // elements of the kept block; meaningful with KeepMem
  void* Data = nullptr;
  void* Temp = nullptr;

 protected:
  TArrayBase() = default;

  // Index test of the element access: one comparison.
  void CheckElement(int index) const;
  // Element count of a new block: -104 unless 1 to kMaxArrayCount.
  static void CheckAllocCount(int n);
};

// Class name and array type ID of each element type. The line array reports the
// name of its element class; hosts compare arrays by these names.
struct TArrayClassInfo {
  const char* name;
  int32_t typeId;
};
template <class T>
inline constexpr TArrayClassInfo kArrayClassOf = {};
template <> inline constexpr TArrayClassInfo kArrayClassOf<bool> = {"TBoolAr", 2001};
template <> inline constexpr TArrayClassInfo kArrayClassOf<int16_t> = {"TShortAr", 2002};
template <> inline constexpr TArrayClassInfo kArrayClassOf<int32_t> = {"TIntAr", 2003};
template <> inline constexpr TArrayClassInfo kArrayClassOf<int64_t> = {"TInt64Ar", 2004};
template <> inline constexpr TArrayClassInfo kArrayClassOf<float> = {"TFloatAr", 2005};
template <> inline constexpr TArrayClassInfo kArrayClassOf<double> = {"TDoubleAr", 2006};
template <> inline constexpr TArrayClassInfo kArrayClassOf<TdPoint2D> = {"TdPoint2DAr", 2007};
template <> inline constexpr TArrayClassInfo kArrayClassOf<TdLine2D> = {"TdLine2D", 2008};
template <> inline constexpr TArrayClassInfo kArrayClassOf<TCustomStats> = {"TCuStatsAr", 2010};

// An array of one element type. Object elements are copied by assignment.
template <class T>
class TTypedArray : public TArrayBase {
 public:
  using Element = T;

  TTypedArray() = default;
  ~TTypedArray() override;

  void AllocData(int n) override;
  void AllocTemp(int n) override;
  void FreeData() override;
  void FreeTemp() override;
  // -1 when a block is missing, -123 when a range lies outside its block.
  void CopyToTemp(int src, int dst, int n) override;
  void TempToData() override;
  // -124 unless src is an array of this element type; -1 when a block is missing or
  // does not hold Count elements.
  void CopyData(const TArrayBase& src) override;
  const char* ClassName() const override;

  // Virtual operations 23 and 24.
  virtual void Fill(int index, int n, T value);
  virtual void FillAll(T value);

  T Get(int index) const {
    CheckElement(index);
    return GetData()[index];
  }
  void Set(int index, T value) {
    CheckElement(index);
    GetData()[index] = value;
  }
  T* GetData() const { return static_cast<T*>(Data); }
};

using TBoolAr = TTypedArray<bool>;
using TShortAr = TTypedArray<int16_t>;
using TIntAr = TTypedArray<int32_t>;
using TInt64Ar = TTypedArray<int64_t>;
using TFloatAr = TTypedArray<float>;
using TDoubleAr = TTypedArray<double>;
using TdPoint2DAr = TTypedArray<TdPoint2D>;
using TdLine2DAr = TTypedArray<TdLine2D>;
using TCuStatsAr = TTypedArray<TCustomStats>;

extern template class TTypedArray<bool>;
extern template class TTypedArray<int16_t>;
extern template class TTypedArray<int32_t>;
extern template class TTypedArray<int64_t>;
extern template class TTypedArray<float>;
extern template class TTypedArray<double>;
extern template class TTypedArray<TdPoint2D>;
extern template class TTypedArray<TdLine2D>;
extern template class TTypedArray<TCustomStats>;

// One owned array per cut line. Each element array has exactly one owner: moving an
// element (Insert, Delete, CopyToTemp) takes it out of its old place, and releasing
// a block destroys the arrays in it. Assign and CopyData do nothing.
class TpArrayBaseAr : public TArrayBase {
 public:
  TpArrayBaseAr() = default;
  ~TpArrayBaseAr() override;

  void AllocData(int n) override;
  void AllocTemp(int n) override;
  void FreeData() override;
  void FreeTemp() override;
  void CopyToTemp(int src, int dst, int n) override;
  void TempToData() override;
  void CopyData(const TArrayBase& src) override;
  const char* ClassName() const override;
  void Assign(const TArrayBase* src) override;

  // The element array at index (null when none), still owned here.
  TArrayBase* Get(int index) const;
  // Stores an array at index, destroying the one it replaces.
  void Set(int index, std::unique_ptr<TArrayBase> array);
  // Hands the element array at index to the caller; the entry becomes null.
  std::unique_ptr<TArrayBase> Release(int index);
  TArrayBase** GetData() const { return static_cast<TArrayBase**>(Data); }
};

// Layout of the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TArrayBase, Count) == 8 && offsetof(TArrayBase, TempCount) == 12 &&
              offsetof(TArrayBase, KeepMem) == 16 && offsetof(TArrayBase, Capacity) == 20 &&
              offsetof(TArrayBase, Data) == 24 && offsetof(TArrayBase, Temp) == 32 && sizeof(TArrayBase) == 40);
static_assert(sizeof(TBoolAr) == 40 && sizeof(TCuStatsAr) == 40 && sizeof(TpArrayBaseAr) == 40);
SARVELS_LAYOUT_PINS_END
