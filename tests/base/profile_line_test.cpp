/*
 * Tests TdLBuffer, a line of double samples with offsets, scales and an optional array of validity
 * bytes. MakeLine fills a line, and SamplesOf and ValidityOf copy its contents into vectors that
 * can be compared whole. The tests follow the validity bytes and the scales through resizing,
 * inserting, deleting and assigning, then check the queries that depend on them. Calls that must
 * fail run inside CodeOf, which yields the numeric error code to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/profile_line.h"
#include "code_of.h"

namespace {

// A line of the given samples; with validity bytes when they are given.
void MakeLine(TdLBuffer& line, const std::vector<double>& samples, const std::vector<uint8_t>& validity = {}) {
  // SetSize must come first because it drops validity and resets offsets and scales. For the same
  // reason tests set those properties after MakeLine.
  line.SetSize(static_cast<int>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i) line.Set(static_cast<int>(i), samples[i]);
  if (validity.empty()) return;
  // Valid is null on a line that has just been sized, so the array has to be created before the
  // bytes are written. The loop writes through the raw pointer, so validity must not have more
  // entries than samples.
  line.CreateValid(0);
  for (size_t i = 0; i < validity.size(); ++i) line.Valid[i] = validity[i];
}

// Copies the stored samples as they are, with neither scale nor offset applied and invalid samples
// included.
std::vector<double> SamplesOf(const TdLBuffer& line) {
  return std::vector<double>(line.GetData(), line.GetData() + line.Count);
}

std::vector<uint8_t> ValidityOf(const TdLBuffer& line) {
  // Tests the flag and not the pointer, because an emptied line can have validity enabled while
  // Valid is null. An empty result therefore means either no validity or no samples.
  if (!line.ValidEnabled) return {};
  return std::vector<uint8_t>(line.Valid, line.Valid + line.Count);
}

TEST(TdLBufferTest, NewLine) {
  const TdLBuffer line;
  EXPECT_EQ(line.Valid, nullptr);
  EXPECT_FALSE(line.ValidEnabled);
  EXPECT_EQ(line.OffsetX, 0);
  EXPECT_EQ(line.OffsetZ, 0);
  EXPECT_EQ(line.ScaleX, 1.0);
  EXPECT_EQ(line.ScaleZ, 1.0);
  EXPECT_STREQ(line.ClassName(), "TdLBuffer");
}

TEST(TdLBufferTest, ValidityFollowsInsertDeleteAndAssign) {
  TdLBuffer line;
  MakeLine(line, {1, 2, 3, 4, 5}, {1, 0, 1, 0, 1});
  line.SetScaleX(0.5);
  line.SetOffsetZ(7);

  line.Insert(2, 2);  // new samples are 0 and invalid
  EXPECT_EQ(SamplesOf(line), (std::vector<double>{1, 2, 0, 0, 3, 4, 5}));
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(line.ScaleX, 0.5);  // Insert and Delete keep the scales

  // Removes three samples from index 0, leaving the second inserted zero in front, and the
  // validity bytes shift along with the samples.
  line.Delete(0, 3);
  EXPECT_EQ(SamplesOf(line), (std::vector<double>{0, 3, 4, 5}));
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(line.OffsetZ, 7);

  TdLBuffer copy;
  // The target starts with another length and no validity, so Assign has to resize it and create
  // the array.
  MakeLine(copy, {9, 9});
  copy.Assign(&line);
  EXPECT_EQ(SamplesOf(copy), SamplesOf(line));
  EXPECT_EQ(ValidityOf(copy), ValidityOf(line));
  // Equal bytes at different addresses: the copy has its own array, so later changes to one line
  // do not reach the other.
  EXPECT_NE(copy.Valid, line.Valid);
  EXPECT_EQ(copy.ScaleX, 0.5);
  EXPECT_EQ(copy.OffsetZ, 7);

  // Self-assignment is a case of its own, since an Assign that cleared the target before copying
  // would lose the source.
  line.Assign(&line);  // changes nothing
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(line.ScaleX, 0.5);

  TdLBuffer plain;
  MakeLine(plain, {1, 2, 3, 4});
  copy.Assign(&plain);  // a source without validity removes the target's
  EXPECT_FALSE(copy.ValidEnabled);
  EXPECT_EQ(copy.Valid, nullptr);
  EXPECT_EQ(copy.ScaleX, 1.0);
}

TEST(TdLBufferTest, InsertIntoAnEmptiedLineKeepsValidityEnabled) {
  TdLBuffer line;
  MakeLine(line, {1, 2}, {1, 1});
  // From index 0 a count of -1 removes the whole line. The array goes but the flag stays, which is
  // how the next Insert knows that it has to create validity bytes, all 0 for the new samples.
  line.Delete(0, -1);
  EXPECT_EQ(line.Valid, nullptr);
  EXPECT_TRUE(line.ValidEnabled);
  line.Insert(0, 3);
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(TdLBufferTest, SetSizeResetsProperties) {
  TdLBuffer line;
  MakeLine(line, {1, 2, 3}, {1, 1, 1});
  line.SetScaleX(0.25);
  line.SetOffsetX(3);
  // Unlike Insert and Delete, SetSize starts the line afresh, even though it had validity and a
  // scale before.
  line.SetSize(5);
  EXPECT_FALSE(line.ValidEnabled);
  EXPECT_EQ(line.Valid, nullptr);
  EXPECT_EQ(line.ScaleX, 1.0);
  EXPECT_EQ(line.OffsetX, 0);
}

TEST(TdLBufferTest, MinMax) {
  struct Case {
    std::vector<double> samples;
    std::vector<uint8_t> validity;
    int index, n;  // n = 0: the whole line through GetMinMax
    bool ignoreValid;
    double min, max;
  };
  // ignoreValid = true means that the validity bytes are disregarded, so {3, 1, 2} with an invalid
  // 1 gives a minimum of 1 instead of 2. In the fourth row the range starts at the 8, which is
  // invalid, leaving 1 and 5. With no valid sample both results are 0.
  const Case cases[] = {
      {{3, 1, 2}, {1, 0, 1}, 0, 0, false, 2, 3},
      {{3, 1, 2}, {1, 0, 1}, 0, 0, true, 1, 3},
      {{9, 8, 1, 5}, {}, 2, 2, true, 1, 5},
      {{9, 8, 1, 5}, {0, 0, 1, 1}, 1, 3, false, 1, 5},
      {{4.5}, {1}, 0, 0, false, 4.5, 4.5},
      {{4, 5, 6}, {0, 0, 0}, 0, 0, false, 0, 0},
      {{-1, 7, -3, 2}, {}, 0, 0, false, -3, 7},
  };
  for (const Case& c : cases) {
    TdLBuffer line;
    MakeLine(line, c.samples, c.validity);
    // No row expects -99, so a call that leaves its outputs untouched fails, including the row
    // where both must be set to 0.
    double min = -99, max = -99;
    if (c.n == 0) {
      line.GetMinMax(&min, &max, c.ignoreValid);
    } else {
      line.GetMinMaxRange(&min, &max, c.index, c.n, c.ignoreValid);
    }
    EXPECT_EQ(min, c.min) << c.samples.size() << " " << c.index;
    EXPECT_EQ(max, c.max) << c.samples.size() << " " << c.index;
  }
}

TEST(TdLBufferTest, XToIndex) {
  TdLBuffer line;
  line.SetSize(10);
  line.SetOffsetX(-1.0);
  line.SetScaleX(0.5);
  struct Case {
    double x;
    int index;
    bool inside;
  };
  // The index is (x - OffsetX) / ScaleX, rounded: 0.24 gives 1.24 / 0.5 = 2.48, so 2. It is stored
  // even when it lies outside the line, as -1 or 10 do here. Values too large for an int saturate,
  // and NaN gives the lowest int.
  const Case cases[] = {
      {0.24, 2, true}, {-1.3, -1, false}, {4.0, 10, false}, {3.74, 9, true},
      {1e300, 2147483647, false}, {-1e300, -2147483647 - 1, false}, {NAN, -2147483647 - 1, false},
  };
  for (const Case& c : cases) {
    int index = 0;
    EXPECT_EQ(line.XToIndex(c.x, &index), c.inside) << c.x;
    EXPECT_EQ(index, c.index) << c.x;
  }
}

TEST(TdLBufferTest, ApplyScaleZKeepsPhysicalValues) {
  TdLBuffer line;
  MakeLine(line, {1, 2});
  line.SetScaleZ(2);
  line.SetOffsetZ(10);
  // With true the offset is applied too: 1 * 2 + 10 = 12. Scale and offset then return to 1 and 0,
  // so the physical values stay the same.
  line.ApplyScaleZ(true);
  EXPECT_EQ(SamplesOf(line), (std::vector<double>{12, 14}));
  EXPECT_EQ(line.ScaleZ, 1.0);
  EXPECT_EQ(line.OffsetZ, 0);

  line.SetScaleZ(0.5);
  line.SetOffsetZ(3);
  // With false only the scale goes into the samples: 12 * 0.5 = 6. The offset of 3 remains, and
  // the physical value is 9 before and after.
  line.ApplyScaleZ(false);
  EXPECT_EQ(SamplesOf(line), (std::vector<double>{6, 7}));
  EXPECT_EQ(line.ScaleZ, 1.0);
  EXPECT_EQ(line.OffsetZ, 3);
}

TEST(TdLBufferTest, ValidityArrays) {
  TdLBuffer line;
  MakeLine(line, {1, 2, 3});
  TBoolAr flags;
  line.GetValidAr(&flags);  // without validity: all true
  // ASSERT stops the test here if the size is wrong, as the next line reads three entries.
  ASSERT_EQ(flags.Count, 3);
  EXPECT_TRUE(flags.Get(0) && flags.Get(1) && flags.Get(2));

  flags.Set(1, false);
  // The line has no validity yet, so SetValidAr has to create it from the mask.
  line.SetValidAr(&flags);
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{1, 0, 1}));

  line.SetValidRange(0, 1, 2);  // any byte other than 0 reads as valid
  line.GetValidAr(&flags);
  EXPECT_TRUE(flags.Get(0));
  EXPECT_FALSE(flags.Get(1));

  line.SetValidAll(0);
  EXPECT_EQ(ValidityOf(line), (std::vector<uint8_t>{0, 0, 0}));
  line.DeleteValid();
  EXPECT_FALSE(line.ValidEnabled);
}

TEST(TdLBufferTest, MinCountOfValidSamples) {
  TdLBuffer line;
  MakeLine(line, {1, 2, 3}, {1, 0, 1});
  EXPECT_EQ(line.CheckMinCount(2, true), 2);
  EXPECT_EQ(line.CheckMinCount(3, false), 3);
  EXPECT_TRUE(line.HasMinCount(2, true));
  EXPECT_FALSE(line.HasMinCount(3, true));
  // Too few valid samples and none at all have different codes: two of the three wanted give -27,
  // while a line whose samples are all invalid gives -116 below.
  EXPECT_EQ(CodeOf([&] { line.CheckMinCount(3, true); }), -27);
  line.SetValidAll(0);
  EXPECT_EQ(CodeOf([&] { line.CheckMinCount(1, true); }), -116);
  EXPECT_FALSE(line.HasMinCount(1, true));
}

TEST(TdLBufferTest, Failures) {
  struct Case {
    const char* name;
    void (*op)(TdLBuffer&);
    int32_t code;
  };
  // In this table -100 stands for a null argument, -122 for missing validity, -27 for a mask that
  // is too short and -104 for a scale or range out of bounds. Samples 4 and 5 are asked for in the
  // range row, but the last index is 4.
  const Case cases[] = {
      {"tiny X scale", [](TdLBuffer& l) { l.SetScaleX(1e-31); }, -104},
      {"tiny Z scale", [](TdLBuffer& l) { l.SetScaleZ(-1e-31); }, -104},
      {"validity range without validity", [](TdLBuffer& l) { l.SetValidRange(0, 1, 1); }, -122},
      {"CheckValid", [](TdLBuffer& l) { l.CheckValid(); }, -122},
      {"null mask out", [](TdLBuffer& l) { l.GetValidAr(nullptr); }, -100},
      {"null mask in", [](TdLBuffer& l) { l.SetValidAr(nullptr); }, -100},
      {"mask shorter than the line",
       [](TdLBuffer& l) {
         TBoolAr mask;
         mask.SetSize(3);
         l.SetValidAr(&mask);
       },
       -27},
      {"min max range outside", [](TdLBuffer& l) { double a, b; l.GetMinMaxRange(&a, &b, 4, 2, true); }, -104},
      {"min max without outputs", [](TdLBuffer& l) { l.GetMinMax(nullptr, nullptr, true); }, -100},
      {"XToIndex without output", [](TdLBuffer& l) { l.XToIndex(1, nullptr); }, -100},
  };
  for (const Case& c : cases) {
    // Each operation gets a fresh line, so the checks of scale and count after it show that the
    // failed call changed neither.
    TdLBuffer line;
    MakeLine(line, {1, 2, 3, 4, 5});
    EXPECT_EQ(CodeOf([&] { c.op(line); }), c.code) << c.name;
    EXPECT_EQ(line.ScaleX, 1.0) << c.name;
    EXPECT_EQ(line.Count, 5) << c.name;
  }

  TdLBuffer empty;
  TBoolAr mask;
  EXPECT_EQ(CodeOf([&] { empty.GetValidAr(&mask); }), -116);
  EXPECT_EQ(CodeOf([&] { empty.ApplyScaleZ(true); }), -116);
  // The line is empty and the outputs are null; code -100 shows that the pointers are checked
  // first.
  EXPECT_EQ(CodeOf([&] { empty.GetMinMax(nullptr, nullptr, true); }), -100);
  TdLBuffer one;
  MakeLine(one, {1});
  EXPECT_EQ(CodeOf([&] { one.SetValidAr(&mask); }), -116);
  // Only the magnitude of a scale is limited, so a negative one is accepted.
  one.SetScaleX(-2.0);
  EXPECT_EQ(one.ScaleX, -2.0);
}

}  // namespace
