/*
 * Pins down how evaluation parameter numbers are limited and stored, and which value, default and
 * limits the members of a new set start with. The expectations stand in three tables whose rows
 * pair a name with a function that fetches the record from a set, so the same loops serve single
 * members and array members. Further tests check selected members directly and set some defaults
 * against those of the program groups. Each test builds its own records or set, so the tests share
 * only constant tables and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "api/evaluation_par.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares Value and Default separately, so a record that was given only one of them fails. The
// text in what names the member, because a failure is reported at a line in here, whoever called.
template <class Record, class T>
void ExpectRecord(const Record& record, T value, const char* what) {
  EXPECT_EQ(record.Value, value) << what;
  EXPECT_EQ(record.Default, value) << what;
}

// T is deduced from the record and from both bounds, and all three must agree: a double record
// needs 0.0 as a bound, since a plain 0 does not compile.
template <class T>
void ExpectLimits(const TEvalParNumber<T>& record, T min, T max, const char* what) {
  EXPECT_TRUE(record.HasLimits) << what;
  EXPECT_EQ(record.Min, min) << what;
  EXPECT_EQ(record.Max, max) << what;
}

TEST(TEvalParNumberTest, LimitsRaiseToMinThenLowerToMax) {
  const TEvalParInt flank(0, 0, 1);
  EXPECT_EQ(flank.Limited(-7), 0);
  EXPECT_EQ(flank.Limited(1), 1);
  EXPECT_EQ(flank.Limited(9), 1);
  const TEvalParInt inverted(0, 5, 2);  // Max below Min: Max wins
  // 0 is raised to 5 and then lowered to 2. With the two steps swapped, 0 would pass the maximum
  // and end at 5.
  EXPECT_EQ(inverted.Limited(0), 2);
  EXPECT_EQ(inverted.Limited(9), 2);
  // Built from a value alone, the record has no limits, so even the smallest int32_t must come
  // back unchanged.
  const TEvalParInt open(3);
  EXPECT_FALSE(open.HasLimits);
  EXPECT_EQ(open.Limited(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

TEST(TEvalParNumberTest, StoreRefusesValuesThatStayNonFinite) {
  TEvalParDouble open(0.25);
  EXPECT_FALSE(open.Store(kNaN));
  EXPECT_FALSE(open.Store(kInf));
  EXPECT_FALSE(open.Store(-kInf));
  EXPECT_EQ(open.Value, 0.25);
  // Size is no reason for refusal without limits: -1e300 is finite and is stored as it is.
  EXPECT_TRUE(open.Store(-1e300));
  EXPECT_EQ(open.Value, -1e300);

  TEvalParDouble limited(90, 10, 170);
  EXPECT_FALSE(limited.Store(kNaN));  // NaN passes every comparison and stays NaN
  EXPECT_EQ(limited.Value, 90);
  // Limiting comes before the test for a finite value: infinity is lowered to 170, which is finite
  // and accepted.
  EXPECT_TRUE(limited.Store(kInf));
  EXPECT_EQ(limited.Value, 170);
  EXPECT_TRUE(limited.Store(-kInf));
  EXPECT_EQ(limited.Value, 10);
  // Storing changes Value only; Default keeps the 90 from construction after two accepted stores.
  EXPECT_EQ(limited.Default, 90);
}

// The members of the set with their defaults and limits as the interface documents
// them, written out here by hand; elements of a member are listed once for all five.
using Set = TSarvelsEvaluationPar;
struct TBoolDefault {
  const char* name;
  const TEvalParBool& (*record)(const Set&, int element);
  // Number of indexes to pass to record: 1 for a single member, the array size otherwise.
  int elements;
  bool value;
};
template <class T>
struct TNumberDefault {
  const char* name;
  const TEvalParNumber<T>& (*record)(const Set&, int element);
  int elements;
  T value;
  // When false, min and max are fillers that ExpectNumberDefaults does not read; the rows give
  // them as 0, 0.
  bool limited;
  T min, max;
};
// Expands to two initialisers, the function and the count 1, and so fills both record and elements
// of a row. The lambda captures nothing, which lets it convert to the function pointer, and
// returns a reference into the set that was passed in.
#define MEMBER(member) [](const Set& s, int) -> const auto& { return s.member; }, 1
// Takes the count from the array's type, so the loops follow a change of its size without an edit
// to the table.
#define ELEMENTS(member)                                                  \
  [](const Set& s, int k) -> const auto& { return s.member[k]; },         \
      static_cast<int>(std::tuple_size_v<decltype(Set::member)>)

// The loops go through the rows, not through the members of the set, so a new member needs a row
// of its own. The value in an array's row holds for each of its elements.
const TBoolDefault kBoolDefaults[] = {
    {"isSplitFlank_L", MEMBER(isSplitFlank_L), false}, {"isSplitFlank_H", MEMBER(isSplitFlank_H), false},
    {"ForceLevelOnFlanks", MEMBER(ForceLevelOnFlanks), false}, {"ContourCorr", MEMBER(ContourCorr), true},
    {"isReduceZ", MEMBER(isReduceZ), false},         {"InvertZProf", MEMBER(InvertZProf), false},
    {"isReduceZAuto", MEMBER(isReduceZAuto), false}, {"notFixedLength", MEMBER(notFixedLength), true},
    {"isOuterSearch", MEMBER(isOuterSearch), true},  {"isFullIteration", MEMBER(isFullIteration), true},
    {"SkipLeveling", MEMBER(SkipLeveling), false},   {"isFixedLevelingX", MEMBER(isFixedLevelingX), false},
    {"isFixedLevelingY", MEMBER(isFixedLevelingY), false}, {"useManCont", MEMBER(useManCont), false},
    {"UseManRanges", MEMBER(UseManRanges), false},   {"MainEvalMode", MEMBER(MainEvalMode), false},
    {"calcAbsAng", ELEMENTS(calcAbsAng), false},     {"calcContAng", ELEMENTS(calcContAng), false},
    {"calcLen", ELEMENTS(calcLen), false},           {"useNomRad", MEMBER(useNomRad), false},
    {"useNomEllipse", MEMBER(useNomEllipse), false},
};
// A default may lie on its own limit, as Undetectable does with -1 in -1..4. EvalOpt shows why the
// fillers must be skipped: its 21 would not fit into 0..0.
const TNumberDefault<int32_t> kIntDefaults[] = {
    {"CEdgeType", MEMBER(CEdgeType), 0, false, 0, 0},
    {"FlankTypeI_L", MEMBER(FlankTypeI_L), 0, true, 0, 1},
    {"FlankTypeI_H", MEMBER(FlankTypeI_H), 0, true, 0, 1},
    {"FlankTypeO_L", MEMBER(FlankTypeO_L), 0, true, 0, 1},
    {"FlankTypeO_H", MEMBER(FlankTypeO_H), 0, true, 0, 1},
    {"Undetectable", MEMBER(Undetectable), -1, true, -1, 4},
    {"EvalOpt", MEMBER(EvalOpt), 21, false, 0, 0},
    {"LineCount", MEMBER(LineCount), 100, false, 0, 0},
    {"ExcludeCount", MEMBER(ExcludeCount), 0, false, 0, 0},
    {"EvalMode", MEMBER(EvalMode), 0, true, 0, 1},
    {"RefFlank", MEMBER(RefFlank), 0, true, 0, 1},
    {"AbsAngMode", ELEMENTS(AbsAngMode), 0, true, -1, 4},
    {"ContAngMode", ELEMENTS(ContAngMode), 0, true, 0, 4},
    {"LenMode", ELEMENTS(LenMode), 0, true, 0, 4},
};
// lowest() is the most negative finite double; min() would be the smallest positive normal one.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();
// The areas at the end have one-sided ranges, with a finite extreme as the far bound: the L pair
// reaches up to 0, the U pair starts there.
const TNumberDefault<double> kDoubleDefaults[] = {
    {"ChamferAngle", MEMBER(ChamferAngle), 90, false, 0, 0},
    {"WedgeAngleLo", MEMBER(WedgeAngleLo), 15, false, 0, 0},
    {"WedgeAngleHi", MEMBER(WedgeAngleHi), 15, false, 0, 0},
    {"LeftBorder", MEMBER(LeftBorder), 0.5, true, -1, 1},
    {"RightBorder", MEMBER(RightBorder), 0.5, true, -1, 1},
    {"ReducedZ", MEMBER(ReducedZ), 0.05, false, 0, 0},
    {"SearchThres", MEMBER(SearchThres), 0.001, false, 0, 0},
    {"FitLength", MEMBER(FitLength), 0.01, false, 0, 0},
    {"FitFormFactor", MEMBER(FitFormFactor), 0, true, -1, 1},
    {"FixedLevelingX", MEMBER(FixedLevelingX), 0, false, 0, 0},
    {"FixedLevelingY", MEMBER(FixedLevelingY), 0, false, 0, 0},
    {"ManRegLo", ELEMENTS(ManRegLo), 0, false, 0, 0},
    {"ManRegHi", ELEMENTS(ManRegHi), 0, false, 0, 0},
    {"BreakOffThres", MEMBER(BreakOffThres), 0.002, true, 0.0001, 100},
    {"FixedAngle", MEMBER(FixedAngle), 90, true, 10, 170},
    {"ManStartL1", MEMBER(ManStartL1), 0, false, 0, 0},
    {"ManEndL1", MEMBER(ManEndL1), 0, false, 0, 0},
    {"ManStartL3", MEMBER(ManStartL3), 0, false, 0, 0},
    {"ManEndL3", MEMBER(ManEndL3), 0, false, 0, 0},
    {"HolderTiltHor", MEMBER(HolderTiltHor), 0, false, 0, 0},
    {"HolderTiltVer", MEMBER(HolderTiltVer), 0, false, 0, 0},
    {"NomRad", MEMBER(NomRad), 0.05, false, 0, 0},
    {"NomSemiAxis_A", MEMBER(NomSemiAxis_A), 0.05, false, 0, 0},
    {"NomSemiAxis_B", MEMBER(NomSemiAxis_B), 0.03, false, 0, 0},
    {"LAreaLoPos", MEMBER(LAreaLoPos), 0, true, kLowest, 0},
    {"LAreaHiPos", MEMBER(LAreaHiPos), 0, true, kLowest, 0},
    {"UAreaLoPos", MEMBER(UAreaLoPos), 0, true, 0, kHighest},
    {"UAreaHiPos", MEMBER(UAreaHiPos), 0, true, 0, kHighest},
};
#undef ELEMENTS
#undef MEMBER

template <class T>
void ExpectNumberDefaults(const Set& set, const TNumberDefault<T>& row) {
  // HasLimits is compared in both directions, so a record with unexpected limits fails as well.
  // The bounds are compared only for limited rows, because ExpectLimits itself demands HasLimits.
  for (int k = 0; k < row.elements; ++k) {
    const TEvalParNumber<T>& record = row.record(set, k);
    // Adds the element index to failures from the helpers, whose own message has only the name; it
    // lasts for one pass of the loop.
    SCOPED_TRACE(::testing::Message() << row.name << " element " << k);
    ExpectRecord(record, row.value, row.name);
    EXPECT_EQ(record.HasLimits, row.limited);
    if (row.limited) ExpectLimits(record, row.min, row.max, row.name);
  }
}

// Every member, each element of the five-element members included, starts at the
// documented default with the documented limits; the program object is not set.
TEST(TSarvelsEvaluationParTest, EveryMemberStartsAtItsDocumentedDefault) {
  const Set set;
  for (const TBoolDefault& row : kBoolDefaults) {
    for (int k = 0; k < row.elements; ++k) ExpectRecord(row.record(set, k), row.value, row.name);
  }
  // T is deduced from the row, so one helper serves the int and the double table.
  for (const auto& row : kIntDefaults) ExpectNumberDefaults(set, row);
  for (const auto& row : kDoubleDefaults) ExpectNumberDefaults(set, row);
  EXPECT_EQ(set.MeasProgram, nullptr);
}

TEST(TSarvelsEvaluationParTest, MembersWithoutIdentifier) {
  const TSarvelsEvaluationPar set;
  ExpectRecord(set.SearchThres, 0.001, "SearchThres");
  EXPECT_FALSE(set.SearchThres.HasLimits);
  ExpectRecord(set.isOuterSearch, true, "isOuterSearch");
  ExpectRecord(set.isFullIteration, true, "isFullIteration");
  ExpectRecord(set.useManCont, false, "useManCont");
  for (int k = 0; k < 5; ++k) {
    ExpectRecord(set.ManRegLo[k], 0.0, "ManRegLo");
    ExpectRecord(set.ManRegHi[k], 0.0, "ManRegHi");
    // One check for two records: limits on either of them make it fail.
    EXPECT_FALSE(set.ManRegLo[k].HasLimits || set.ManRegHi[k].HasLimits);
    ExpectRecord(set.AbsAngMode[k], 0, "AbsAngMode");
    ExpectLimits(set.AbsAngMode[k], -1, 4, "AbsAngMode");
    ExpectRecord(set.ContAngMode[k], 0, "ContAngMode");
    ExpectLimits(set.ContAngMode[k], 0, 4, "ContAngMode");
    ExpectRecord(set.LenMode[k], 0, "LenMode");
    ExpectLimits(set.LenMode[k], 0, 4, "LenMode");
  }
  ExpectRecord(set.calcLen[0], false, "calcLen 0");
  ExpectRecord(set.calcLen[4], false, "calcLen 4");
}

// Checks both sides of each pair, so bringing either default into line with the other fails here.
// FitLength, for example, starts at 0.01 in the set but at 10.0 in TRadEvalGroup, so a new set
// cannot stand in for new groups.
TEST(TSarvelsEvaluationParTest, DefaultsThatDifferFromTheProgramGroups) {
  const TSarvelsEvaluationPar set;
  EXPECT_EQ(set.LineCount.Value, 100);
  EXPECT_EQ(TLocPrepGroup{}.LineCount, 0);
  EXPECT_EQ(set.FitLength.Value, 0.01);
  EXPECT_EQ(TRadEvalGroup{}.FitLength, 10.0);
  EXPECT_EQ(set.SearchThres.Value, 0.001);
  EXPECT_EQ(TRadEvalGroup{}.SearchThres, 1.0);
  EXPECT_EQ(set.EvalOpt.Value, 21);
  EXPECT_EQ(TOptionsGroup{}.EvalOpt, 0);
  EXPECT_FALSE(set.isReduceZAuto.Value);
  EXPECT_TRUE(TLocPrepGroup{}.isReduceZAuto);
}

TEST(TSarvelsEvaluationParTest, LimitsOfTheFormDeviationAreas) {
  const TSarvelsEvaluationPar set;
  const double lowest = std::numeric_limits<double>::lowest();
  const double highest = std::numeric_limits<double>::max();
  ExpectLimits(set.LAreaLoPos, lowest, 0.0, "LAreaLoPos");
  ExpectLimits(set.LAreaHiPos, lowest, 0.0, "LAreaHiPos");
  ExpectLimits(set.UAreaLoPos, 0.0, highest, "UAreaLoPos");
  ExpectLimits(set.UAreaHiPos, 0.0, highest, "UAreaHiPos");
}

}  // namespace
