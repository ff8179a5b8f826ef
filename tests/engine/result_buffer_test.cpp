/*
 * Tests the result buffer, whose slots 1 to 96 hold statistics together with display settings,
 * limits and a rating mode. Settings go in through the exports and come back as a copy of the
 * slot, while values are fed straight into the buffer with Start, Add and Calc, in that order. A
 * rating appears only when ExecRating runs on a slot whose rating mode is on. The slots are
 * shared, and each test expects to find them at their defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/module.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"
#include "support/export_guards.h"

namespace {

using ResultBufferTest = EngineTest;

// A single byte, the degree sign in Latin-1; in UTF-8 it would take two and the comparisons would
// fail.
const std::string kDegree = "\xB0";

struct TDisplay {
  std::string unit;
  int32_t decimals;
};

// The display defaults of the interface, index by index; the indices left out have
// none (empty unit, 0 decimals after initialisation).
TDisplay ExpectedDisplay(int32_t index) {
  // The special cases come first because they lie inside the range up to 33: index 20 gives
  // degrees, 26 gives mm, and 40 falls through to no default.
  if (index == 3 || (index >= 16 && index <= 25)) return {kDegree, 2};
  if (index == 11) return {"", 3};
  if (index <= 33 || index == 65) return {"mm", 4};
  return {"", 0};
}

void ExpectLoadDefaults() {
  for (int32_t index = 1; index <= 96; ++index) {
    SCOPED_TRACE(index);
    const TStats slot = vrk_RB_GetResult(index);
    EXPECT_EQ(slot.DispUnit, ExpectedDisplay(index).unit);
    EXPECT_EQ(slot.DispDecimals, ExpectedDisplay(index).decimals);
    EXPECT_EQ(slot.DispUnitFactor, 1.0);
    EXPECT_EQ(slot.DispTag, 0);
    EXPECT_EQ(slot.RateMode, -1);
    EXPECT_EQ(slot.Rating, -1);
    EXPECT_EQ(slot.RangeState, -2);
    EXPECT_EQ(slot.Count, 0);
    EXPECT_FALSE(slot.UseNominal || slot.UseLowLimit || slot.UseHighLimit);
  }
}

TEST_F(ResultBufferTest, InitialisationGivesTheDisplayDefaults) {
  ExpectLoadDefaults();
  EXPECT_EQ(kDegree.size(), 1u);
  // The cast matters where char is signed, since the byte would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(vrk_RB_GetResult(3).DispUnit[0]), 0xB0);

  // Everything a host and an evaluation may change goes back.
  TStats& slot = ResultBuffer()[40];
  slot.Start(1);
  slot.Add(2.0, 0);
  slot.Calc();
  vrk_RB_SetDispTag(40, 5);
  vrk_RB_SetDispUnit(40, "px");
  vrk_RB_SetDispUnit(3, "rad");
  vrk_RB_SetHighLimit(40, 1.0, true);
  vrk_RB_SetRateMode(40, 2);
  // Slot 40 has no display default and slot 3 has one. Initialisation puts both back and, unlike
  // ResetDisp, also empties the unit of slot 40.
  InitResultBuffer();
  ExpectLoadDefaults();
}

TEST_F(ResultBufferTest, ResetDispRestoresTheDefaultsOnly) {
  vrk_RB_SetDispUnit(40, "px");
  vrk_RB_SetDispDecimals(40, 1);
  vrk_RB_SetDispUnitFactor(3, 57.3);
  vrk_RB_SetDispDecimals(16, 7);
  vrk_RB_SetDispUnit(11, "x");
  vrk_RB_SetDispUnit(12, "um");
  vrk_RB_SetDispTag(12, 4);

  // A single reset gives slot 12 its unit back but leaves its tag and the neighbouring slot 11
  // alone.
  vrk_RB_ResetDisp(12);
  EXPECT_EQ(vrk_RB_GetResult(12).DispUnit, "mm");
  EXPECT_EQ(vrk_RB_GetResult(12).DispTag, 4);
  EXPECT_EQ(vrk_RB_GetResult(11).DispUnit, "x");

  // Here -1 resets each slot that has a display default. Slot 40 has none and therefore keeps its
  // px and 1 decimal.
  vrk_RB_ResetDisp(-1);
  EXPECT_EQ(vrk_RB_GetResult(3).DispUnitFactor, 1.0);
  EXPECT_EQ(vrk_RB_GetResult(16).DispDecimals, 2);
  EXPECT_EQ(vrk_RB_GetResult(11).DispUnit, "");
  EXPECT_EQ(vrk_RB_GetResult(40).DispUnit, "px");
  EXPECT_EQ(vrk_RB_GetResult(40).DispDecimals, 1);
}

TEST_F(ResultBufferTest, IndicesOutsideOneTo96AreRefused) {
  struct Case {
    const char* name;
    std::function<void(int32_t)> call;
    bool takesAll;  // -1 stands for all indices
  };
  const Case cases[] = {
      {"SetDispTag", [](int32_t i) { vrk_RB_SetDispTag(i, 1); }, false},
      {"SetDispUnitFactor", [](int32_t i) { vrk_RB_SetDispUnitFactor(i, 2.0); }, false},
      {"SetDispUnit", [](int32_t i) { vrk_RB_SetDispUnit(i, "mm"); }, false},
      {"SetDispDecimals", [](int32_t i) { vrk_RB_SetDispDecimals(i, 3); }, false},
      {"SetNominal", [](int32_t i) { vrk_RB_SetNominal(i, 1.0, true); }, false},
      {"SetLowLimit", [](int32_t i) { vrk_RB_SetLowLimit(i, 1.0, true); }, false},
      {"SetHighLimit", [](int32_t i) { vrk_RB_SetHighLimit(i, 1.0, true); }, false},
      {"SetRateMode", [](int32_t i) { vrk_RB_SetRateMode(i, 0); }, false},
      {"GetResult", [](int32_t i) { vrk_RB_GetResult(i); }, false},
      {"ResetDisp", [](int32_t i) { vrk_RB_ResetDisp(i); }, true},
      {"ResetRateMode", [](int32_t i) { vrk_RB_ResetRateMode(i); }, true},
      {"ExecRating", [](int32_t i) { vrk_RB_ExecRating(i); }, true},
  };
  for (const Case& c : cases) {
    // Index 0 is refused although the buffer has a slot 0, and -2 shows that no negative number
    // but -1 has a special meaning.
    for (int32_t index : {0, 97, -2}) EXPECT_EQ(ErrorCodeOf([&] { c.call(index); }), -101) << c.name << index;
    EXPECT_EQ(ErrorCodeOf([&] { c.call(-1); }), c.takesAll ? 0 : -101) << c.name;
    EXPECT_EQ(ErrorCodeOf([&] { c.call(96); }), 0) << c.name;
  }
}

TEST_F(ResultBufferTest, SetRateModeTestsTheIndexFirst) {
  // Index and mode are both wrong here, so the code tells which is tested first. Valid modes run
  // from -1 to 7.
  EXPECT_EQ(ErrorCodeOf([] { vrk_RB_SetRateMode(0, 9); }), -101);
  for (int32_t mode : {9, 8, -2}) EXPECT_EQ(ErrorCodeOf([&] { vrk_RB_SetRateMode(1, mode); }), -100) << mode;
  vrk_RB_SetRateMode(1, 7);
  EXPECT_EQ(vrk_RB_GetResult(1).RateMode, 7);
  vrk_RB_SetRateMode(1, -1);
  EXPECT_EQ(vrk_RB_GetResult(1).RateMode, -1);
}

// The display settings need only an initialised module; the rating settings also a
// module that is not busy.
TEST_F(ResultBufferTest, GuardsOfTheResultExports) {
  // The arguments are in range, so a refusal comes from the guard and not from an argument check.
  ExpectGuards({
      {"SetDispTag", [] { vrk_RB_SetDispTag(1, 1); }, ExportGuard::Initialised},
      {"ResetAllDispTags", [] { vrk_RB_ResetAllDispTags(); }, ExportGuard::Initialised},
      {"SetDispUnitFactor", [] { vrk_RB_SetDispUnitFactor(1, 1.0); }, ExportGuard::Initialised},
      {"SetDispUnit", [] { vrk_RB_SetDispUnit(1, "mm"); }, ExportGuard::Initialised},
      {"SetDispDecimals", [] { vrk_RB_SetDispDecimals(1, 4); }, ExportGuard::Initialised},
      {"ResetDisp", [] { vrk_RB_ResetDisp(-1); }, ExportGuard::Initialised},
      {"GetResult", [] { vrk_RB_GetResult(1); }, ExportGuard::Initialised},
      {"GetRatingExclude", [] { vrk_CE_GetRatingExclude(1); }, ExportGuard::Initialised},
      {"SetNominal", [] { vrk_RB_SetNominal(1, 0.0, false); }, ExportGuard::Ready},
      {"SetLowLimit", [] { vrk_RB_SetLowLimit(1, 0.0, false); }, ExportGuard::Ready},
      {"SetHighLimit", [] { vrk_RB_SetHighLimit(1, 0.0, false); }, ExportGuard::Ready},
      {"SetRateMode", [] { vrk_RB_SetRateMode(1, -1); }, ExportGuard::Ready},
      {"ResetRateMode", [] { vrk_RB_ResetRateMode(-1); }, ExportGuard::Ready},
      {"ExecRating", [] { vrk_RB_ExecRating(-1); }, ExportGuard::Ready},
  });
}

// Values 1 and 5 against the limits 2 and 4 by minimum and maximum: both limits
// crossed, the larger value rated, the equal distances keep the lower one.
TEST_F(ResultBufferTest, SettingsTakeEffectOnlyWhenRated) {
  // Both slots get the same data, so rating slot 5 alone must leave slot 6 at -1.
  for (int32_t index : {5, 6}) {
    TStats& slot = ResultBuffer()[index];
    slot.Start(2);
    slot.Add(1.0, 0);
    slot.Add(5.0, 1);
    slot.Calc();
    vrk_RB_SetLowLimit(index, 2.0, true);
    vrk_RB_SetHighLimit(index, 4.0, true);
    vrk_RB_SetRateMode(index, 0);
  }
  EXPECT_EQ(vrk_RB_GetResult(5).Rating, -1);

  vrk_RB_ExecRating(5);
  const TStats rated = vrk_RB_GetResult(5);
  EXPECT_EQ(rated.Rating, 3);
  EXPECT_EQ(rated.RatedValue, 5.0);
  // The value 1 lies 1 below the low limit and 5 lies 1 above the high one. The tie goes to the
  // low limit, so the deviation is -1 although the rated value is 5.
  EXPECT_EQ(rated.Deviation, -1.0);
  EXPECT_EQ(vrk_RB_GetResult(6).Rating, -1);

  vrk_RB_SetNominal(6, 1.0, true);  // relative values 0 and 4: only the low limit is crossed
  vrk_RB_SetRateMode(7, 0);         // rated without any limit in use
  vrk_RB_ExecRating(-1);
  // Limits apply to the value minus the nominal: 1 - 1 = 0 is below 2, while 5 - 1 = 4 equals the
  // high limit, which does not count as crossed.
  EXPECT_EQ(vrk_RB_GetResult(6).Rating, 1);
  // With a mode but no limits the rating is -3, which keeps it apart from the -1 of slot 8, whose
  // mode is off.
  EXPECT_EQ(vrk_RB_GetResult(7).Rating, -3);
  EXPECT_EQ(vrk_RB_GetResult(8).Rating, -1);

  vrk_RB_ResetRateMode(5);
  vrk_RB_ExecRating(5);
  EXPECT_EQ(vrk_RB_GetResult(5).RateMode, -1);
  EXPECT_EQ(vrk_RB_GetResult(5).Rating, -1);
  EXPECT_EQ(vrk_RB_GetResult(6).RateMode, 0);
  vrk_RB_ResetRateMode(-1);
  EXPECT_EQ(vrk_RB_GetResult(6).RateMode, -1);
}

TEST_F(ResultBufferTest, GetResultCopiesTheSlotAndResetAllDispTagsClearsEverySlot) {
  vrk_RB_SetDispTag(96, 9);
  // Slot 0 is out of reach for the exports, so its tag is set directly; the reset has to clear it
  // as well.
  ResultBuffer()[0].DispTag = 3;
  TStats copy = vrk_RB_GetResult(96);
  EXPECT_EQ(copy.DispTag, 9);
  copy.DispTag = 1;
  EXPECT_EQ(ResultBuffer()[96].DispTag, 9);
  vrk_RB_ResetAllDispTags();
  for (const TStats& slot : ResultBuffer()) EXPECT_EQ(slot.DispTag, 0);
}

}  // namespace
