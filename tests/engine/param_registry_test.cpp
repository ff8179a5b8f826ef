/*
 * Tests the parameter registry as loaded by the engine fixture, and the builder that fills it from
 * a table. The registry is indexed by parameter ID, with empty slots for unused IDs. Reads and
 * writes go through the vrk_PB_ functions, which copy between a registry entry and a parameter
 * object held by the host and report problems as error codes. The last test needs no fixture: it
 * builds registries of its own from small tables.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "engine/module.h"
#include "engine/module_init.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"

namespace {

using ParamRegistryTest = EngineTest;

TEST_F(ParamRegistryTest, IdsNamesAndGaps) {
  EXPECT_EQ(ParamRegistry().Count, 249);
  EXPECT_EQ(GetParamName(248), "Fix_Rad_AutoFitStretch2R");
  EXPECT_EQ(GetParamName(90), "CutRes_CutLen");
  // An ID outside 0 to 248 gives -123, while 19 lies inside the range but has an empty slot and
  // gives -101.
  EXPECT_EQ(ErrorCodeOf([] { GetParam(249); }), -123);
  EXPECT_EQ(ErrorCodeOf([] { GetParam(-1); }), -123);
  EXPECT_EQ(ErrorCodeOf([] { GetParam(19); }), -101);
  const std::set<int32_t> gaps = {19, 47, 48, 49, 60, 61, 62, 63, 64, 83, 95, 96, 97, 98, 117, 125, 126,
                                  127, 128, 129, 141, 185, 186, 187, 188, 190, 191, 192, 193, 194, 195,
                                  196, 197, 198, 199, 229, 238, 239};
  // The set holds 38 unused IDs, which leaves 249 - 38 = 211 parameters.
  for (int32_t id = 0; id < 249; ++id) EXPECT_EQ(ParamExists(id), gaps.count(id) == 0) << id;
}

TEST_F(ParamRegistryTest, GroupSizes) {
  std::array<int, 9> sizes{};
  for (int32_t id = 0; id < ParamRegistry().Count; ++id) {
    // The bounds-checked at() throws for a group ID above 8 where a plain index would write past
    // the array. The nine sizes add up to 211.
    if (ParamExists(id)) ++sizes.at(GetParamGroupID(id));
  }
  EXPECT_EQ(sizes, (std::array<int, 9>{42, 60, 17, 12, 12, 6, 12, 32, 18}));
}

TEST_F(ParamRegistryTest, FindByNameIsExactAndCaseSensitive) {
  EXPECT_EQ(FindParamByName("CutRes_CutLen"), 90);
  EXPECT_EQ(FindParamByName("cutres_cutlen"), -1);
  EXPECT_EQ(FindParamByName("CutRes_CutLen "), -1);
  EXPECT_EQ(ErrorCodeOf([] { FindParamByName(""); }), -100);
  EXPECT_EQ(vrk_PB_GetValueID("FTy_CEdgeType"), 2);
}

TEST_F(ParamRegistryTest, DefaultsAfterLoading) {
  EXPECT_EQ(ParamValue<double>(VRK_PID_Rad_FitLength), 0.01);
  EXPECT_EQ(ParamValue<int16_t>(VRK_PID_Fix_Pre_SlopeLimit), 5000);
  EXPECT_TRUE(ParamValue<bool>(VRK_PID_Pre_IsAutoZLimit));
  EXPECT_EQ(GetParamAs<int32_t>(VRK_PID_FTy_Undetectable).Min, -1);
  EXPECT_EQ(GetParamAs<int32_t>(VRK_PID_FTy_Undetectable).Max, 3);
  EXPECT_EQ(ParamValue<double>(VRK_PID_LevRes_FlatAreaAngle), -9999);
  // The three histogram IDs have no default and hold 0 from their creation.
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistZeroID), 0);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_LevRes_SlopeYHistDBHiID), 0);
  const TdRect2D area = GetParamAs<TdRect2D>(VRK_PID_CLnRes_SearchArea).GetValue();
  EXPECT_EQ(area.Min, TdPoint2D(0, 0));
  EXPECT_EQ(area.Max, TdPoint2D(0, 0));
}

TEST_F(ParamRegistryTest, CheckedDefaultsLieInsideTheirLimits) {
  for (int32_t id = 0; id < ParamRegistry().Count; ++id) {
    if (!ParamExists(id)) continue;
    TBasicParam& p = GetParam(id);
    // Limits are compared only where both flags are set. Other rows may hold a default outside
    // their limits, such as -9999 for VRK_PID_LevRes_FlatAreaAngle.
    if (!(p.CheckLow && p.CheckHigh)) continue;
    // Only double and int32_t parameters are compared; those of other types pass through without a
    // check.
    if (auto* d = dynamic_cast<TParam<double>*>(&p)) {
      EXPECT_LE(d->Min, d->Value) << p.Name;
      EXPECT_LE(d->Value, d->Max) << p.Name;
    } else if (auto* i = dynamic_cast<TParam<int32_t>*>(&p)) {
      EXPECT_LE(i->Min, i->Value) << p.Name;
      EXPECT_LE(i->Value, i->Max) << p.Name;
    }
  }
}

TEST_F(ParamRegistryTest, GetValueIntoHostParameters) {
  TBasicParam* made = nullptr;
  vrk_PB_CreateParamVar(ParamType::Double, &made);
  // The created object belongs to the caller, so the unique_ptr deletes it at the end of the test.
  std::unique_ptr<TBasicParam> host(made);
  EXPECT_EQ(host->GroupID, -1);
  // The read fills in more than the value: the group changes from -1 to 5 and the name is copied
  // too.
  vrk_PB_GetValue(VRK_PID_Rad_FitLength, 0, *host);
  auto& typed = static_cast<TParam<double>&>(*host);
  EXPECT_EQ(typed.Value, 0.01);
  EXPECT_EQ(typed.GroupID, 5);
  EXPECT_EQ(typed.Name, "Rad_FitLength");

  TParam<int32_t> wrong(ParamType::Int, -1);
  // A marker value: the type mismatch must be found before anything is copied, so the 3 and the
  // empty name survive.
  wrong.Value = 3;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_PB_GetValue(VRK_PID_Rad_FitLength, 0, wrong); }), -124);
  EXPECT_EQ(wrong.Value, 3);
  EXPECT_EQ(wrong.Name, "");
  // Both arguments are bad here and the result is -103, so the pointer is checked before the type.
  // With a valid pointer the same type gives -114.
  EXPECT_EQ(ErrorCodeOf([] { vrk_PB_CreateParamVar(1013, nullptr); }), -103);
  TBasicParam* none = nullptr;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_PB_CreateParamVar(1013, &none); }), -114);
}

TEST_F(ParamRegistryTest, SetValueIgnoresLimitsAndKeepsTheRest) {
  TParam<int32_t> source(ParamType::Int, -1);
  source.Value = 7;  // edge type's maximum is 2
  // Only the value is taken from the source. Its group of -1 does not replace the stored 2, and
  // the limit of 2 neither rejects nor clamps the 7.
  vrk_PB_SetValue(VRK_PID_FTy_CEdgeType, 0, source);
  const TParam<int32_t>& stored = GetParamAs<int32_t>(VRK_PID_FTy_CEdgeType);
  EXPECT_EQ(stored.Value, 7);
  EXPECT_EQ(stored.Max, 2);
  EXPECT_EQ(stored.GroupID, 2);
  EXPECT_EQ(stored.Name, "FTy_CEdgeType");
  EXPECT_EQ(ErrorCodeOf([&] { GetParamAs<double>(VRK_PID_FTy_CEdgeType); }), -124);
}

TEST_F(ParamRegistryTest, GuardsOfTheExports) {
  TParam<int32_t> value(ParamType::Int);
  // While an operation runs, writes are refused with -9 but reads still work.
  ModuleFlags().Busy = true;
  EXPECT_EQ(ErrorCodeOf([&] { vrk_PB_SetValue(2, 0, value); }), -9);
  EXPECT_NO_THROW(vrk_PB_GetValue(2, 0, value));
  // Busy is lowered first, so that only the missing initialisation can stop the next calls.
  ModuleFlags().Busy = false;
  ModuleFlags().Initialised = false;
  EXPECT_EQ(ErrorCodeOf([] { vrk_PB_ValueExists(2); }), -21);
  EXPECT_EQ(ErrorCodeOf([] { vrk_PB_GetValueName(2); }), -21);
}

TEST_F(ParamRegistryTest, SecondInitialisationFailsAndChangesNothing) {
  TParam<int32_t> source(ParamType::Int);
  // Differs from the default of 0, so a second load of the defaults would be visible.
  source.Value = 1;
  vrk_PB_SetValue(VRK_PID_FTy_CEdgeType, 0, source);
  EXPECT_EQ(ErrorCodeOf([] { InitializeModule(); }), -22);
  EXPECT_EQ(ParamValue<int32_t>(VRK_PID_FTy_CEdgeType), 1);
  EXPECT_EQ(ParamRegistry().Count, 249);
}

TEST(BuildParamRegistryTest, RefusesBadTables) {
  // Each table ends with a row of type 0. IDs -1 and 1000 lie just outside the accepted range.
  const TParamTableRow negative[] = {{-1, 1004, "a", 0, false, false}, {0, 0, nullptr, 0, false, false}};
  const TParamTableRow tooHigh[] = {{1000, 1004, "a", 0, false, false}, {0, 0, nullptr, 0, false, false}};
  // The second row repeats ID 3 with another type and name, so the ID alone decides what is a
  // duplicate.
  const TParamTableRow duplicate[] = {
      {3, 1004, "a", 0, false, false}, {3, 1006, "b", 0, false, false}, {0, 0, nullptr, 0, false, false}};
  const TParamTableRow badType[] = {{1, 1099, "a", 0, false, false}, {0, 0, nullptr, 0, false, false}};
  struct Case {
    const TParamTableRow* table;
    int32_t code;
  };
  for (const Case& c : {Case{negative, -104}, Case{tooHigh, -104}, Case{duplicate, -101}, Case{badType, -114}}) {
    // A fresh registry for each case keeps rows placed before a failure out of the next one.
    TParamArray registry;
    EXPECT_EQ(ErrorCodeOf([&] { BuildParamRegistry(registry, c.table); }), c.code);
  }
  TParamArray built;
  // Starting at the second row leaves a table with the single ID 3. Count becomes the highest ID
  // plus one, 4, although slots 0 to 2 are empty.
  BuildParamRegistry(built, duplicate + 1);
  EXPECT_EQ(built.Count, 4);
  EXPECT_EQ(built.Items[3]->TypeID, 1006);
  // The repeated build would also meet ID 3 twice, yet the code is -105 and not -101: a filled
  // registry is refused before its rows are looked at.
  EXPECT_EQ(ErrorCodeOf([&] { BuildParamRegistry(built, duplicate + 1); }), -105);
}

}  // namespace
