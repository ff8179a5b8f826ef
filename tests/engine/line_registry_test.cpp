/*
 * Checks the registry that maps line IDs to result arrays, both through the engine's own functions
 * and through the exports a host calls. A plain line owns one array, while a per-cut-line line
 * owns a list of sub-arrays that is empty until SetLineSubArrayCount fills it. The tests compare
 * the registry with its table, then cover access by index and by type, creating and clearing
 * arrays, and building from damaged tables. The last part runs a child process out of memory. Most
 * failures are checked by error code, which ErrorCodeOf extracts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"
#include "support/export_guards.h"

namespace {

using LineRegistryTest = EngineTest;

std::string Lowered(std::string text) {
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every line of the table reaches the host with its name, array type and per-cut-line
// flag, as an empty array of the class the array type ID names.
TEST_F(LineRegistryTest, RegistryMatchesTheLineTableThroughTheExports) {
  const std::map<int32_t, std::string> classOfType = {
      {2001, "TBoolAr"},     {2002, "TShortAr"},   {2003, "TIntAr"},    {2004, "TInt64Ar"},
      {2005, "TFloatAr"},    {2006, "TDoubleAr"},  {2007, "TdPoint2DAr"}, {2008, "TdLine2D"},
      {2009, "TdLBuffer"},   {2010, "TCuStatsAr"},
  };
  EXPECT_EQ(LineRegistry().Count, 104);
  // The table ends at array type 0. The ID could not serve as the end mark, since 0 is a valid
  // line ID.
  for (const TLineTableRow* row = LineTable; row->ArrayTypeId != 0; ++row) {
    SCOPED_TRACE(row->Name);
    EXPECT_TRUE(vrk_LB_LineExists(row->Id));
    EXPECT_EQ(vrk_LB_GetLineName(row->Id), row->Name);
    EXPECT_EQ(vrk_LB_GetArrayTypeID(row->Id), row->ArrayTypeId);
    EXPECT_EQ(vrk_LB_GetIsArray(row->Id), row->PerCutLine);
    EXPECT_EQ(vrk_LB_GetLineID(row->Name), row->Id);
    // Names are matched by case. This check also needs a capital letter in every table name, or
    // the lowered name would be found.
    EXPECT_EQ(vrk_LB_GetLineID(Lowered(row->Name)), -1);
    if (row->PerCutLine) {
      EXPECT_EQ(vrk_LB_GetLineCount(row->Id), 0);
    } else {
      EXPECT_EQ(vrk_LB_GetLineCount(row->Id), -1);
      EXPECT_EQ(vrk_LB_GetArrayPtr(row->Id, 0)->ClassName(), classOfType.at(row->ArrayTypeId));
      EXPECT_EQ(vrk_LB_GetLineLen(row->Id, 0), 0);
    }
  }
  // These are the neighbours of the valid range 0 to 103. An unknown ID raises -123, whereas an
  // unknown name just gives -1.
  for (int32_t id : {-1, 104}) {
    EXPECT_FALSE(vrk_LB_LineExists(id));
    EXPECT_EQ(ErrorCodeOf([&] { vrk_LB_GetArrayTypeID(id); }), -123);
    EXPECT_EQ(ErrorCodeOf([&] { vrk_LB_GetLineName(id); }), -123);
    EXPECT_EQ(ErrorCodeOf([&] { vrk_LB_GetArrayPtr(id, 0); }), -123);
  }
  EXPECT_EQ(vrk_LB_GetLineID("LoAreaHiDevID"), 90);
  EXPECT_EQ(vrk_LB_GetLineID("Cut_Lines "), -1);
  EXPECT_EQ(ErrorCodeOf([] { vrk_LB_GetLineID(""); }), -100);
}

TEST_F(LineRegistryTest, PerCutLineLinesAreExactlyTheTwentyOfTheInterface) {
  // The IDs are written out instead of taken from the table, so a flag changed there by mistake
  // fails here. Comparing whole sets catches a missing line as well as an extra one.
  const std::set<int32_t> expected = {15, 16, 17, 22, 23, 24, 37, 38, 39, 40,
                                      49, 50, 51, 52, 63, 64, 65, 93, 94, 95};
  std::set<int32_t> perCutLine;
  for (int32_t id = 0; id < 104; ++id) {
    if (GetLineIsArray(id)) perCutLine.insert(id);
  }
  EXPECT_EQ(perCutLine, expected);
}

// The line exports that read a line's contents need a module that is not busy; the
// ones that read the table need only an initialised module.
TEST_F(LineRegistryTest, GuardsOfTheLineExports) {
  // The arguments are ones the exports accept, so that a refusal can only come from the guard.
  // Cut_Lines serves for the count because a line without cut lines still answers 0.
  ExpectGuards({
      {"GetArrayPtr", [] { vrk_LB_GetArrayPtr(VRK_LID_CLn_CenterX, 0); }, ExportGuard::Ready},
      {"GetLineCount", [] { vrk_LB_GetLineCount(VRK_LID_Cut_Lines); }, ExportGuard::Ready},
      {"GetLineLen", [] { vrk_LB_GetLineLen(VRK_LID_CLn_CenterX, 0); }, ExportGuard::Ready},
      {"LineExists", [] { vrk_LB_LineExists(0); }, ExportGuard::Initialised},
      {"GetArrayTypeID", [] { vrk_LB_GetArrayTypeID(0); }, ExportGuard::Initialised},
      {"GetIsArray", [] { vrk_LB_GetIsArray(0); }, ExportGuard::Initialised},
      {"GetLineName", [] { vrk_LB_GetLineName(0); }, ExportGuard::Initialised},
      {"GetLineID", [] { vrk_LB_GetLineID("Cut_Lines"); }, ExportGuard::Initialised},
      {"CreateArray", [] {
         // The pointer has to start as null, because a target that already holds an array is
         // refused. The caller owns the new array and deletes it.
         TArrayBase* made = nullptr;
         vrk_LB_CreateArray(2003, &made);
         delete made;
       }, ExportGuard::Initialised},
  });
}

TEST_F(LineRegistryTest, CutLineIndexOfPlainAndPerCutLineLines) {
  // A per-cut-line line without cut lines has no sub-array 0.
  EXPECT_EQ(ErrorCodeOf([] { GetLineArray(VRK_LID_Cut_Lines, 0); }), -123);
  EXPECT_EQ(ErrorCodeOf([] { vrk_LB_GetLineLen(VRK_LID_Cut_Lines, 0); }), -123);
  // A plain line ignores the index, also a negative one.
  TArrayBase* plain = &GetLineArray(VRK_LID_Cut_OrgPt, 0);
  EXPECT_EQ(&GetLineArray(VRK_LID_Cut_OrgPt, -5), plain);
  EXPECT_EQ(vrk_LB_GetArrayPtr(VRK_LID_Cut_OrgPt, 1000), plain);
  // The two codes separate the causes: -124 is a line of the wrong kind, -123 an ID that does not
  // exist.
  EXPECT_EQ(ErrorCodeOf([] { GetLineArrayOfArrays(VRK_LID_Cut_OrgPt); }), -124);
  EXPECT_EQ(ErrorCodeOf([] { GetLineArrayOfArrays(104); }), -123);
}

TEST_F(LineRegistryTest, SetLineSubArrayCountGivesNewEmptySubArrays) {
  SetLineSubArrayCount(VRK_LID_RC_Radius, 3);
  ASSERT_EQ(vrk_LB_GetLineCount(VRK_LID_RC_Radius), 3);
  for (int32_t cut = 0; cut < 3; ++cut) {
    TArrayBase* sub = vrk_LB_GetArrayPtr(VRK_LID_RC_Radius, cut);
    EXPECT_STREQ(sub->ClassName(), "TDoubleAr");
    EXPECT_EQ(sub->Count, 0);
    // The lengths 4, 5 and 6 make old contents visible. After the count is set to 2 both lengths
    // are 0, so even a smaller count replaces the sub-arrays instead of keeping the first ones.
    sub->SetSize(cut + 4);
  }
  EXPECT_EQ(ErrorCodeOf([] { GetLineArray(VRK_LID_RC_Radius, 3); }), -123);

  SetLineSubArrayCount(VRK_LID_RC_Radius, 2);
  ASSERT_EQ(vrk_LB_GetLineCount(VRK_LID_RC_Radius), 2);
  EXPECT_EQ(vrk_LB_GetLineLen(VRK_LID_RC_Radius, 0), 0);
  EXPECT_EQ(vrk_LB_GetLineLen(VRK_LID_RC_Radius, 1), 0);
  EXPECT_EQ(ErrorCodeOf([] { GetLineArray(VRK_LID_RC_Radius, 2); }), -123);

  SetLineSubArrayCount(VRK_LID_RC_Radius, 0);
  EXPECT_EQ(vrk_LB_GetLineCount(VRK_LID_RC_Radius), 0);

  // Profile-line sub-arrays start as a new profile line does.
  SetLineSubArrayCount(VRK_LID_Cut_Lines, 1);
  const TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, 0);
  EXPECT_EQ(line.ScaleX, 1.0);
  EXPECT_EQ(line.OffsetX, 0.0);

  // The count, the kind of line and the ID are each refused with a code of their own.
  EXPECT_EQ(ErrorCodeOf([] { SetLineSubArrayCount(VRK_LID_RC_Radius, -1); }), -100);
  EXPECT_EQ(ErrorCodeOf([] { SetLineSubArrayCount(VRK_LID_Cut_OrgPt, 1); }), -124);
  EXPECT_EQ(ErrorCodeOf([] { SetLineSubArrayCount(104, 1); }), -123);
}

// An entry without array (here one inserted by Insert) is reported, never handed out.
TEST_F(LineRegistryTest, MissingSubArrayIsReportedAsMissing) {
  SetLineSubArrayCount(VRK_LID_RC_Radius, 1);
  // The insert puts an entry without an array at index 0 and moves the real sub-array to index 1.
  // Index 0 is then within range but empty, which gives -101 and not the -123 of a bad index, and
  // index 1 still works.
  GetLineArrayOfArrays(VRK_LID_RC_Radius).Insert(0, 1);
  EXPECT_EQ(ErrorCodeOf([] { GetLineArray(VRK_LID_RC_Radius, 0); }), -101);
  EXPECT_EQ(ErrorCodeOf([] { vrk_LB_GetArrayPtr(VRK_LID_RC_Radius, 0); }), -101);
  EXPECT_EQ(vrk_LB_GetLineLen(VRK_LID_RC_Radius, 1), 0);
}

TEST_F(LineRegistryTest, TypedAccessRefusesAnotherClass) {
  TDoubleAr& centerX = GetLineAs<TDoubleAr>(VRK_LID_CLn_CenterX, 0);
  // Typed access hands out the line's own array, not a copy, so writing through it changes what
  // the host sees.
  EXPECT_EQ(static_cast<TArrayBase*>(&centerX), vrk_LB_GetArrayPtr(VRK_LID_CLn_CenterX, 0));
  EXPECT_EQ(ErrorCodeOf([] { GetLineAs<TIntAr>(VRK_LID_CLn_CenterX, 0); }), -124);
  EXPECT_EQ(ErrorCodeOf([] { GetLineAs<TTypedArray<float>>(VRK_LID_Lev_YSlopeHist, 0); }), -124);
}

TEST_F(LineRegistryTest, CreateLineArrayChecksItsTarget) {
  TArrayBase* made = nullptr;
  EXPECT_EQ(ErrorCodeOf([] { CreateLineArray(2006, false, nullptr); }), -103);
  // Valid types run from 2001 to 2010, and the type is checked even for a per-cut-line line, whose
  // outer array does not depend on it. The refused calls must leave the pointer null, or the
  // creation below would fail with -100.
  for (int32_t type : {2000, 2011, 0}) {
    EXPECT_EQ(ErrorCodeOf([&] { CreateLineArray(type, false, &made); }), -114) << type;
    EXPECT_EQ(ErrorCodeOf([&] { CreateLineArray(type, true, &made); }), -114) << type;
  }
  CreateLineArray(2006, true, &made);
  std::unique_ptr<TArrayBase> owned(made);
  EXPECT_STREQ(made->ClassName(), "TpArrayBaseAr");
  // Overwriting a pointer in use would leak its array, so the call is refused and the pointer
  // stays as it was.
  EXPECT_EQ(ErrorCodeOf([&] { CreateLineArray(2006, false, &made); }), -100);
  EXPECT_EQ(made, owned.get());

  // The host's own array: a plain array of the class, owned by the host.
  TArrayBase* hostArray = nullptr;
  vrk_LB_CreateArray(2009, &hostArray);
  std::unique_ptr<TArrayBase> hostOwned(hostArray);
  EXPECT_STREQ(hostArray->ClassName(), "TdLBuffer");
  EXPECT_EQ(static_cast<TdLBuffer*>(hostArray)->ScaleZ, 1.0);
  EXPECT_EQ(ErrorCodeOf([] { vrk_LB_CreateArray(2006, nullptr); }), -103);
}

TEST_F(LineRegistryTest, ClearingALine) {
  TDoubleAr& plain = GetLineAs<TDoubleAr>(VRK_LID_CLn_CenterX, 0);
  plain.SetSize(10);
  ClearLine(VRK_LID_CLn_CenterX);
  // The reference taken before the clearing is still used, since a plain line is emptied in place.
  EXPECT_EQ(plain.Count, 0);

  SetLineSubArrayCount(VRK_LID_Cut_Mask, 3);
  ClearLine(VRK_LID_Cut_Mask);
  EXPECT_EQ(vrk_LB_GetLineCount(VRK_LID_Cut_Mask), 0);

  // The used peak IDs become five slots without a peak, whatever they held.
  TIntAr& usedPeaks = GetLineAs<TIntAr>(VRK_LID_Lev_YSlopeHistUsedPeakIDs, 0);
  // Size 0 leaves the line as it is, 5 already has the right length and 7 is too long. The fill
  // value 3 makes a surviving entry differ from -1.
  for (int32_t size : {0, 5, 7}) {
    if (size > 0) {
      usedPeaks.SetSize(size);
      usedPeaks.FillAll(3);
    }
    ClearLine(VRK_LID_Lev_YSlopeHistUsedPeakIDs);
    ASSERT_EQ(usedPeaks.Count, 5) << size;
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(usedPeaks.Get(i), -1) << size;
  }
  EXPECT_EQ(ErrorCodeOf([] { ClearLine(104); }), -123);
}

TLineTableRow Row(int32_t id, int32_t type = 2003, bool perCutLine = false) {
  return {id, type, perCutLine, 0, "L"};
}
// The array type 0 ends a table. Each table made by hand needs this row, or the builder would read
// past its last entry.
constexpr TLineTableRow kEnd = {0, 0, false, 0, nullptr};

TEST_F(LineRegistryTest, BuildingFromDamagedTables) {
  // The engine's registry is already built, so a second build is refused and its 104 lines remain.
  EXPECT_EQ(ErrorCodeOf(CreateLineRegistry), -105);
  EXPECT_EQ(LineRegistry().Count, 104);

  struct Case {
    const char* what;
    std::vector<TLineTableRow> rows;
    int32_t code;
  };
  std::vector<TLineTableRow> tooMany;
  // The IDs 0 to 119 are all valid one by one, so this case fails through its number of rows
  // alone.
  for (int32_t id = 0; id < 120; ++id) tooMany.push_back(Row(id));
  const Case cases[] = {
      {"negative ID", {Row(0), Row(-1)}, -104},
      {"ID above 119", {Row(120)}, -104},
      {"120 rows", tooMany, -104},
      {"duplicate ID", {Row(3), Row(3)}, -101},
      {"unknown array type", {Row(1), Row(0, 2011)}, -114},
  };
  for (const Case& c : cases) {
    std::vector<TLineTableRow> table = c.rows;
    table.push_back(kEnd);
    // Each case needs a new registry, because one that already holds lines answers -105 whatever
    // the table contains.
    TLineRegistry registry;
    EXPECT_EQ(ErrorCodeOf([&] { BuildLineRegistry(registry, table.data()); }), c.code) << c.what;
  }

  // A failed build keeps what it made, and refuses to build again.
  const TLineTableRow duplicate[] = {Row(2, 2006, true), Row(2), kEnd};
  TLineRegistry partial;
  EXPECT_EQ(ErrorCodeOf([&] { BuildLineRegistry(partial, duplicate); }), -101);
  ASSERT_EQ(partial.Count, 3);
  EXPECT_EQ(partial.Items[0].Array, nullptr);
  EXPECT_STREQ(partial.Items[0].Name, "");
  EXPECT_STREQ(partial.Items[2].Array->ClassName(), "TpArrayBaseAr");
  EXPECT_EQ(ErrorCodeOf([&] { BuildLineRegistry(partial, duplicate); }), -105);

  const TLineTableRow highest[] = {Row(119), kEnd};
  TLineRegistry full;
  BuildLineRegistry(full, highest);
  EXPECT_EQ(full.Count, 120);
}

}  // namespace

// Creating sub-arrays runs out of memory part way: the line keeps the sub-arrays it
// got, with no empty entry. Memory is limited in a child process, so the test needs
// fork and runs only where the sanitizers do not reserve the address space.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <sys/resource.h>

#include <cstdlib>

namespace {

// Runs in the child process and reports through its exit code: 0 if all checks hold, 1 if one
// fails, 2 if the limit could not be set. The memory must run out after the first sub-array and
// before the last, which the test of Count confirms.
void FailPartWay() {
  const rlim_t limit = rlim_t{512} << 20;  // far below 10^7 pointers and sub-arrays
  const rlimit bounds = {limit, limit};
  // Both the soft and the hard limit are lowered, which an ordinary process cannot undo; this is
  // why it must not happen in the test process itself. _Exit ends the child without running exit
  // handlers or static destructors.
  if (setrlimit(RLIMIT_AS, &bounds) != 0) std::_Exit(2);
  const int32_t asked = 10'000'000;
  const bool outOfMemory = ErrorCodeOf([&] { SetLineSubArrayCount(VRK_LID_RC_Radius, asked); }) == -2;
  const TpArrayBaseAr& subArrays = GetLineArrayOfArrays(VRK_LID_RC_Radius);
  bool complete = subArrays.Count > 0 && subArrays.Count < asked;
  // The loop stops at the first null entry, because complete is part of its condition.
  for (int32_t i = 0; complete && i < subArrays.Count; ++i) complete = subArrays.Get(i) != nullptr;
  // The index just past the last sub-array must be refused, so the count agrees with what can be
  // reached.
  const bool endChecked = ErrorCodeOf([&] { GetLineArray(VRK_LID_RC_Radius, subArrays.Count); }) == -123;
  std::_Exit(outOfMemory && complete && endChecked ? 0 : 1);
}

using LineRegistryDeathTest = EngineTest;

// GoogleTest runs suites whose names end in DeathTest before the others. EXPECT_EXIT calls the
// function in a child process, so the memory limit ends with it and the remaining tests are not
// affected.
TEST_F(LineRegistryDeathTest, SubArraysThatRunOutOfMemoryLeaveNoEmptyEntry) {
  EXPECT_EXIT(FailPartWay(), testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
