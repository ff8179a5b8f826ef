/*
 * Copies one parameter into another; the rectangle versions verify the source's class before the
 * first write, so a mismatch changes nothing.
 */
#include "engine/param.h"

void TBasicParam::Assign(const TBasicParam& other) {
  if (&other == this) return;
  TypeID = other.TypeID;
  GroupID = other.GroupID;
  Name = other.Name;
  CheckLow = other.CheckLow;
  CheckHigh = other.CheckHigh;
}

void TBasicParam::AssignValue(const TBasicParam&) {}

const TParam<TdRect2D>& TParam<TdRect2D>::SameType(const TBasicParam& other) {
  // Compares the exact dynamic class, so even a class derived from TParam<TdRect2D> is refused.
  if (typeid(other) != typeid(TParam<TdRect2D>)) Fail(ErrorCode::WrongType);
  return static_cast<const TParam<TdRect2D>&>(other);
}

void TParam<TdRect2D>::Assign(const TBasicParam& other) {
  const TParam& typed = SameType(other);
  Value = Normalized(typed.Value);
  Min = Normalized(typed.Min);
  Max = Normalized(typed.Max);
  TBasicParam::Assign(other);
}

void TParam<TdRect2D>::AssignValue(const TBasicParam& other) { Value = Normalized(SameType(other).Value); }
