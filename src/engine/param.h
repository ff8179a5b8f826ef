#pragma once
// Typed engine parameters. A parameter has a type ID, a group, a name and two check
// flags (stored, copied, read by nothing), and in its typed form a value with a
// minimum and a maximum. Hosts of the vrk_ interface create and pass these objects,
// so the field order and the three virtual operations are binary interface.

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/layout_pins.h"
#include "engine/param_types.h"

class TBasicParam {
 public:
  TBasicParam(int32_t typeID, int32_t groupID, std::string name, bool checkLow, bool checkHigh)
      : TypeID(typeID), GroupID(groupID), Name(std::move(name)), CheckLow(checkLow), CheckHigh(checkHigh) {}
  TBasicParam(const TBasicParam&) = delete;
  TBasicParam& operator=(const TBasicParam&) = delete;

  virtual ~TBasicParam() = default;
  // Copies type ID, group ID, name and the check flags.
  virtual void Assign(const TBasicParam& other);
  // Copies the value; the base has none.
  virtual void AssignValue(const TBasicParam& other);

  int32_t TypeID;
  int32_t GroupID;
  std::string Name;
  bool CheckLow;
  bool CheckHigh;
};

SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TBasicParam, TypeID) == 8 && offsetof(TBasicParam, GroupID) == 12 &&
              offsetof(TBasicParam, Name) == 16 && offsetof(TBasicParam, CheckLow) == 48 &&
              offsetof(TBasicParam, CheckHigh) == 49 && sizeof(TBasicParam) == 56);
SARVELS_LAYOUT_PINS_END

template <class T>
class TParam : public TBasicParam {
 public:
  explicit TParam(int32_t typeID, int32_t groupID = 0, std::string name = {}, bool checkLow = false,
                  bool checkHigh = false)
      : TBasicParam(typeID, groupID, std::move(name), checkLow, checkHigh) {}

  // Both fail with -124 unless `other` is exactly a TParam<T>.
  void Assign(const TBasicParam& other) override {
    const TParam& typed = SameType(other);
    Value = typed.Value;
    Min = typed.Min;
    Max = typed.Max;
    TBasicParam::Assign(other);
  }
  void AssignValue(const TBasicParam& other) override { Value = SameType(other).Value; }

  T GetValue() const { return Value; }
  T GetMin() const { return Min; }
  T GetMax() const { return Max; }
  void SetValue(const T& v) { Value = v; }
  void SetMin(const T& v) { Min = v; }
  void SetMax(const T& v) { Max = v; }

  T Value{};
  T Min{};
  T Max{};

 private:
  static const TParam& SameType(const TBasicParam& other) {
    if (typeid(other) != typeid(TParam)) Fail(ErrorCode::WrongType);
    return static_cast<const TParam&>(other);
  }
};

// Rectangle parameters keep value, minimum and maximum normalised at all times, so
// their fields are reached only through the normalising setters.
template <>
class TParam<TdRect2D> : public TBasicParam {
 public:
  explicit TParam(int32_t typeID, int32_t groupID = 0, std::string name = {}, bool checkLow = false,
                  bool checkHigh = false)
      : TBasicParam(typeID, groupID, std::move(name), checkLow, checkHigh) {}

  void Assign(const TBasicParam& other) override;
  void AssignValue(const TBasicParam& other) override;

  TdRect2D GetValue() const { return Value; }
  TdRect2D GetMin() const { return Min; }
  TdRect2D GetMax() const { return Max; }
  void SetValue(const TdRect2D& v) { Value = Normalized(v); }
  void SetMin(const TdRect2D& v) { Min = Normalized(v); }
  void SetMax(const TdRect2D& v) { Max = Normalized(v); }

 private:
  static TdRect2D Normalized(TdRect2D r) {
    r.Normalize();
    return r;
  }
  static const TParam& SameType(const TBasicParam& other);

  TdRect2D Value;
  TdRect2D Min;
  TdRect2D Max;
};


// The typed fields follow the base's fields directly: the base's tail padding after
// the check flags is reused (same on both builds).
SARVELS_LAYOUT_PINS_BEGIN
static_assert(sizeof(TParam<bool>) == 56 && offsetof(TParam<bool>, Value) == 50 &&
              offsetof(TParam<bool>, Min) == 51 && offsetof(TParam<bool>, Max) == 52);
static_assert(sizeof(TParam<int32_t>) == 64 && offsetof(TParam<int32_t>, Value) == 52 &&
              offsetof(TParam<int32_t>, Max) == 60);
static_assert(sizeof(TParam<double>) == 80 && offsetof(TParam<double>, Value) == 56 &&
              offsetof(TParam<double>, Min) == 64 && offsetof(TParam<double>, Max) == 72);
static_assert(sizeof(TParam<TdLine2D>) == 248 && offsetof(TParam<TdLine2D>, Value) == 56);
static_assert(sizeof(TParam<TdRect2D>) == 224);
SARVELS_LAYOUT_PINS_END
