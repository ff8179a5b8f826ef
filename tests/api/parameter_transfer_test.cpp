/*
 * Checks that the values of an evaluation parameter set reach the right engine parameters, and
 * which code or error comes back when something blocks them. The tests fill the set by hand, run
 * the whole transfer or one group of it, and read the registry by name, so that a wrong ID in the
 * transfer cannot be matched by the same wrong ID in the check. A sample of distinctive values
 * serves the failure tests, and a hand-written table of members and names covers each row. The
 * registry and the module flags are shared state, so a test that swaps a registry entry does it
 * through a guard object that puts the entry back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "api/evaluation_par.h"
#include "api/parameter_transfer.h"
#include "engine/form_type.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"

namespace {

using Admin = TSarvelsEvaluationParameterAdmin;
using Value = std::variant<bool, int32_t, double>;

// The engine parameter of a registry name, found by name: an independent road to
// the values the transfer writes by ID.
template <class T>
TParam<T>& Engine(const char* name) {
  // T has to be the parameter's own value type. The result refers to the live registry entry, so
  // tests also assign through it to prepare engine state.
  return GetParamAs<T>(FindParamByName(name));
}

// The value in `like` is ignored and its type alone counts: visiting it picks the matching
// Engine<T>, so a `like` of 2 reads an int32_t parameter. The answer then holds the same
// alternative as `like`, which the comparison needs, since variants holding different alternatives
// are never equal.
Value EngineValue(const char* name, const Value& like) {
  return std::visit([&](auto sample) -> Value { return Engine<decltype(sample)>(name).Value; }, like);
}

// The literal decides the type under which the parameter is read. A whole number for a double
// parameter therefore needs its decimal point: 150.0 looks for a double, while 150 would look for
// an int32_t.
struct Expected {
  const char* name;
  Value value;
};

// Distinctive values for a sample of rows of every group and type, each different
// from the engine's default. The set is filled by hand, the engine read by name.
void SetDistinctiveValues(TSarvelsEvaluationPar& set) {
  set.EvalOpt.Value = 2 | 32;  // form deviation and contour elements: every group is sent
  // Undetectable is set to 2 below, and that value survives the form-type correction only with
  // edge type 2; with another edge type the engine would end up with -1.
  set.CEdgeType.Value = 2;
  // The _L and _H members reach the registry names that end in _0 and _1, so this one is expected
  // in FTy_SplitFlank_1.
  set.isSplitFlank_H.Value = true;
  set.FlankTypeO_H.Value = 1;
  set.ChamferAngle.Value = 123.25;
  set.WedgeAngleHi.Value = 33.5;
  set.ForceLevelOnFlanks.Value = true;
  set.Undetectable.Value = 2;
  set.LineCount.Value = 137;
  set.ContourCorr.Value = false;
  set.LeftBorder.Value = -0.25;
  set.isReduceZ.Value = true;
  set.ReducedZ.Value = 0.0625;
  set.InvertZProf.Value = true;
  set.isReduceZAuto.Value = false;
  set.SearchThres.Value = 0.0042;
  set.FitLength.Value = 0.375;
  set.FitFormFactor.Value = -0.6;
  set.isFullIteration.Value = false;
  set.isFixedLevelingY.Value = true;
  set.FixedLevelingX.Value = -1.75;
  set.useManCont.Value = true;
  // Array members keep their index in the registry name: ManRegLo[0] is looked up as
  // Cut_ManRegLo_0. Different elements are set in different arrays, so a shifted index shows up.
  set.ManRegLo[0].Value = 0.011;
  set.ManRegHi[2].Value = 0.092;
  set.ManRegHi[4].Value = 0.094;
  set.BreakOffThres.Value = 0.0125;
  set.RefFlank.Value = 1;
  set.FixedAngle.Value = 101.5;
  set.ManEndL1.Value = -0.35;
  set.ManStartL3.Value = 0.45;
  set.MainEvalMode.Value = true;
  set.AbsAngMode[2].Value = 3;
  set.calcContAng[1].Value = true;
  set.ContAngMode[4].Value = 2;
  set.calcLen[3].Value = true;
  set.LenMode[0].Value = 4;
  set.HolderTiltVer.Value = 1.5;
  set.useNomRad.Value = false;
  set.useNomEllipse.Value = true;
  set.NomRad.Value = 0.2;
  set.NomSemiAxis_A.Value = 0.07;
  set.LAreaHiPos.Value = -0.03;
  set.UAreaLoPos.Value = 0.04;
}

// What the engine holds afterwards. The set's own defaults that differ from the
// engine's (an outer search, the line count) arrive too.
const std::vector<Expected> kDistinctive = {
    {"FTy_CEdgeType", 2},
    {"FTy_SplitFlank_1", true},
    {"FTy_FlankTypeO_1", 1},
    {"FTy_ChamferAngle", 123.25},
    {"FTy_WedgeAngleHi", 33.5},
    {"FTy_ForceLevelOnFlanks", true},
    {"FTy_Undetectable", 2},
    {"CLn_LineCount", 137},
    {"CLn_ContourCorr", false},
    {"Pre_LeftBorder", -0.25},
    {"Pre_IsLimitZ", true},
    {"Pre_ManZLimit", 0.0625},
    {"Pre_IsInvertZ", true},
    {"Pre_IsAutoZLimit", false},
    {"Rad_SearchThres", 0.0042},
    {"Rad_FitLength", 0.375},
    {"Rad_FitFormFactor", -0.6},
    {"Rad_isOuterSearch", true},
    {"Rad_isFullIteration", false},
    {"Lev_isFixedLevelingY", true},
    {"Lev_FixedLevelingX", -1.75},
    {"Lev_useManCont", true},
    {"Cut_ManRegLo_0", 0.011},
    {"Cut_ManRegHi_2", 0.092},
    {"Cut_ManRegHi_4", 0.094},
    {"KF_BreakOffThres", 0.0125},
    {"KF_RefFlank", 1},
    {"KF_FixedAngle", 101.5},
    {"KF_ManEndL1", -0.35},
    {"KF_ManStartL3", 0.45},
    {"KF_ISO13715", true},
    {"CE1_AbsAngMode_2", 3},
    {"CE1_calcContAng_1", true},
    {"CE1_ContAngMode_4", 2},
    {"CE1_calcLen_3", true},
    {"CE1_LenMode_0", 4},
    {"CE1_HolderTiltVer", 1.5},
    {"FDv_useNomRad", false},
    {"FDv_useNomEllipse", true},
    {"FDv_NomRad", 0.2},
    {"FDv_NomSemiAxis_A", 0.07},
    {"FDv_LAreaHiPos", -0.03},
    {"FDv_UAreaLoPos", 0.04},
};

// Every expectation but the one named `except` holds in the engine.
void ExpectEngineHolds(const std::vector<Expected>& expected, const char* except = "") {
  // The checks do not stop at the first mismatch, so one run reports each parameter that differs,
  // by name.
  for (const Expected& row : expected) {
    // One side has to be a std::string, because comparing two const char* would compare addresses.
    // The default `except` is empty and equals no row name, so nothing is left out.
    if (std::string(row.name) == except) continue;
    // Doubles are compared exactly, without tolerance: the transfer has to hand them on without
    // rounding or scaling.
    EXPECT_EQ(EngineValue(row.name, row.value), row.value) << row.name;
  }
}

// Takes a registry parameter out of the registry for one test, as if its table had
// no row for it; puts it back at the end.
class MissingParam {
 public:
  // The name must exist, because its ID is used directly as an index. The entry is saved before
  // the body clears it, and param_ is initialised from id_, so id_ has to stay declared first.
  explicit MissingParam(const char* name) : id_(FindParamByName(name)), param_(ParamRegistry().Items[id_]) {
    ParamRegistry().Items[id_] = nullptr;
  }
  // The guard does not own the parameter; it only holds the pointer while the registry entry is
  // null. The entry is back as soon as the scope ends, even if an assertion leaves the test early.
  ~MissingParam() { ParamRegistry().Items[id_] = param_; }
  // A copy would put the parameter back when it is destroyed, while the first guard is still meant
  // to keep it out.
  MissingParam(const MissingParam&) = delete;
  MissingParam& operator=(const MissingParam&) = delete;

 private:
  int32_t id_;
  TBasicParam* param_;
};

// Puts an int parameter in the place of a registry parameter for one test.
class ForeignParam {
 public:
  // The registry points at a member of this object while it lives, so the object must stay in
  // place and outlast each transfer that is to meet the foreign parameter.
  explicit ForeignParam(const char* name)
      : id_(FindParamByName(name)), param_(ParamRegistry().Items[id_]), foreign_(ParamType::Int) {
    // A recognisable value: if it is unchanged after the transfer, nothing was written into the
    // parameter of the wrong type.
    foreign_.Value = 4711;
    ParamRegistry().Items[id_] = &foreign_;
  }
  ~ForeignParam() { ParamRegistry().Items[id_] = param_; }
  // A copy would have its own foreign_, while the registry entry would still point at the one in
  // the first object.
  ForeignParam(const ForeignParam&) = delete;
  ForeignParam& operator=(const ForeignParam&) = delete;

  const TParam<int32_t>& foreign() const { return foreign_; }

 private:
  int32_t id_;
  TBasicParam* param_;
  TParam<int32_t> foreign_;
};

// GoogleTest builds a new fixture for each test, so the set starts from its defaults. The admin
// gets the address of the set, which is why tests may go on changing `set` and expect the next
// transfer to send the new values.
class ParameterTransferTest : public EngineTest {
 protected:
  TSarvelsEvaluationPar set;
  Admin admin{&set};
};

TEST_F(ParameterTransferTest, EveryGroupArrivesUnchangedInTheEngine) {
  SetDistinctiveValues(set);
  Engine<int32_t>("FTy_NamingType").Value = 1;  // not sent: keeps what the engine holds
  Engine<int32_t>("FTy_CEdgeSubTypeF").Value = 1;

  EXPECT_EQ(admin.TransferAll(), 0);

  ExpectEngineHolds(kDistinctive);
  EXPECT_EQ(Engine<int32_t>("FTy_NamingType").Value, 1);
  EXPECT_EQ(Engine<int32_t>("FTy_CEdgeSubTypeF").Value, 1);
}

// The transfer table as the interface documents it, written out here by hand: each
// member of the set and the registry name of the engine parameter it reaches.
template <class Record>
struct TRow {
  const char* engine;
  // Returns the whole record by reference, so one row serves for writing any value. The reference
  // type must match the member, so a row that names the wrong record type does not compile.
  Record& (*member)(TSarvelsEvaluationPar&);
};
// The lambda captures nothing and therefore converts to the plain function pointer in TRow.
// `member` is pasted in as an expression, so a subscripted one such as calcAbsAng[4] works too.
#define ROW(record, member, engine) \
  TRow<record> { engine, [](TSarvelsEvaluationPar& s) -> record& { return s.member; } }
// `engine` must be a string literal, because the suffix is joined to it by literal concatenation:
// "CE1_calcLen" "_3" becomes CE1_calcLen_3, paired with calcLen[3].
#define ELEMENT_ROWS(record, member, engine)                                              \
  ROW(record, member[0], engine "_0"), ROW(record, member[1], engine "_1"),               \
      ROW(record, member[2], engine "_2"), ROW(record, member[3], engine "_3"),           \
      ROW(record, member[4], engine "_4")

// A row's position decides its test values, so rows may be reordered freely as long as each stays
// in the array of its type. calcAbsAng[4] stands here and not with elements 0 to 3, because it is
// sent as it was set.
const TRow<TEvalParBool> kBoolRows[] = {
    ROW(TEvalParBool, isSplitFlank_L, "FTy_SplitFlank_0"),
    ROW(TEvalParBool, isSplitFlank_H, "FTy_SplitFlank_1"),
    ROW(TEvalParBool, ForceLevelOnFlanks, "FTy_ForceLevelOnFlanks"),
    ROW(TEvalParBool, ContourCorr, "CLn_ContourCorr"),
    ROW(TEvalParBool, isReduceZ, "Pre_IsLimitZ"),
    ROW(TEvalParBool, InvertZProf, "Pre_IsInvertZ"),
    ROW(TEvalParBool, isReduceZAuto, "Pre_IsAutoZLimit"),
    ROW(TEvalParBool, isOuterSearch, "Rad_isOuterSearch"),
    ROW(TEvalParBool, isFullIteration, "Rad_isFullIteration"),
    ROW(TEvalParBool, SkipLeveling, "Lev_SkipLeveling"),
    ROW(TEvalParBool, isFixedLevelingX, "Lev_isFixedLevelingX"),
    ROW(TEvalParBool, isFixedLevelingY, "Lev_isFixedLevelingY"),
    ROW(TEvalParBool, useManCont, "Lev_useManCont"),
    ROW(TEvalParBool, UseManRanges, "KF_UseManRanges"),
    ROW(TEvalParBool, MainEvalMode, "KF_ISO13715"),
    ROW(TEvalParBool, calcAbsAng[4], "CE1_calcAbsAng_4"),
    ELEMENT_ROWS(TEvalParBool, calcContAng, "CE1_calcContAng"),
    ELEMENT_ROWS(TEvalParBool, calcLen, "CE1_calcLen"),
    ROW(TEvalParBool, useNomRad, "FDv_useNomRad"),
    ROW(TEvalParBool, useNomEllipse, "FDv_useNomEllipse"),
};
// Sent negated.
const TRow<TEvalParBool> kNegatedRows[] = {ROW(TEvalParBool, notFixedLength, "Rad_isFixedLength")};
// The transfer switches these on in the set before it sends them.
const TRow<TEvalParBool> kForcedRows[] = {
    ROW(TEvalParBool, calcAbsAng[0], "CE1_calcAbsAng_0"), ROW(TEvalParBool, calcAbsAng[1], "CE1_calcAbsAng_1"),
    ROW(TEvalParBool, calcAbsAng[2], "CE1_calcAbsAng_2"), ROW(TEvalParBool, calcAbsAng[3], "CE1_calcAbsAng_3")};
const TRow<TEvalParInt> kIntRows[] = {
    ROW(TEvalParInt, LineCount, "CLn_LineCount"),
    ROW(TEvalParInt, EvalMode, "KF_EvalMode"),
    ROW(TEvalParInt, RefFlank, "KF_RefFlank"),
    ELEMENT_ROWS(TEvalParInt, AbsAngMode, "CE1_AbsAngMode"),
    ELEMENT_ROWS(TEvalParInt, ContAngMode, "CE1_ContAngMode"),
    ELEMENT_ROWS(TEvalParInt, LenMode, "CE1_LenMode"),
};
const TRow<TEvalParDouble> kDoubleRows[] = {
    ROW(TEvalParDouble, LeftBorder, "Pre_LeftBorder"),
    ROW(TEvalParDouble, RightBorder, "Pre_RightBorder"),
    ROW(TEvalParDouble, ReducedZ, "Pre_ManZLimit"),
    ROW(TEvalParDouble, SearchThres, "Rad_SearchThres"),
    ROW(TEvalParDouble, FitLength, "Rad_FitLength"),
    ROW(TEvalParDouble, FitFormFactor, "Rad_FitFormFactor"),
    ROW(TEvalParDouble, FixedLevelingX, "Lev_FixedLevelingX"),
    ROW(TEvalParDouble, FixedLevelingY, "Lev_FixedLevelingY"),
    ELEMENT_ROWS(TEvalParDouble, ManRegLo, "Cut_ManRegLo"),
    ELEMENT_ROWS(TEvalParDouble, ManRegHi, "Cut_ManRegHi"),
    ROW(TEvalParDouble, BreakOffThres, "KF_BreakOffThres"),
    ROW(TEvalParDouble, FixedAngle, "KF_FixedAngle"),
    ROW(TEvalParDouble, ManStartL1, "KF_ManStartL1"),
    ROW(TEvalParDouble, ManEndL1, "KF_ManEndL1"),
    ROW(TEvalParDouble, ManStartL3, "KF_ManStartL3"),
    ROW(TEvalParDouble, ManEndL3, "KF_ManEndL3"),
    ROW(TEvalParDouble, HolderTiltHor, "CE1_HolderTiltHor"),
    ROW(TEvalParDouble, HolderTiltVer, "CE1_HolderTiltVer"),
    ROW(TEvalParDouble, NomRad, "FDv_NomRad"),
    ROW(TEvalParDouble, NomSemiAxis_A, "FDv_NomSemiAxis_A"),
    ROW(TEvalParDouble, NomSemiAxis_B, "FDv_NomSemiAxis_B"),
    ROW(TEvalParDouble, LAreaLoPos, "FDv_LAreaLoPos"),
    ROW(TEvalParDouble, LAreaHiPos, "FDv_LAreaHiPos"),
    ROW(TEvalParDouble, UAreaLoPos, "FDv_UAreaLoPos"),
    ROW(TEvalParDouble, UAreaHiPos, "FDv_UAreaHiPos"),
};
#undef ELEMENT_ROWS
#undef ROW

// The form-type rows are limited after the send, so their values are chosen per
// round inside the limits, with the edge type 2 wherever the undetectable top is.
struct TFormTypeRound {
  // The suffixes 0 and 1 follow the registry names: flankI0 goes into FlankTypeI_L and is read
  // back from FTy_FlankTypeI_0, and flankI1 goes through FlankTypeI_H to FTy_FlankTypeI_1.
  int32_t edgeType, flankI0, flankI1, flankO0, flankO1, undetectable;
  double chamferAngle, wedgeAngleLo, wedgeAngleHi;
};
// The four flank columns all differ somewhere, so swapped members are noticed: inner flank 0 runs
// 1,0,1,0,1,0 and inner flank 1 runs 0,1,1,0,0,1. The angles stay above the chamfer minimum of 40
// and below the wedge maximum of 70, so the correction leaves them alone.
constexpr TFormTypeRound kFormTypeRounds[] = {
    {2, 1, 0, 1, 0, 2, 41.5, 4.25, 50.5},  {2, 0, 1, 1, 1, 0, 42.5, 5.25, 51.5},
    {1, 1, 1, 0, 0, -1, 43.5, 6.25, 52.5}, {1, 0, 0, 0, 1, 0, 44.5, 7.25, 53.5},
    {0, 1, 0, 0, 1, -1, 45.5, 8.25, 54.5}, {2, 0, 1, 1, 0, 2, 46.5, 9.25, 55.5},
};
// The number of rounds limits the number of bool rows. Six rounds give a six-bit pattern, and the
// codes 1 to 62 are distinct and not constant. The 28 bool rows and the negated one use the codes
// 1 to 29; code 63 would be true in each round.
constexpr int kRounds = static_cast<int>(std::size(kFormTypeRounds));

// Each round gives every row a value of its own: row k of a kind gets 1000 (round
// + 1) + k (+ 0.125 for doubles); bool row k gets bit `round` of k + 1, so that over
// the six rounds no two bool rows see the same sequence and none sees a constant one.
bool BoolValue(size_t row, int round) { return (((row + 1) >> round) & 1) != 0; }
// Rows must stay below 1000 per kind, or the values of one round would run into the next. Row 2
// gets 1002 in round 0 and 6002 in round 5.
int32_t IntValue(size_t row, int round) { return 1000 * (round + 1) + static_cast<int32_t>(row); }
// The fraction 0.125 has an exact binary form, so exact comparison works, and it would be lost if
// a row passed through an integer. Row 20, KF_ManStartL1, gets 1020.125 in round 0, well above its
// registry maximum of 0, so these rows also rely on values arriving unclamped.
double DoubleValue(size_t row, int round) { return 1000.0 * (round + 1) + static_cast<double>(row) + 0.125; }

// Writes each member that the table test reads back, so no value of an earlier round can satisfy a
// later check. EvalOpt is left to the caller.
void SetRound(TSarvelsEvaluationPar& set, int round) {
  const TFormTypeRound& f = kFormTypeRounds[round];
  set.CEdgeType.Value = f.edgeType;
  set.FlankTypeI_L.Value = f.flankI0;
  set.FlankTypeI_H.Value = f.flankI1;
  set.FlankTypeO_L.Value = f.flankO0;
  set.FlankTypeO_H.Value = f.flankO1;
  set.Undetectable.Value = f.undetectable;
  set.ChamferAngle.Value = f.chamferAngle;
  set.WedgeAngleLo.Value = f.wedgeAngleLo;
  set.WedgeAngleHi.Value = f.wedgeAngleHi;
  for (size_t k = 0; k < std::size(kBoolRows); ++k) kBoolRows[k].member(set).Value = BoolValue(k, round);
  // The negated row continues the numbering after the last bool row: index 28 gives code 29,
  // binary 011101, so the set holds true, false, true, true, true, false over the rounds and the
  // engine must hold the opposite.
  kNegatedRows[0].member(set).Value = BoolValue(std::size(kBoolRows), round);
  // Cleared in each round, because the transfer leaves these switched on in the set. Without this,
  // the rounds after the first would not show that the transfer does the switching.
  for (const auto& row : kForcedRows) row.member(set).Value = false;
  for (size_t k = 0; k < std::size(kIntRows); ++k) kIntRows[k].member(set).Value = IntValue(k, round);
  for (size_t k = 0; k < std::size(kDoubleRows); ++k) kDoubleRows[k].member(set).Value = DoubleValue(k, round);
}

// Every row of the table, in six rounds of values that no other row carries, read
// back by name: a row that sends another member, or reaches another parameter, or
// is missing, fails here. (Only the four forced switches all carry true.)
TEST_F(ParameterTransferTest, EveryRowCarriesItsOwnMemberToItsOwnParameter) {
  constexpr size_t kRowCount = std::size(kBoolRows) + std::size(kNegatedRows) + std::size(kForcedRows) +
                               std::size(kIntRows) + std::size(kDoubleRows) + 9;  // 9 form-type numbers
  // Ties the hand-written table to a fixed size: 28 bool, 1 negated, 4 forced, 18 int, 33 double
  // and 9 form-type rows make 93. A row added or dropped by accident stops the build.
  static_assert(kRowCount == 93);
  // Both bits are needed: without them the CE1_ and FDv_ rows would not be sent and their
  // parameters would keep their old values.
  set.EvalOpt.Value = CalcBit::FormDeviation | CalcBit::ContourElements;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    SetRound(set, round);
    // Stops the test here, since after a failed transfer the comparisons below would only add
    // follow-up failures.
    ASSERT_EQ(admin.TransferAll(), 0);

    const TFormTypeRound& f = kFormTypeRounds[round];
    EXPECT_EQ(Engine<int32_t>("FTy_CEdgeType").Value, f.edgeType);
    EXPECT_EQ(Engine<int32_t>("FTy_FlankTypeI_0").Value, f.flankI0);
    EXPECT_EQ(Engine<int32_t>("FTy_FlankTypeI_1").Value, f.flankI1);
    EXPECT_EQ(Engine<int32_t>("FTy_FlankTypeO_0").Value, f.flankO0);
    EXPECT_EQ(Engine<int32_t>("FTy_FlankTypeO_1").Value, f.flankO1);
    EXPECT_EQ(Engine<int32_t>("FTy_Undetectable").Value, f.undetectable);
    EXPECT_EQ(Engine<double>("FTy_ChamferAngle").Value, f.chamferAngle);
    EXPECT_EQ(Engine<double>("FTy_WedgeAngleLo").Value, f.wedgeAngleLo);
    EXPECT_EQ(Engine<double>("FTy_WedgeAngleHi").Value, f.wedgeAngleHi);
    for (size_t k = 0; k < std::size(kBoolRows); ++k) {
      EXPECT_EQ(Engine<bool>(kBoolRows[k].engine).Value, BoolValue(k, round)) << kBoolRows[k].engine;
    }
    EXPECT_EQ(Engine<bool>("Rad_isFixedLength").Value, !BoolValue(std::size(kBoolRows), round));
    for (const auto& row : kForcedRows) EXPECT_TRUE(Engine<bool>(row.engine).Value) << row.engine;
    for (size_t k = 0; k < std::size(kIntRows); ++k) {
      EXPECT_EQ(Engine<int32_t>(kIntRows[k].engine).Value, IntValue(k, round)) << kIntRows[k].engine;
    }
    for (size_t k = 0; k < std::size(kDoubleRows); ++k) {
      EXPECT_EQ(Engine<double>(kDoubleRows[k].engine).Value, DoubleValue(k, round)) << kDoubleRows[k].engine;
    }
  }
}

TEST_F(ParameterTransferTest, TheSetsDefaultsAllArrive) {
  // Every row of both conditional groups, with the set's own values: a row whose
  // member type differed from its engine parameter would fail its group here.
  set.EvalOpt.Value = -1;
  EXPECT_EQ(admin.TransferAll(), 0);
  // The engine holds 0 before the transfer, so 100 can only have come from the set.
  EXPECT_EQ(Engine<int32_t>("CLn_LineCount").Value, 100);
  EXPECT_EQ(Engine<double>("Pre_LeftBorder").Value, 0.5);  // no percent conversion here
  EXPECT_FALSE(Engine<bool>("Pre_IsAutoZLimit").Value);    // the set's false over the engine's true
}

TEST_F(ParameterTransferTest, NotFixedLengthArrivesNegated) {
  // Both directions are tried, because one of them alone could agree with what the engine already
  // holds.
  for (bool notFixed : {true, false}) {
    set.notFixedLength.Value = notFixed;
    ASSERT_EQ(admin.TransferAll(), 0);
    EXPECT_EQ(Engine<bool>("Rad_isFixedLength").Value, !notFixed);
  }
}

TEST_F(ParameterTransferTest, ValuesOutsideTheRegistryLimitsArriveAndTheLimitsStay) {
  set.ManStartL1.Value = 2.5;  // KF_ManStartL1 has the limits -10000 .. 0
  set.BreakOffThres.Value = 100;
  ASSERT_EQ(admin.TransferAll(), 0);
  // Looks at the rest of the record as well: the transfer may replace the value, but limits, name
  // and group have to stay as the registry defined them.
  const TParam<double>& start = Engine<double>("KF_ManStartL1");
  EXPECT_EQ(start.Value, 2.5);
  EXPECT_EQ(start.Min, -10000);
  EXPECT_EQ(start.Max, 0);
  EXPECT_EQ(start.Name, "KF_ManStartL1");
  EXPECT_EQ(start.GroupID, 6);
}

// Pairs a selection mask with the two groups that depend on it. Bit 32 selects the contour
// elements and bit 2 the form deviation.
struct SelectionCase {
  int32_t evalOpt;
  bool contourElementsSent;
  bool formDeviationSent;
};

// The parameter interface is added beside the fixture, so the tests have `set` and `admin` as well
// as GetParam().
class ConditionalGroupTest : public ParameterTransferTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ConditionalGroupTest, SendsOnlyTheSelectedGroups) {
  const SelectionCase c = GetParam();
  set.EvalOpt.Value = c.evalOpt;
  // The values below differ from what the engine holds at the start, so a group that was not sent
  // can be told from one that was.
  set.HolderTiltHor.Value = 3.5;
  set.calcLen[2].Value = true;
  set.calcAbsAng[4].Value = true;
  set.NomRad.Value = 0.3;
  set.LAreaLoPos.Value = -0.125;

  EXPECT_EQ(admin.TransferAll(), 0);

  const bool ce = c.contourElementsSent;
  // The alternatives for an unsent group are the engine's initial values: 0 here, and 0.05 for the
  // nominal radius further down.
  EXPECT_EQ(Engine<double>("CE1_HolderTiltHor").Value, ce ? 3.5 : 0);
  EXPECT_EQ(Engine<bool>("CE1_calcLen_2").Value, ce);
  EXPECT_EQ(Engine<bool>("CE1_calcAbsAng_4").Value, ce);
  // A sent group switches the absolute angles of elements 0 to 3 on in the set too.
  for (int32_t element = 0; element < 4; ++element) {
    // These switches start as false and the test does not touch them, so they equal `ce` either
    // way: still false without the group, true once it has been sent.
    EXPECT_EQ(set.calcAbsAng[element].Value, ce) << element;
    EXPECT_EQ(Engine<bool>(("CE1_calcAbsAng_" + std::to_string(element)).c_str()).Value, ce) << element;
  }
  EXPECT_TRUE(set.calcAbsAng[4].Value);
  EXPECT_EQ(Engine<double>("FDv_NomRad").Value, c.formDeviationSent ? 0.3 : 0.05);
  EXPECT_EQ(Engine<double>("FDv_LAreaLoPos").Value, c.formDeviationSent ? -0.125 : 0);
  EXPECT_EQ(set.EvalOpt.Value, c.evalOpt);  // the transfer does not reduce the mask
}

// 21 is 16 + 4 + 1 and 0 has no bit at all, so neither selects a conditional group. 32 and 2
// select one each, 34 selects both, and -1 has all bits set and so selects both too.
INSTANTIATE_TEST_SUITE_P(EvalOpt, ConditionalGroupTest,
                         ::testing::Values(SelectionCase{21, false, false}, SelectionCase{0, false, false},
                                           SelectionCase{32, true, false}, SelectionCase{2, false, true},
                                           SelectionCase{2 | 32, true, true}, SelectionCase{-1, true, true}));

TEST_F(ParameterTransferTest, ElementFourOfTheAbsoluteAnglesIsSentAsSet) {
  set.EvalOpt.Value = 32;
  ASSERT_EQ(admin.TransferAll(), 0);
  // The set leaves element 4 at false and it arrives as false, while element 3, just as false in
  // the set, arrives switched on. The selection test covers the other direction, with element 4
  // set to true.
  EXPECT_FALSE(Engine<bool>("CE1_calcAbsAng_4").Value);
  EXPECT_TRUE(Engine<bool>("CE1_calcAbsAng_3").Value);
}

struct FailureCase {
  const char* missing;  // an engine parameter that one row of the group sends
  int32_t code;
};

class GroupFailureTest : public ParameterTransferTest, public ::testing::WithParamInterface<FailureCase> {};

// One missing parameter fails its group; every other row of every group arrives.
TEST_P(GroupFailureTest, AMissingParameterFailsItsGroupOnly) {
  // This also selects both conditional groups. Without that, the CE1_ and FDv_ cases would not
  // reach their missing parameter and the transfer would report 0.
  SetDistinctiveValues(set);
  MissingParam missing(GetParam().missing);
  EXPECT_EQ(admin.TransferAll(), GetParam().code);
  // The missing parameter has to be skipped, because its registry entry is still null while the
  // guard lives. Where its name is not in the list, as with Lev_SkipLeveling, nothing is skipped
  // and the whole list is checked.
  ExpectEngineHolds(kDistinctive, GetParam().missing);
}

// The groups do not follow the name prefixes: Pre_ and CLn_ parameters share -1572, and Cut_ and
// Lev_ parameters share -1576. CE1_calcAbsAng_0 shows that a forced switch can fail its group like
// an ordinary row.
INSTANTIATE_TEST_SUITE_P(Groups, GroupFailureTest,
                         ::testing::Values(FailureCase{"FTy_SplitFlank_1", -1571},
                                           FailureCase{"FTy_ChamferAngle", -1571},
                                           FailureCase{"Pre_IsLimitZ", -1572},
                                           FailureCase{"CLn_LineCount", -1572},
                                           FailureCase{"Rad_FitLength", -1574},
                                           FailureCase{"Cut_ManRegHi_2", -1576},
                                           FailureCase{"Lev_SkipLeveling", -1576},
                                           FailureCase{"KF_ManEndL1", -1577},
                                           FailureCase{"CE1_LenMode_4", -1578},
                                           FailureCase{"CE1_calcAbsAng_0", -1578},
                                           FailureCase{"FDv_UAreaHiPos", -1579}));

TEST_F(ParameterTransferTest, TheFirstFailingGroupGivesTheCode) {
  SetDistinctiveValues(set);
  {
    // The inner block limits the guards' lifetime: all three parameters are back before the last
    // transfer, which must succeed again.
    MissingParam kFactor("KF_EvalMode");
    MissingParam formDeviation("FDv_NomRad");
    // Two groups fail here, and the K-factor code wins because that group comes before the form
    // deviation.
    EXPECT_EQ(admin.TransferAll(), -1577);
    // Taken out last but reported first: the code follows the order of the groups, not the order
    // in which the parameters went missing.
    MissingParam centerLine("Pre_RightBorder");
    EXPECT_EQ(admin.TransferAll(), -1572);
  }
  EXPECT_EQ(admin.TransferAll(), 0);
}

TEST_F(ParameterTransferTest, AParameterOfAnotherTypeFailsItsGroup) {
  SetDistinctiveValues(set);
  ForeignParam foreign("Rad_FitLength");
  // A parameter of the wrong type counts like a missing one: the group answers its code and the
  // other rows still arrive.
  EXPECT_EQ(admin.TransferAll(), -1574);
  EXPECT_EQ(foreign.foreign().Value, 4711);
  // Rad_FitLength is skipped because its registry entry is an int parameter at this point, while
  // the list would read it as a double.
  ExpectEngineHolds(kDistinctive, "Rad_FitLength");
}

TEST_F(ParameterTransferTest, AModuleThatIsNotReadyStopsTheTransferAfterTheFormType) {
  struct Case {
    // Runs after the set has been filled, so the module turns unusable just before the transfer.
    std::function<void()> spoil;
    int32_t code;
  };
  const Case cases[] = {{[] { ModuleFlags().Busy = true; }, -9},
                        {[] { ModuleFlags().Initialised = false; }, -21}};
  for (const Case& c : cases) {
    // Each case needs a fresh engine, or the Busy flag raised by the first case would still be set
    // in the second and the -21 could not be told apart.
    RestoreEngineLoadState();
    SetDistinctiveValues(set);
    c.spoil();
    // The code comes out as an error and not as the return value. That is the difference from a
    // missing parameter, which fails its group but lets the later groups run.
    EXPECT_EQ(ErrorCodeOf([&] { admin.TransferAll(); }), c.code);
    EXPECT_EQ(Engine<int32_t>("FTy_CEdgeType").Value, 0);  // no form-type row arrived
    EXPECT_EQ(Engine<int32_t>("CLn_LineCount").Value, 0);  // no later group was sent
  }
}

TEST_F(ParameterTransferTest, WithoutParameterSetEveryGroupAnswersNullPointer) {
  Admin empty;
  using Transfer = int32_t (Admin::*)();
  // Covers the whole transfer and each of its eight groups, since a group can also be called on
  // its own and has to check for the set itself.
  for (Transfer transfer : {&Admin::TransferAll, &Admin::TransferFormType, &Admin::TransferCenterLine,
                            &Admin::TransferRatingExclude, &Admin::TransferRadius, &Admin::TransferLeveling,
                            &Admin::TransferKFactor, &Admin::TransferContourElements,
                            &Admin::TransferFormDeviation}) {
    // The inner parentheses are needed, because a call binds more tightly than the .* operator.
    EXPECT_EQ((empty.*transfer)(), -103);
  }
}

TEST_F(ParameterTransferTest, TheExcludeCountReachesEveryEvaluation) {
  set.ExcludeCount.Value = 3;
  EXPECT_EQ(admin.TransferRatingExclude(), 0);
  // Each mask has a single bit set, so each evaluation is asked separately. The smallest int32_t
  // is the one with only the sign bit, which checks the top end of the mask.
  for (int32_t bit : {1, 2, 4, 32, 64, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(vrk_CE_GetRatingExclude(bit), 3) << bit;
  }
}

TEST_F(ParameterTransferTest, ANegativeExcludeCountLeavesTheTransfer) {
  SetDistinctiveValues(set);
  set.ExcludeCount.Value = -1;  // only a direct write reaches this: the setter keeps it at 0
  // A rejected count breaks off the transfer with an error, so how far it got can be read from the
  // engine: the centre line is in, the radius group is not.
  EXPECT_EQ(ErrorCodeOf([&] { admin.TransferAll(); }), -100);
  EXPECT_EQ(Engine<int32_t>("CLn_LineCount").Value, 137);     // sent before the count
  // Still the engine's own value; the set holds 0.0042.
  EXPECT_EQ(Engine<double>("Rad_SearchThres").Value, 0.001);  // the radius group comes after it
  EXPECT_EQ(vrk_CE_GetRatingExclude(1), 0);
}

struct FormTypeCase {
  const char* what;
  // Prepares the set or, for parameters that the transfer does not send, such as the round
  // sub-type, writes the engine directly.
  std::function<void(TSarvelsEvaluationPar&)> setUp;
  const char* name;
  Value engine;
};

class FormTypeNormalisationTest : public ParameterTransferTest,
                                  public ::testing::WithParamInterface<FormTypeCase> {};

TEST_P(FormTypeNormalisationTest, CorrectsTheEngineOnly) {
  SCOPED_TRACE(GetParam().what);
  GetParam().setUp(set);
  // Copied after the preparation and before the transfer, so the comparisons below show what the
  // transfer itself did to the set. An edge type of 5 must still be 5 there while the engine holds
  // 2.
  const TSarvelsEvaluationPar before = set;
  EXPECT_EQ(admin.TransferFormType(), 0);
  EXPECT_EQ(EngineValue(GetParam().name, GetParam().engine), GetParam().engine);
  EXPECT_EQ(set.CEdgeType.Value, before.CEdgeType.Value);
  EXPECT_EQ(set.Undetectable.Value, before.Undetectable.Value);
  EXPECT_EQ(set.ChamferAngle.Value, before.ChamferAngle.Value);
  EXPECT_EQ(set.FlankTypeI_L.Value, before.FlankTypeI_L.Value);
}

// An undetectable value that does not fit the rest of the form type becomes -1, while the other
// numbers are moved to the nearest limit: chamfer angle 30 becomes 40 and edge type 5 becomes 2.
// The cases that keep their value show that the correction depends on the edge type or the inner
// flank type.
const FormTypeCase kFormTypeCases[] = {
    {"undetectable top needs edge type 2", [](auto& s) { s.Undetectable.Value = 2; }, "FTy_Undetectable", -1},
    {"undetectable top with edge type 2", [](auto& s) { s.CEdgeType.Value = 2; s.Undetectable.Value = 2; },
     "FTy_Undetectable", 2},
    {"undetectable 4 lies outside -1 .. 3", [](auto& s) { s.Undetectable.Value = 4; }, "FTy_Undetectable", -1},
    {"undetectable flank 0 needs inner type 0",
     [](auto& s) { s.FlankTypeI_L.Value = 1; s.Undetectable.Value = 1; }, "FTy_Undetectable", -1},
    {"undetectable flank 1 with inner type 0", [](auto& s) { s.Undetectable.Value = 3; }, "FTy_Undetectable", 3},
    {"chamfer angle below 40", [](auto& s) { s.ChamferAngle.Value = 30; }, "FTy_ChamferAngle", 40.0},
    {"wedge angle above 70", [](auto& s) { s.WedgeAngleLo.Value = 80; }, "FTy_WedgeAngleLo", 70.0},
    {"edge type above 2", [](auto& s) { s.CEdgeType.Value = 5; }, "FTy_CEdgeType", 2},
    {"edge type below 0", [](auto& s) { s.CEdgeType.Value = -3; }, "FTy_CEdgeType", 0},
    {"inner flank type above 1", [](auto& s) { s.FlankTypeI_L.Value = 3; }, "FTy_FlankTypeI_0", 1},
    {"outer flank type below 0", [](auto& s) { s.FlankTypeO_H.Value = -2; }, "FTy_FlankTypeO_1", 0},
    {"round sub-type of edge type 1",
     [](auto& s) {
       s.CEdgeType.Value = 1;
       // Starts from the same sub-type as the next case. The 2 is reduced to 1 with edge type 1
       // and stays 2 with edge type 2, so the limit follows the edge type just sent.
       Engine<int32_t>("FTy_CEdgeSubTypeR").Value = 2;
     },
     "FTy_CEdgeSubTypeR", 1},
    {"round sub-type 2 of edge type 2",
     [](auto& s) {
       s.CEdgeType.Value = 2;
       Engine<int32_t>("FTy_CEdgeSubTypeR").Value = 2;
     },
     "FTy_CEdgeSubTypeR", 2},
    {"numerator of edge type 2",
     [](auto& s) {
       s.CEdgeType.Value = 2;
       // 150 is cut to 99.9 with edge type 2; the next case shows that the same 150 stays with
       // edge type 0.
       Engine<double>("FTy_CEdgeNum").Value = 150;
     },
     "FTy_CEdgeNum", 99.9},
    {"numerator of edge type 0 stays", [](auto&) { Engine<double>("FTy_CEdgeNum").Value = 150; }, "FTy_CEdgeNum",
     150.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormTypeNormalisationTest, ::testing::ValuesIn(kFormTypeCases));

struct SendCase {
  const char* what;
  // Held as a function so that the send happens inside the running test, not while the table is
  // being initialised.
  std::function<bool()> send;
  bool sent;
  const char* name;  // the parameter to look at afterwards; empty for none
  Value engine;
};

// Needs neither a set nor an admin, because the single-value senders are static.
class SendTest : public EngineTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTest, SendsOrRefuses) {
  SCOPED_TRACE(GetParam().what);
  EXPECT_EQ(GetParam().send(), GetParam().sent);
  if (*GetParam().name != '\0') {
    // For a refused send, the expected value is what the engine held before, so this also shows
    // that nothing was written.
    EXPECT_EQ(EngineValue(GetParam().name, GetParam().engine), GetParam().engine);
  }
}

// The senders take the address of a value, so the constants need to be objects. At namespace scope
// the lambdas can use them without a capture.
const bool kTrue = true;
const int32_t kSeven = 7;
const double kQuarter = 0.25;

// The results can be worked out by hand: true sent negated arrives as false, and 0.25 with factor
// -3 arrives as -0.75. For the double into an int parameter, 0.25 times 8 is exactly 2, so it is
// refused for its type and not for a lost fraction.
const SendCase kSendCases[] = {
    {"bool", [] { return Admin::SetPBBool(VRK_PID_Rad_isOuterSearch, &kTrue, false); }, true, "Rad_isOuterSearch",
     true},
    {"bool negated", [] { return Admin::SetPBBool(VRK_PID_Rad_isFullIteration, &kTrue, true); }, true,
     "Rad_isFullIteration", false},
    {"int", [] { return Admin::SetPBInt(VRK_PID_CLn_LineCount, &kSeven); }, true, "CLn_LineCount", 7},
    {"double with factor", [] { return Admin::SetPBDouble(VRK_PID_Rad_FitLength, &kQuarter, -3.0); }, true,
     "Rad_FitLength", -0.75},
    {"ID without parameter", [] { return Admin::SetPBInt(19, &kSeven); }, false, "", 0},
    {"ID beyond the registry", [] { return Admin::SetPBInt(249, &kSeven); }, false, "", 0},
    {"negative ID", [] { return Admin::SetPBDouble(-1, &kQuarter, 1.0); }, false, "", 0},
    {"int into a bool parameter", [] { return Admin::SetPBInt(VRK_PID_FTy_SplitFlank_0, &kSeven); }, false,
     "FTy_SplitFlank_0", false},
    {"double into an int parameter", [] { return Admin::SetPBDouble(VRK_PID_FTy_CEdgeType, &kQuarter, 8.0); },
     false, "FTy_CEdgeType", 0},
    {"null value", [] { return Admin::SetPBBool(VRK_PID_Rad_isOuterSearch, nullptr, true); }, false,
     "Rad_isOuterSearch", false},
    {"busy module",
     [] {
       // The flag is up only during the send. The result is kept in a variable so that the flag is
       // down again before the test reads the engine. Unlike the whole transfer, a single send
       // answers a busy module with false, not with an error.
       ModuleFlags().Busy = true;
       const bool sent = Admin::SetPBInt(VRK_PID_CLn_LineCount, &kSeven);
       ModuleFlags().Busy = false;
       return sent;
     },
     false, "CLn_LineCount", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SendTest, ::testing::ValuesIn(kSendCases));

}  // namespace
