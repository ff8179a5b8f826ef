#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "api/evaluation_par.h"
#include "api/parameter_id_table.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class Record, class T>
void ExpectRecord(const Record& record, T value, const char* what) {
  EXPECT_EQ(record.Value, value) << what;
  EXPECT_EQ(record.Default, value) << what;
}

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
  EXPECT_EQ(inverted.Limited(0), 2);
  EXPECT_EQ(inverted.Limited(9), 2);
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
  EXPECT_TRUE(open.Store(-1e300));
  EXPECT_EQ(open.Value, -1e300);

  TEvalParDouble limited(90, 10, 170);
  EXPECT_FALSE(limited.Store(kNaN));  // NaN passes every comparison and stays NaN
  EXPECT_EQ(limited.Value, 90);
  EXPECT_TRUE(limited.Store(kInf));
  EXPECT_EQ(limited.Value, 170);
  EXPECT_TRUE(limited.Store(-kInf));
  EXPECT_EQ(limited.Value, 10);
  EXPECT_EQ(limited.Default, 90);
}

TEST(TSarvelsEvaluationParTest, EveryRecordStartsAtItsDefault) {
  TSarvelsEvaluationPar set;
  for (const TParameterSetIdRow& row : ParameterSetIdTable) {
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member(set)), TEvalParFlagPair>) {
            const TEvalParFlagPair flags = member(set);
            EXPECT_EQ(flags.First->Value, flags.First->Default) << row.Name;
            EXPECT_EQ(flags.Second->Value, flags.Second->Default) << row.Name;
          } else {
            EXPECT_EQ(member(set).Value, member(set).Default) << row.Name;
          }
        },
        row.Member);
  }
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
