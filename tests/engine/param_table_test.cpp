/*
 * Checks the two static tables behind the registry: ParamTable with ID, name, type, group and
 * check flags, and ParamDefaultTable with each default and its limits. The tables run in parallel,
 * so one index must give the same parameter in both, and several tests rely on that. Helpers find
 * a row by name or take a default out of its variant in an exact type. The tests cover IDs, names,
 * groups and lookups, then compare both tables with a documented copy and spot-check single
 * defaults.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/param_table.h"

namespace {

// The rows up to the terminator, found the way the registry builder walks the table.
std::vector<TParamTableRow> RowsBeforeTerminator() {
  std::vector<TParamTableRow> rows;
  // TypeId 0 marks the end, not Id 0, because 0 is a valid parameter ID.
  for (const TParamTableRow* row = ParamTable; row->TypeId != 0; ++row) rows.push_back(*row);
  return rows;
}

// Compares the text of the names, not their addresses. A miss records a failure and returns the
// row after the counted ones, so the caller still gets a valid reference.
const TParamTableRow& RowNamed(const std::string& name) {
  for (int i = 0; i < kParamCount; ++i) {
    if (ParamTable[i].Name == name) return ParamTable[i];
  }
  ADD_FAILURE() << "no parameter " << name;
  return ParamTable[kParamCount];
}

// The default of a parameter in the value type T; fails the test for another type.
template <class T>
TParamRange<T> RangeOf(int32_t id) {
  const TParamDefaultRow* row = FindParamDefaultRow(id);
  if (row == nullptr) {
    ADD_FAILURE() << "no default row for ID " << id;
    return {};
  }
  // The variant must hold exactly this type, as get_if converts nothing: asking for int32_t where
  // the default is int16_t yields null. Both failures are recorded without ending the test, and
  // the caller goes on with an empty range.
  const auto* range = std::get_if<TParamRange<T>>(&row->Default);
  if (range == nullptr) {
    ADD_FAILURE() << "ID " << id << " has a default of another type";
    return {};
  }
  return *range;
}

TEST(ParamTableTest, HoldsTwoHundredElevenRowsBeforeTheTerminator) {
  EXPECT_EQ(RowsBeforeTerminator().size(), 211u);
  EXPECT_EQ(ParamTable[211].TypeId, 0);
}

TEST(ParamTableTest, IdsAreUniqueAndLeaveExactlyTheUnusedIds) {
  std::set<int32_t> ids;
  for (const TParamTableRow& row : RowsBeforeTerminator()) {
    EXPECT_TRUE(ids.insert(row.Id).second) << "duplicate ID " << row.Id;
  }
  // Stops the test on an empty set, since reading its first or last element would be undefined.
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 248);

  std::set<int32_t> unused;
  for (int32_t id = 0; id <= 248; ++id) {
    if (!ids.count(id)) unused.insert(id);
  }
  std::set<int32_t> expected = {19, 83, 117, 141, 229, 238, 239};
  // Both ends of each range are included, giving 3 + 5 + 4 + 5 + 4 + 10 = 31 IDs. With the seven
  // single ones that makes 38, and 211 + 38 = 249 covers 0 to 248. The first pair names its type
  // so that the compiler can deduce the type of the whole list.
  for (auto [first, last] : {std::pair{47, 49}, {60, 64}, {95, 98}, {125, 129}, {185, 188}, {190, 199}}) {
    for (int32_t id = first; id <= last; ++id) expected.insert(id);
  }
  EXPECT_EQ(unused, expected);
}

TEST(ParamTableTest, NamesAreUniqueAndNotEmpty) {
  std::set<std::string> names;
  for (const TParamTableRow& row : RowsBeforeTerminator()) {
    // Stops before the set builds a std::string from the name, which is undefined for null.
    ASSERT_NE(row.Name, nullptr) << "ID " << row.Id;
    EXPECT_STRNE(row.Name, "") << "ID " << row.Id;
    EXPECT_TRUE(names.insert(row.Name).second) << "duplicate name " << row.Name;
  }
}

TEST(ParamTableTest, TypesAndGroupsAreInRangeWithTheGroupSizes) {
  int32_t rowsOfGroup[ParamGroup::Count] = {};
  for (const TParamTableRow& row : RowsBeforeTerminator()) {
    EXPECT_GE(row.TypeId, ParamType::First) << row.Name;
    EXPECT_LE(row.TypeId, ParamType::Last) << row.Name;
    // The group ID is used as an array index below, so these two checks end the test where the
    // type checks above only record a failure.
    ASSERT_GE(row.GroupId, 0) << row.Name;
    ASSERT_LT(row.GroupId, ParamGroup::Count) << row.Name;
    ++rowsOfGroup[row.GroupId];
  }
  // The sizes add up to 211, the number of rows, so a parameter moved to another group changes two
  // entries.
  const int32_t expected[ParamGroup::Count] = {42, 60, 17, 12, 12, 6, 12, 32, 18};
  for (int32_t group = 0; group < ParamGroup::Count; ++group) {
    EXPECT_EQ(rowsOfGroup[group], expected[group]) << "group " << group;
  }
}

// Each group holds one set of families; the results are the families ending in "Res_".
TEST(ParamTableTest, GroupsHoldTheirFamilies) {
  // The position in the outer list is the group ID. The underscore is part of each prefix, so
  // "CLn_" does not match a result such as CLnRes_SearchArea, and settings and results stay apart.
  const std::vector<std::vector<std::string>> familiesOfGroup = {
      {"Fix_"},          {"PreRes_", "LevRes_", "CLnRes_", "CutRes_", "RadRes_", "KFRes_", "CE1Res_", "FDRes_",
                          "FLRes_", "CHRes_"},
      {"FTy_"},          {"Pre_", "Lev_"},
      {"CLn_", "Cut_"},  {"Rad_"},
      {"KF_"},           {"CE1_"},
      {"FDv_"}};
  for (const TParamTableRow& row : RowsBeforeTerminator()) {
    const std::string name = row.Name;
    // The one name whose prefix does not tell its group: it starts like the members of group 2 but
    // has to be in the Fixed group.
    if (name == "FTy_AllowMissingFlank") {
      EXPECT_EQ(row.GroupId, ParamGroup::Fixed);
      continue;
    }
    bool inFamily = false;
    // Indexes the list directly, so the group ID has to lie in 0 to 8. A group may have several
    // families, and one match is enough.
    for (const std::string& family : familiesOfGroup[row.GroupId]) inFamily |= name.starts_with(family);
    EXPECT_TRUE(inFamily) << name << " in group " << row.GroupId;
  }
}

// Pairs of ID and name that the high-level interface relies on when it sends its
// settings and reads its results.
TEST(ParamTableTest, IdsMatchTheNamesTheHighLevelInterfaceSends) {
  // IDs do not always follow the numbering in the names: KF_ManStartL1 is 146, but KF_ManEndL1 is
  // 240. Each pair is therefore written out instead of being derived.
  const std::vector<std::pair<int32_t, std::string>> pairs = {
      {2, "FTy_CEdgeType"},      {18, "FTy_Undetectable"},    {23, "Pre_IsInvertZ"},
      {26, "Pre_ManZLimit"},     {46, "Lev_useManCont"},      {80, "CLn_LineCount"},
      {90, "CutRes_CutLen"},     {104, "Cut_ManRegLo_4"},     {109, "Cut_ManRegHi_4"},
      {130, "Rad_isFixedLength"}, {146, "KF_ManStartL1"},     {240, "KF_ManEndL1"},
      {242, "KF_ManEndL3"},      {148, "KF_ISO13715"},        {159, "CE1_AbsAngMode_4"},
      {181, "CE1_HolderTiltVer"}, {206, "FDv_LAreaLoPos"},    {213, "FDv_UAreaHiPos"},
      {248, "Fix_Rad_AutoFitStretch2R"}};
  for (const auto& [id, name] : pairs) {
    const TParamTableRow* row = FindParamTableRow(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->Name, name) << id;
  }
  // Ties the constants to the same numbers at compile time, as the loop above uses plain numbers
  // and would not notice a changed constant.
  static_assert(VRK_PID_FTy_CEdgeType == 2);
  static_assert(VRK_PID_CutRes_CutLen == 90);
  static_assert(VRK_PID_Fix_Rad_AutoFitStretch2R == 248);
  static_assert(VRK_PID_KF_ManEndL1 == 240);
}

// The forty fixed parameters of the fixed-parameter file, by engine ID, name and type.
TEST(ParamTableTest, FixedParameterFileItemsMatchTheirRows) {
  struct Item {
    int32_t id;
    const char* name;
    int32_t type;
  };
  using namespace ParamType;
  // The order does not matter, because each row is looked up by ID. The last two KF_ entries, 243
  // and 244, belong to the list although their names lack the Fix_ prefix.
  const Item items[] = {
      {20, "Fix_Pre_SlopeLimit", Short},         {21, "Fix_Pre_SlopeErosion", Int},
      {22, "Fix_Pre_AutoZRangeScale", Double},   {32, "Fix_Lev_XSlopeLimit", Double},
      {33, "Fix_Lev_YSlopeLimit", Double},       {34, "Fix_Lev_YSlopeFiltX", Int},
      {35, "Fix_Lev_YSlopeDeadBand", Double},    {36, "Fix_Lev_YSlopeFilter", Int},
      {39, "Fix_Lev_MaskClassWidth", Int},       {40, "Fix_Lev_MaskClassWidthFlat", Int},
      {37, "Fix_Lev_HistPeakThres", Double},     {38, "Fix_Lev_HistPeakThresFlat", Double},
      {70, "Fix_CLn_SearchValidRatio", Double},  {71, "Fix_CLn_ContFollowRegLen", Int},
      {72, "Fix_CLn_SearchParFlt", Bool},        {73, "Fix_CLn_PCLowPass", Int},
      {74, "Fix_CLn_CLFlatMode", Int},           {75, "Fix_CLn_CLFlatRange", Double},
      {76, "Fix_CLn_CLFlatThres", Double},       {84, "Fix_Cut_CutLineAvFlt", Int},
      {85, "Fix_Cut_SubPixelRate", Int},         {86, "Fix_Cut_FineCenterType", Int},
      {87, "Fix_Cut_CutLineLoFlt", Double},      {120, "Fix_Rad_RLowWarning", Double},
      {121, "Fix_Rad_RadCalcMode", Int},         {122, "Fix_Rad_RadCalcFIRatio", Double},
      {123, "Fix_Rad_BendCorrAtSingleRad", Bool}, {124, "Fix_Rad_DropRate", Double},
      {245, "Fix_Rad_StartAutoFit", Double},     {246, "Fix_Rad_MinAutoFit", Double},
      {247, "Fix_Rad_MaxAutoFit", Double},       {248, "Fix_Rad_AutoFitStretch2R", Double},
      {140, "Fix_KF_KFCutLineLoFlt", Double},    {243, "KF_CalcModeAB", Bool},
      {244, "KF_CalcFactorAB", Double},          {200, "Fix_FDv_DeviationCalcExclude", Double},
      {230, "Fix_FL_ZeroWidth", Double},         {231, "Fix_FL_TopThres", Double},
      {232, "Fix_FL_FlankThresHi", Double},      {233, "Fix_FL_FlankThresLo", Double}};
  for (const Item& item : items) {
    const TParamTableRow* row = FindParamTableRow(item.id);
    ASSERT_NE(row, nullptr) << item.id;
    EXPECT_STREQ(row->Name, item.name) << item.id;
    EXPECT_EQ(row->TypeId, item.type) << item.name;
  }
}

TEST(ParamTableTest, FindsRowsByIdOnly) {
  EXPECT_STREQ(FindParamTableRow(248)->Name, "Fix_Rad_AutoFitStretch2R");
  EXPECT_STREQ(FindParamTableRow(0)->Name, "Fix_HasUserRating");
  // Covers an unused ID inside the range, the first ID past the end, a negative one and one far
  // outside. Both lookups answer with null and do not fail.
  for (int32_t id : {19, 249, -1, 1000}) {
    EXPECT_EQ(FindParamTableRow(id), nullptr) << id;
    EXPECT_EQ(FindParamDefaultRow(id), nullptr) << id;
  }
  // Compares addresses, so the lookup must return the row inside ParamTable and not a copy of it.
  EXPECT_EQ(FindParamTableRow(68), &RowNamed("LevRes_CreateMaskValid"));
}

// Tells which check applies to a documented default. With Values the three numbers of the row are
// compared; with None or EmptyRect they are not read.
enum class TDocumentedDefault { Values, None, EmptyRect };

// One expected row for both tables together. Value and limits are double whatever the type, so
// bool, short, int and double parameters fit one layout.
struct TDocumentedRow {
  int32_t id;
  const char* name;
  int32_t type;
  int32_t group;
  bool checkLow, checkHigh;
  TDocumentedDefault kind;
  double value, min, max;
};

// The rows are pulled in between the braces, so the included file may hold nothing but
// initialisers for TDocumentedRow, in the order of ParamTable.
const TDocumentedRow kDocumentedTable[] = {
#include "documented_param_table.inc"
};

// The default, minimum and maximum of a row that has values, widened to double
// (every documented value is exact there); false when the default is of another kind.
bool DefaultValues(const TParamDefault& def, double out[3]) {
  // The visitor is compiled for each alternative of the variant, so the rectangle and the missing
  // default must be sorted out at compile time: they have no numbers to cast. For those two the
  // result is false and out is left unwritten. A bool becomes 0 or 1, and the default of
  // FTy_Undetectable gives -1, -1 and 3.
  return std::visit(
      [&](const auto& range) {
        using Range = std::decay_t<decltype(range)>;
        if constexpr (std::is_same_v<Range, TNoDefault> || std::is_same_v<Range, TParamRange<TRect2DCorners>>) {
          return false;
        } else {
          out[0] = static_cast<double>(range.Value);
          out[1] = static_cast<double>(range.Min);
          out[2] = static_cast<double>(range.Max);
          return true;
        }
      },
      def);
}

bool IsEmptyRect(const TParamDefault& def) {
  const auto* range = std::get_if<TParamRange<TRect2DCorners>>(&def);
  // A missing default or a number is not an empty rectangle, even if the number is 0.
  if (range == nullptr) return false;
  // The value and both limits must have all four coordinates at 0, so one nonzero limit is enough
  // to fail.
  for (const TRect2DCorners& c : {range->Value, range->Min, range->Max}) {
    if (c.X1 != 0 || c.Y1 != 0 || c.X2 != 0 || c.Y2 != 0) return false;
  }
  return true;
}

// Both tables of the engine, row for row in the documented order: ID, name, type,
// group, check flags, and the default with its limits in the parameter's own type.
TEST(ParamDefaultTableTest, MatchesTheDocumentedTableRowForRow) {
  // Must hold before the loop, which uses one index for the documented rows and both tables. A
  // shorter documented list would be read past its end.
  ASSERT_EQ(std::size(kDocumentedTable), static_cast<size_t>(kParamCount));
  for (int i = 0; i < kParamCount; ++i) {
    const TDocumentedRow& doc = kDocumentedTable[i];
    const TParamTableRow& row = ParamTable[i];
    // Adds the index and name to every failure in this pass, as most checks below print only the
    // two values.
    SCOPED_TRACE(::testing::Message() << "row " << i << " " << doc.name);
    EXPECT_EQ(row.Id, doc.id);
    EXPECT_STREQ(row.Name, doc.name);
    EXPECT_EQ(row.TypeId, doc.type);
    EXPECT_EQ(row.GroupId, doc.group);
    EXPECT_EQ(row.CheckLow, doc.checkLow);
    EXPECT_EQ(row.CheckHigh, doc.checkHigh);
    // Keeps the two tables parallel. Tests that pair ParamTable[i] with ParamDefaultTable[i] would
    // mix up parameters if one table were reordered alone.
    EXPECT_EQ(ParamDefaultTable[i].Id, doc.id);
    const TParamDefault& def = ParamDefaultTable[i].Default;
    switch (doc.kind) {
      case TDocumentedDefault::None: EXPECT_TRUE(std::holds_alternative<TNoDefault>(def)); break;
      case TDocumentedDefault::EmptyRect: EXPECT_TRUE(IsEmptyRect(def)); break;
      case TDocumentedDefault::Values: {
        double values[3];
        // Ends the test when the default is of another kind, because values would then be
        // uninitialised in the comparisons below.
        ASSERT_TRUE(DefaultValues(def, values));
        EXPECT_EQ(values[0], doc.value);
        EXPECT_EQ(values[1], doc.min);
        EXPECT_EQ(values[2], doc.max);
      } break;
    }
  }
}

// The default of each row is kept in the value type of the row's type ID; only the
// three slope-histogram IDs have none.
TEST(ParamDefaultTableTest, EveryDefaultHasTheValueTypeOfItsParameter) {
  std::set<std::string> withoutDefault;
  for (int i = 0; i < kParamCount; ++i) {
    const TParamTableRow& row = ParamTable[i];
    const TParamDefault& def = ParamDefaultTable[i].Default;
    // Sorted out before the switch, since a row without a default still has a normal type ID and
    // would count as a mismatch there.
    if (std::holds_alternative<TNoDefault>(def)) {
      withoutDefault.insert(row.Name);
      continue;
    }
    bool matches = false;
    // Without a default branch, a type ID not listed here leaves matches false and the row fails.
    // A new parameter type therefore needs its own case.
    switch (row.TypeId) {
      case ParamType::Bool: matches = std::holds_alternative<TParamRange<bool>>(def); break;
      case ParamType::Short: matches = std::holds_alternative<TParamRange<int16_t>>(def); break;
      case ParamType::Int: matches = std::holds_alternative<TParamRange<int32_t>>(def); break;
      case ParamType::Double: matches = std::holds_alternative<TParamRange<double>>(def); break;
      case ParamType::Rect: matches = std::holds_alternative<TParamRange<TRect2DCorners>>(def); break;
    }
    EXPECT_TRUE(matches) << row.Name << " of type " << row.TypeId;
  }
  // Comparing the whole set catches both a further row without a default and one of these three
  // gaining one.
  EXPECT_EQ(withoutDefault, (std::set<std::string>{"LevRes_SlopeYHistZeroID", "LevRes_SlopeYHistDBLoID",
                                                    "LevRes_SlopeYHistDBHiID"}));
  EXPECT_EQ(RowNamed("LevRes_SlopeYHistZeroID").TypeId, ParamType::Int);
}

TEST(ParamDefaultTableTest, BoolLimitsAreFalseAndTrue) {
  for (int i = 0; i < kParamCount; ++i) {
    // Rows whose default is of another type are skipped, so a bool parameter stored in a wrong
    // type is caught by the test above and not here.
    if (const auto* range = std::get_if<TParamRange<bool>>(&ParamDefaultTable[i].Default)) {
      EXPECT_FALSE(range->Min) << ParamTable[i].Name;
      EXPECT_TRUE(range->Max) << ParamTable[i].Name;
    }
  }
  EXPECT_TRUE(RangeOf<bool>(VRK_PID_Pre_IsAutoZLimit).Value);
  EXPECT_TRUE(RangeOf<bool>(VRK_PID_CLn_ContourCorr).Value);
  EXPECT_FALSE(RangeOf<bool>(VRK_PID_Lev_SkipLeveling).Value);
}

TEST(ParamDefaultTableTest, NumericDefaultsAndLimits) {
  struct DoubleCase {
    int32_t id;
    double value, min, max;
  };
  // Limits need not enclose the default: FitLength has 0.01 with limits 0 and 0. Such a row must
  // not have both check flags set, or the registry test on checked defaults would fail. Exact
  // comparison works because equal literals give equal doubles.
  const DoubleCase doubles[] = {
      {VRK_PID_Rad_FitLength, 0.01, 0, 0},          {VRK_PID_FTy_CEdgeNum, 1, 1, 99.9},
      {VRK_PID_FTy_ChamferAngle, 90, 40, 160},      {VRK_PID_KF_CalcFactorAB, 3.053, 1, 10},
      {VRK_PID_KF_BreakOffThres, 0.002, 0.0001, 100}, {VRK_PID_LevRes_FlatAreaAngle, -9999, 0, 0},
      {VRK_PID_Fix_Cut_ZRangeLow, -1000, -5000, 1000}, {VRK_PID_KF_ManStartL1, -0.2, -10000, 0}};
  for (const DoubleCase& c : doubles) {
    const TParamRange<double> range = RangeOf<double>(c.id);
    EXPECT_EQ(range.Value, c.value) << c.id;
    EXPECT_EQ(range.Min, c.min) << c.id;
    EXPECT_EQ(range.Max, c.max) << c.id;
  }

  struct IntCase {
    int32_t id;
    int32_t value, min, max;
  };
  // Undetectable uses -1 as default and as lower limit, so -1 is inside its range. MinFirstValid
  // also starts at -1, but outside its limits of 0 and 0.
  const IntCase ints[] = {{VRK_PID_FTy_CEdgeType, 0, 0, 2},
                          {VRK_PID_FTy_Undetectable, -1, -1, 3},
                          {VRK_PID_Fix_CLn_PCLowPass, 0, -3, 4},
                          {VRK_PID_CutRes_MinFirstValid, -1, 0, 0}};
  for (const IntCase& c : ints) {
    const TParamRange<int32_t> range = RangeOf<int32_t>(c.id);
    EXPECT_EQ(range.Value, c.value) << c.id;
    EXPECT_EQ(range.Min, c.min) << c.id;
    EXPECT_EQ(range.Max, c.max) << c.id;
  }

  // This parameter is a Short, so it must be read as int16_t; the int32_t loop above would report
  // a default of another type.
  const TParamRange<int16_t> slopeLimit = RangeOf<int16_t>(VRK_PID_Fix_Pre_SlopeLimit);
  EXPECT_EQ(slopeLimit.Value, 5000);
  EXPECT_EQ(slopeLimit.Min, 0);
  EXPECT_EQ(slopeLimit.Max, 0);
}

TEST(ParamDefaultTableTest, SearchAreaIsTheEmptyRectangle) {
  const TParamRange<TRect2DCorners> range = RangeOf<TRect2DCorners>(VRK_PID_CLnRes_SearchArea);
  for (const TRect2DCorners& corners : {range.Value, range.Min, range.Max}) {
    // Checks the conversion from four separate coordinates to two corner points, which IsEmptyRect
    // does not use. It is applied to the limits as well as to the value.
    const TdRect2D rect = corners.ToRect();
    EXPECT_EQ(rect.Min, TdPoint2D(0, 0));
    EXPECT_EQ(rect.Max, TdPoint2D(0, 0));
  }
}

}  // namespace
