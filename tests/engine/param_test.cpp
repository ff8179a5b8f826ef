/*
 * Pins down how typed parameters copy from one another and how a factory builds them from a
 * numeric type ID. The mismatched copies go through the TBasicParam base, so they fail at run time
 * with a TErr, not at compile time. CodeOf turns that error into its code, so one assertion covers
 * both the failure and its reason. The tests share no state: each works on its own stack objects
 * or takes over what the factory allocates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/param.h"
#include "engine/param_registry.h"

namespace {

// Gives 0 when the body returns normally, so a check for a negative code also fails if nothing was
// thrown. Exceptions other than TErr pass through to gtest.
int32_t CodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const TErr& err) {
    return err.Code;
  }
  return 0;
}

TEST(TParamTest, TypeTestComparesDynamicTypesOfEqualSize) {
  // Pairs of element types of equal size must still refuse each other.
  TParam<int32_t> i(ParamType::Int);
  TParam<Long32> l(ParamType::Long);
  TParam<uint32_t> u(ParamType::Int);  // same TypeID field, other class
  TParam<ULong32> ul(ParamType::ULong);
  TParam<int16_t> s(ParamType::Short);
  TParam<uint16_t> us(ParamType::UShort);
  TParam<bool> b(ParamType::Bool);
  TParam<signed char> c(ParamType::Char);
  TParam<double> d(ParamType::Double);
  TParam<int64_t> q(ParamType::Int64);
  // The pair i and u both carry ParamType::Int, so comparing TypeID fields would let it through;
  // the dynamic class tells them apart.
  const std::pair<TBasicParam*, TBasicParam*> pairs[] = {
      {&i, &l}, {&l, &i}, {&i, &u}, {&u, &ul}, {&ul, &u}, {&s, &us}, {&us, &s}, {&b, &c}, {&c, &b}, {&d, &q}, {&q, &d}};
  for (auto [to, from] : pairs) {
    EXPECT_EQ(CodeOf([&] { to->Assign(*from); }), -124);
    EXPECT_EQ(CodeOf([&] { to->AssignValue(*from); }), -124);
  }
}

TEST(TParamTest, AssignCopiesEverythingAssignValueOnlyTheValue) {
  TParam<double> source(ParamType::Double, 4, "Cut_Something", true, false);
  source.Value = 1.5;
  source.Min = -2;
  source.Max = 9;
  TParam<double> target(ParamType::Double, -1);
  target.AssignValue(source);
  EXPECT_EQ(target.Value, 1.5);
  EXPECT_EQ(target.Min, 0);
  EXPECT_EQ(target.GroupID, -1);
  EXPECT_EQ(target.Name, "");
  target.Assign(source);
  EXPECT_EQ(target.Min, -2);
  EXPECT_EQ(target.Max, 9);
  EXPECT_EQ(target.GroupID, 4);
  EXPECT_EQ(target.Name, "Cut_Something");
  EXPECT_TRUE(target.CheckLow);
  EXPECT_FALSE(target.CheckHigh);
}

TEST(TParamTest, FailedAssignLeavesTargetUnchanged) {
  TParam<double> source(ParamType::Double, 3, "x");
  source.Value = 4;
  TParam<int32_t> target(ParamType::Int, -1);
  target.Value = 17;
  EXPECT_THROW(target.Assign(source), TErr);
  EXPECT_EQ(target.Value, 17);
  EXPECT_EQ(target.GroupID, -1);
  EXPECT_EQ(target.Name, "");
}

// Only the x coordinates of raw are reversed: (5,1)-(2,4) becomes (2,1)-(5,4).
TEST(TParamTest, RectanglesStayNormalised) {
  TParam<TdRect2D> rect(ParamType::Rect);
  TdRect2D raw;
  raw.Min = TdPoint2D(5, 1);
  raw.Max = TdPoint2D(2, 4);
  rect.SetValue(raw);
  rect.SetMax(raw);
  EXPECT_EQ(rect.GetValue().Min, TdPoint2D(2, 1));
  EXPECT_EQ(rect.GetValue().Max, TdPoint2D(5, 4));
  EXPECT_EQ(rect.GetMax().Min, TdPoint2D(2, 1));
  TParam<TdRect2D> copy(ParamType::Rect);
  copy.Assign(rect);
  EXPECT_EQ(copy.GetValue().Max, TdPoint2D(5, 4));
}

TEST(CreateParamTest, MakesTheClassOfTheTypeID) {
  struct Case {
    int32_t typeID;
    // Held by reference because std::type_info cannot be copied.
    const std::type_info& type;
  };
  const Case cases[] = {
      {1001, typeid(TParam<bool>)},     {1002, typeid(TParam<signed char>)}, {1003, typeid(TParam<int16_t>)},
      {1004, typeid(TParam<int32_t>)},  {1005, typeid(TParam<Long32>)},      {1006, typeid(TParam<double>)},
      {1007, typeid(TParam<uint16_t>)}, {1008, typeid(TParam<ULong32>)},     {1009, typeid(TParam<int64_t>)},
      {1010, typeid(TParam<TdPoint2D>)}, {1011, typeid(TParam<TdLine2D>)},  {1012, typeid(TParam<TdRect2D>)},
  };
  for (const Case& c : cases) {
    TBasicParam* made = nullptr;
    CreateParam(c.typeID, 7, "n", true, true, &made);
    // Takes ownership before the assertion, which leaves the test at once on failure.
    std::unique_ptr<TBasicParam> owner(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(typeid(*made), c.type) << c.typeID;
    EXPECT_EQ(made->TypeID, c.typeID);
    EXPECT_EQ(made->GroupID, 7);
  }
}

TEST(CreateParamTest, Failures) {
  TBasicParam* made = nullptr;
  EXPECT_EQ(CodeOf([] { CreateParam(1004, 0, "", false, false, nullptr); }), -103);
  // 1013 and 1000 lie just outside the range 1001 to 1012 covered above.
  EXPECT_EQ(CodeOf([&] { CreateParam(1013, 0, "", false, false, &made); }), -114);
  EXPECT_EQ(CodeOf([&] { CreateParam(1000, 0, "", false, false, &made); }), -114);
  TParam<int32_t> existing(ParamType::Int);
  TBasicParam* held = &existing;
  // The out pointer has to be null on entry; otherwise the call gives -100 and leaves it alone.
  EXPECT_EQ(CodeOf([&] { CreateParam(1004, 0, "", false, false, &held); }), -100);
  EXPECT_EQ(held, &existing);
}

}  // namespace
