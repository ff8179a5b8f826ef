/*
 * Checks the growing array of doubles and the statistic that uses it as a store. The normal path
 * is Start, Add for each value with its index, Calc, which finishes mean, deviation and range and
 * releases the stored values, and then Rate, which compares one figure with the limits. Negative
 * numbers act as states: an index of -2 means not set, and a negative Rating gives the reason why
 * no verdict was reached. Copying, clearing and assigning are checked for what they keep and what
 * they drop.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "base/statistics.h"
#include "code_of.h"

namespace {

// The textbook series of mean 5 and population deviation 2.
const double kSeries[] = {2, 4, 4, 4, 5, 5, 7, 9};

TEST(TCustomDArTest, GrowsByOneAndChecksIndex) {
  TCustomDAr list;
  // Add and Grow return the new count, not the index: the value added here sits at index 0.
  EXPECT_EQ(list.Add(1.5), 1);
  EXPECT_EQ(list.Add(-2), 2);
  EXPECT_EQ(list.Get(1), -2);
  EXPECT_EQ(list.Grow(), 3);
  EXPECT_EQ(list.Get(2), 0);  // the grown value is zeroed
  EXPECT_EQ(CodeOf([&] { list.Get(3); }), -101);
  EXPECT_EQ(CodeOf([&] { list.Get(-1); }), -101);
  list.Alloc(4, true);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Get(3), 0);
  list.Fill(6);
  EXPECT_EQ(list.Get(0), 6);
  // A negative size has its own code, -104, distinct from the -101 of a bad index.
  EXPECT_EQ(CodeOf([&] { list.Alloc(-1, true); }), -104);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Data, nullptr);
}

TEST(TCustomStatsTest, NewStatistic) {
  const TCustomStats s;
  EXPECT_EQ(s.DispUnitFactor, 1.0);
  EXPECT_EQ(s.DispUnit, "");
  EXPECT_EQ(s.MinIndex, -2);
  EXPECT_EQ(s.MaxIndex, -2);
  EXPECT_EQ(s.MeanIndex, -2);
  EXPECT_EQ(s.RateMode, -1);
  EXPECT_EQ(s.Rating, -1);
  EXPECT_EQ(s.RangeState, -2);
  EXPECT_EQ(s.Values.Count, 0);
  EXPECT_EQ(TStats().DispTag, 0);
}

TEST(TCustomStatsTest, SeriesOfMeanFiveAndDeviationTwo) {
  for (const int reserve : {8, 0}) {  // with room reserved and growing value by value
    TCustomStats s;
    // State 0 lets Calc work out the range, 9 - 2 = 7, and report it with state 1. A new statistic
    // has -2 here, which switches the range off.
    s.RangeState = 0;
    s.Start(reserve);
    for (int i = 0; i < 8; ++i) s.Add(kSeries[i], i);
    EXPECT_EQ(s.Values.Count, 8);
    s.Calc();
    EXPECT_EQ(s.Count, 8);
    // The values add up to 40, and 40 / 8 = 5. The squared deviations add up to 32, and the root
    // of 32 / 8 is 2.
    EXPECT_EQ(s.Mean, 5);
    EXPECT_EQ(s.StdDev, 2);
    EXPECT_EQ(s.Min, 2);
    EXPECT_EQ(s.MinIndex, 0);
    EXPECT_EQ(s.Max, 9);
    EXPECT_EQ(s.MaxIndex, 7);
    EXPECT_EQ(s.Range, 7);
    EXPECT_EQ(s.RangeState, 1);
    EXPECT_EQ(s.Values.Count, 0);  // released by Calc
  }
}

TEST(TCustomStatsTest, ExtremesAndTheirIndices) {
  TCustomStats s;
  s.Start(2);
  // Start sets both extremes to the far ends, so that the first value replaces both.
  EXPECT_EQ(s.Min, DBL_MAX);
  EXPECT_EQ(s.Max, -DBL_MAX);
  s.Add(3, 0);
  s.Add(3, 1);
  EXPECT_EQ(s.MinIndex, 0);  // the first of equal extremes keeps its index
  EXPECT_EQ(s.MaxIndex, 0);

  TCustomStats unstarted;  // Min = Max = 0: a positive value sets only the maximum
  unstarted.Add(3, 0);
  EXPECT_EQ(unstarted.MinIndex, -2);
  EXPECT_EQ(unstarted.MaxIndex, 0);
  unstarted.Calc();
  unstarted.RateMode = 1;
  unstarted.UseLowLimit = true;
  // Mode 1 rates the minimum, whose index was never set, so the rating is -2 instead of a verdict
  // on the initial 0.
  unstarted.Rate();
  EXPECT_EQ(unstarted.Rating, -2);
}

TEST(TCustomStatsTest, CalcWithoutValuesClears) {
  TCustomStats s;
  s.RangeState = 1;
  // Start(4) makes room for values, but without an Add there is nothing to evaluate, and Calc
  // falls back to the cleared state.
  s.Start(4);
  s.Calc();
  EXPECT_EQ(s.Count, 0);
  EXPECT_EQ(s.Min, 0);
  EXPECT_EQ(s.MinIndex, -2);
  EXPECT_EQ(s.MaxIndex, -2);
  EXPECT_EQ(s.RangeState, 0);
  EXPECT_EQ(s.Values.Count, 0);
}

TEST(TCustomStatsTest, CalcWithTooFewStoredValues) {
  TCustomStats s;
  s.Start(0);
  s.Add(2, 0);
  s.Add(4, 1);
  // Count stays at 2 while the store shrinks to one value, so Calc fails on reading the second. By
  // then the mean is done, (2 + 4) / 2 = 3, but the release at the end is not reached.
  s.Values.Clear();
  s.Values.Add(1);
  EXPECT_EQ(CodeOf([&] { s.Calc(); }), -101);
  EXPECT_EQ(s.Mean, 3);  // already divided
  EXPECT_EQ(s.Values.Count, 1);  // kept
}

// A statistic with the given extremes, mean and indices, as Calc leaves it.
TCustomStats Calculated(double min, double max, double mean, int minIndex, int maxIndex, int meanIndex) {
  TCustomStats s;
  s.Count = 5;
  s.Min = min;
  s.Max = max;
  s.Mean = mean;
  s.MinIndex = minIndex;
  s.MaxIndex = maxIndex;
  s.MeanIndex = meanIndex;
  return s;
}

TEST(TCustomStatsTest, RatingTable) {
  // Ratings: 0 within the limits, 1 below the lower, 2 above the upper, 3 both violated. Without a
  // verdict: -1 not rated, -2 index missing, -3 no limit, -4 limits crossed, -5 range disabled;
  // rated value and deviation are then 0.
  struct Case {
    const char* name;
    TCustomStats stats;
    int rateMode;
    int rangeState;
    bool useLow;
    double low;
    bool useHigh;
    double high;
    int rating;
    double rated;
    double deviation;
  };
  // Two rows traced: with extremes 1 and 7 and limits 2 and 4 the misses are 1 and 3, so the
  // farther side supplies the rated value 7 and the deviation 3. In absolute mode -5 exceeds 4 by
  // its magnitude, yet the deviation keeps the sign: -5 - 4 = -9.
  const Case cases[] = {
      {"both violated, equal distances", Calculated(1, 5, 3, 0, 4, 2), 0, -2, true, 2, true, 4, 3, 5, -1},
      {"both violated, upper farther", Calculated(1, 7, 3, 0, 4, 2), 0, -2, true, 2, true, 4, 3, 7, 3},
      {"absolute within", Calculated(-3, 2, 0, 0, 4, 2), 4, -2, false, 0, true, 2.5, 0, -3, 0},
      {"absolute minimum, signed deviation", Calculated(-5, 1, 0, 0, 4, 2), 5, -2, false, 0, true, 4, 2, -5, -9},
      {"minimum below", Calculated(1, 5, 3, 0, 4, 2), 1, -2, true, 2, false, 0, 1, 1, -1},
      {"maximum within", Calculated(1, 5, 3, 0, 4, 2), 2, -2, true, 2, true, 6, 0, 5, 0},
      {"mean above", Calculated(1, 5, 3, 0, 4, 2), 3, -2, true, 1, true, 2, 2, 3, 1},
      {"mean without index", Calculated(1, 5, 3, 0, 4, -2), 3, -2, true, 1, true, 2, -2, 0, 0},
      {"range of the mean kind", Calculated(1, 4, 2, 0, 4, 2), 11, 0, false, 0, true, 2, 2, 3, 1},
      {"range disabled", Calculated(1, 4, 2, 0, 4, 2), 11, -2, false, 0, true, 2, -5, 0, 0},
      {"range without minimum index", Calculated(1, 4, 2, -2, 4, 2), 11, 0, false, 0, true, 2, -2, 0, 0},
      {"limits crossed", Calculated(1, 5, 3, 0, 4, 2), 0, -2, true, 5, true, 1, -4, 0, 0},
      {"no limit", Calculated(1, 5, 3, 0, 4, 2), 0, -2, false, 0, false, 0, -3, 0, 0},
      {"not rated", Calculated(1, 5, 3, 0, 4, 2), -1, -2, true, 0, true, 9, -1, 0, 0},
      {"index -1 counts as set", Calculated(1, 5, 3, -1, -1, -1), 0, -2, true, 0, true, 9, 0, 5, 0},
  };
  for (const Case& c : cases) {
    // Rate writes its results into the statistic, so it works on a copy of the constant row.
    TCustomStats s = c.stats;
    s.RateMode = c.rateMode;
    s.RangeState = c.rangeState;
    s.UseLowLimit = c.useLow;
    s.LowLimit = c.low;
    s.UseHighLimit = c.useHigh;
    s.HighLimit = c.high;
    s.Rate();
    EXPECT_EQ(s.Rating, c.rating) << c.name;
    EXPECT_EQ(s.RatedValue, c.rated) << c.name;
    EXPECT_EQ(s.Deviation, c.deviation) << c.name;
  }
}

TEST(TCustomStatsTest, RatingRelativeToNominalAndRangeState) {
  TCustomStats s = Calculated(11, 13, 12, 0, 4, 2);
  s.RateMode = 2;
  s.UseNominal = true;
  s.Nominal = 10;
  s.UseHighLimit = true;
  s.HighLimit = 2;
  // With a nominal value the offset from it is rated: 13 - 10 = 3, which is 1 above the limit of
  // 2.
  s.Rate();
  EXPECT_EQ(s.Rating, 2);
  EXPECT_EQ(s.RatedValue, 3);
  EXPECT_EQ(s.Deviation, 1);

  TCustomStats range = Calculated(1, 4, 2, -2, 4, 2);
  range.RangeState = 0;
  range.RateMode = 8;
  range.UseHighLimit = true;
  range.Rate();
  // A missing index turns the range state to -1. Unlike -2 this does not disable it: once the
  // index is set, the next Rate finds 4 - 1 = 3.
  EXPECT_EQ(range.RangeState, -1);
  range.MinIndex = 0;
  range.Rate();
  EXPECT_EQ(range.RangeState, 1);
  EXPECT_EQ(range.Range, 3);

  TCustomStats empty;  // no value and a mean index of -1: not rated
  empty.MeanIndex = -1;
  empty.RateMode = 3;
  empty.UseHighLimit = true;
  empty.Rate();
  EXPECT_EQ(empty.Rating, -1);
}

TEST(TCustomStatsTest, CopiesCarryNoStoredValues) {
  TCustomStats s;
  s.DispUnit = "mm";
  s.Start(8);
  for (int i = 0; i < 3; ++i) s.Add(kSeries[i], i);
  {
    const TCustomStats copy(s);
    EXPECT_EQ(copy.Values.Count, 0);
    EXPECT_EQ(copy.Count, 3);
    EXPECT_EQ(copy.DispUnit, "mm");
  }
  // Start(8) sizes the store at once, so the count is 8 after only three values.
  EXPECT_EQ(s.Values.Count, 8);
  EXPECT_EQ(s.Values.Get(2), 4);

  TCustomStats target;
  target.Start(5);
  target = s;
  EXPECT_EQ(target.Values.Count, 0);
  EXPECT_EQ(target.Mean, s.Mean);

  const TCustomStats& same = s;
  s = same;  // self-assignment keeps the stored values
  EXPECT_EQ(s.Values.Count, 8);
  for (int i = 3; i < 8; ++i) s.Add(kSeries[i], i);
  s.Calc();
  // The deviation comes out right only if the first three stored values survived the copies and
  // the self-assignment.
  EXPECT_EQ(s.StdDev, 2);

  TStats tagged;
  tagged.DispTag = 4;
  const TStats taggedCopy(tagged);
  EXPECT_EQ(taggedCopy.DispTag, 4);
}

TEST(TCustomStatsTest, ClearingAndAssigningResults) {
  TStats s;
  s.DispUnit = "mm";
  s.DispDecimals = 4;
  s.DispTag = 3;
  s.RateMode = 2;
  s.UseHighLimit = true;
  s.HighLimit = 1;
  s.RangeState = 1;
  s.Rating = 2;

  s.ClearValues();  // limits and display survive
  EXPECT_EQ(s.RangeState, 0);
  EXPECT_EQ(s.Rating, -1);
  EXPECT_EQ(s.RateMode, 2);
  EXPECT_EQ(s.HighLimit, 1);
  EXPECT_EQ(s.DispUnit, "mm");

  TCustomStats result = Calculated(1, 5, 3, 0, 4, 2);
  result.DispUnit = "deg";
  result.Range = 4;
  // Set again so that the reset to -1 by AssignResults can be seen.
  s.Rating = 2;
  s.AssignResults(result);
  EXPECT_EQ(s.Count, 5);
  EXPECT_EQ(s.MaxIndex, 4);
  EXPECT_EQ(s.Range, 4);
  EXPECT_EQ(s.Rating, -1);
  EXPECT_EQ(s.DispUnit, "mm");
  EXPECT_EQ(s.HighLimit, 1);

  s.Reset();
  EXPECT_EQ(s.DispTag, 0);
  EXPECT_EQ(s.DispUnit, "");
  EXPECT_EQ(s.DispDecimals, 0);
  EXPECT_EQ(s.RateMode, -1);
  EXPECT_FALSE(s.UseHighLimit);
  EXPECT_EQ(s.RangeState, -2);
  EXPECT_EQ(s.Count, 0);
}

}  // namespace
