/*
 * Pins the contents of LineTable so that a changed, moved or renumbered row shows up at once. Two
 * helpers reach the rows by different routes: one walks to the terminating row, the other searches
 * the first kLineCount rows for an ID. The tests check the row count, the order of IDs, the value
 * ranges and the names, then compare selected lines field by field. The static_asserts fix some ID
 * constants when the file is compiled, before a test runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/array_factory.h"
#include "engine/line_table.h"

namespace {

// The rows up to the terminator, found the way the registry builder walks the table.
std::vector<TLineTableRow> RowsBeforeTerminator() {
  std::vector<TLineTableRow> rows;
  // An ArrayTypeId of 0 ends the walk, so a real row carrying 0 would cut the list short and the
  // size check would notice.
  for (const TLineTableRow* row = LineTable; row->ArrayTypeId != 0; ++row) rows.push_back(*row);
  return rows;
}

const TLineTableRow& RowOf(int32_t id) {
  for (int i = 0; i < kLineCount; ++i) {
    if (LineTable[i].Id == id) return LineTable[i];
  }
  ADD_FAILURE() << "no line " << id;
  return LineTable[kLineCount];
}

TEST(LineTableTest, HoldsOneHundredFourRowsBeforeTheTerminator) {
  EXPECT_EQ(RowsBeforeTerminator().size(), 104u);
  EXPECT_EQ(LineTable[104].ArrayTypeId, 0);
}

// Every ID 0 to 103 once, in ascending order except that 101 to 103 stand between
// 62 and 63.
TEST(LineTableTest, RowOrderPlacesTheLastThreeIdsAfterLine62) {
  std::vector<int32_t> expected;
  // The three runs give 63 + 3 + 38 = 104 IDs. ID 101 lands at index 63 and ID 100 at index 103.
  for (int32_t id = 0; id <= 62; ++id) expected.push_back(id);
  for (int32_t id = 101; id <= 103; ++id) expected.push_back(id);
  for (int32_t id = 63; id <= 100; ++id) expected.push_back(id);
  std::vector<int32_t> ids;
  for (const TLineTableRow& row : RowsBeforeTerminator()) ids.push_back(row.Id);
  EXPECT_EQ(ids, expected);
}

TEST(LineTableTest, ArrayTypesAndKindsAreInRange) {
  for (const TLineTableRow& row : RowsBeforeTerminator()) {
    EXPECT_GE(row.ArrayTypeId, ArrayTypeId::First) << row.Name;
    EXPECT_LE(row.ArrayTypeId, ArrayTypeId::Last) << row.Name;
    EXPECT_GE(row.Kind, 0) << row.Name;
    EXPECT_LE(row.Kind, 13) << row.Name;
  }
}

// Names are unique, and every name but LoAreaHiDevID starts with a family prefix.
TEST(LineTableTest, NamesAreUniqueWithOneNameWithoutFamily) {
  std::set<std::string> names;
  std::vector<int32_t> withoutFamily;
  for (const TLineTableRow& row : RowsBeforeTerminator()) {
    // Must stop the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(row.Name, nullptr) << row.Id;
    const std::string name = row.Name;
    EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    const size_t separator = name.find('_');
    // A leading underscore also counts as having no family, because nothing stands before it.
    if (separator == std::string::npos || separator == 0) withoutFamily.push_back(row.Id);
  }
  EXPECT_EQ(withoutFamily, std::vector<int32_t>{90});
  EXPECT_STREQ(RowOf(90).Name, "LoAreaHiDevID");
  static_assert(VRK_LID_LoAreaHiDevID == 90);
}

TEST(LineTableTest, LinesTheStepsAndHostsRelyOn) {
  struct Case {
    int32_t id;
    const char* name;
    int32_t arrayType;  // array type ID
    bool perCutLine;
  };
  // The flag does not follow from the array type: 2009 occurs with both values here, and so does
  // 2006.
  const Case cases[] = {
      {VRK_LID_Lev_YSlopeHist, "Lev_YSlopeHist", 2009, false},
      {VRK_LID_Lev_YSlopeHistUsedPeakIDs, "Lev_YSlopeHistUsedPeakIDs", 2003, false},
      {VRK_LID_Cut_OrgPt, "Cut_OrgPt", 2007, false},
      {VRK_LID_Cut_Lines, "Cut_Lines", 2009, true},
      {VRK_LID_Cut_ZeroMove, "Cut_ZeroMove", 2003, false},
      {VRK_LID_Rate_Rate, "Rate_Rate", 2004, false},
      {VRK_LID_Rate_UserRateIn, "Rate_UserRateIn", 2004, false},
      {VRK_LID_Rate_UserRateOut, "Rate_UserRateOut", 2004, false},
      {VRK_LID_RC_Radius, "RC_Radius", 2006, true},
      {VRK_LID_FD_Rad, "FD_Rad", 2006, false},
      {VRK_LID_FD_StDv, "FD_StDv", 2010, false},
      {VRK_LID_KF_ArSign, "KF_ArSign", 2002, false},
  };
  for (const Case& c : cases) {
    const TLineTableRow& row = RowOf(c.id);
    EXPECT_STREQ(row.Name, c.name);
    EXPECT_EQ(row.ArrayTypeId, c.arrayType) << c.name;
    EXPECT_EQ(row.PerCutLine, c.perCutLine) << c.name;
  }
  static_assert(VRK_LID_Cut_Lines == 15 && VRK_LID_Cut_OrgPt == 13 && VRK_LID_RC_Radius == 49);
  static_assert(VRK_LID_Rate_Rate == 33 && VRK_LID_Rate_UserRateOut == 35);
  static_assert(VRK_LID_KF_IsoB == 103 && VRK_LID_FL_Len == 100);
}

}  // namespace
