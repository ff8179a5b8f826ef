#include "steps/geometry/flank_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "leveling_images.h"
#include "steps/geometry/column_runs.h"
#include "support/engine_state.h"

namespace {

constexpr int32_t U = kSlotUnused;
constexpr int32_t D = kSlotDerived;

// One column of a mask from a string: '#' marked, '.' not.
void ColumnMask(const std::string& column, TValidField& mask) {
  mask.Alloc(1, static_cast<int32_t>(column.size()), 0);
  for (size_t y = 0; y < column.size(); ++y) mask.Data[y] = column[y] == '#' ? 1 : 0;
}

std::string ColumnText(const TValidField& mask) {
  std::string column;
  for (int32_t y = 0; y < mask.SizeY; ++y) column += mask.Data[y] != 0 ? '#' : '.';
  return column;
}

std::string Runs(int32_t n) { return std::string(static_cast<size_t>(n), '#'); }

struct ShortRunCase {
  const char* what;
  std::string column, cleared;
  int32_t first, length;  // the longest run
};

TEST(ColumnRunsTest, RunsUpToAnEighthOfHalfTheLongestAreCleared) {
  const ShortRunCase cases[] = {
      // 40 / 2 / 8 = 2: runs of 1 and 2 go, one of 3 stays.
      {"longest 40", "##." + Runs(40) + ".#.###", "..." + Runs(40) + "...###", 3, 40},
      // 15 / 2 / 8 = 0: nothing goes.
      {"longest 15", "#." + Runs(15) + ".##", "#." + Runs(15) + ".##", 2, 15},
      // Equal lengths: the first (topmost) counts.
      {"two of 16", Runs(16) + "." + Runs(16) + ".#", Runs(16) + "." + Runs(16) + "..", 0, 16},
      {"none", "....", "....", 0, 0},
  };
  for (const ShortRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    TValidField mask;
    ColumnMask(c.column, mask);
    const TColumnRuns runs(mask);
    EXPECT_EQ(runs.Has(0), c.length > 0);
    EXPECT_EQ(runs.First(0), c.first);
    EXPECT_EQ(runs.Length(0), c.length);
    ClearShortRuns(mask, runs);
    EXPECT_EQ(ColumnText(mask), c.cleared);
  }
}

TEST(ColumnRunsTest, ClassesFollowTheirOrderDownAColumnAroundTheMainRun) {
  // Down one column: class -1 (digit -1000) holds rows 4 ... 7. A class 1 pixel
  // below it and a class -2 pixel above it break the order and are removed; class
  // 1 above and class -2 below are in order, as is an outsider (-4000, no member).
  const std::vector<int16_t> digits = {1000, -2000, 1000, -1000, -1000, -1000, -1000, -1000,
                                       1000, -2000, -4000, -1000};
  const std::string memberText = "##########.#";
  const std::vector<int16_t> expected = {1000, -4000, 1000, -1000, -1000, -1000, -1000, -1000,
                                         -4000, -2000, -4000, -1000};
  TImBufValid classes;
  FillTestImage(classes, 1, 12, [&](int32_t, int32_t y) { return digits[y]; });
  TValidField members, own;
  ColumnMask(memberText, members);
  ColumnMask("...#####...#", own);
  const TColumnRuns runs(own);
  ASSERT_EQ(runs.First(0), 3);
  ASSERT_EQ(runs.Last(0), 7);

  ForceClassOrder(classes, members, runs, -1000, -4000);
  EXPECT_EQ(std::vector<int16_t>(classes.Data, classes.Data + 12), expected);
  EXPECT_EQ(ColumnText(members), "#.######.#.#");
  EXPECT_FALSE(classes.MinMaxValid);
}

// The Y-slope image of three surfaces across 90 rows and 20 columns: rows 0 ... 29
// slope 0.5 (digit 500), 30 ... 59 slope 0, 60 ... 89 slope -0.5; a histogram
// axis of slope -1 + 0.002 k puts them at classes 750, 500 and 250.
void LoadSlopes(TImBufValid& slope) {
  FillTestImage(
      slope, 20, 90, [](int32_t, int32_t y) { return static_cast<int16_t>(y < 30 ? 500 : y < 60 ? 0 : -500); }, 0.01,
      0.01, 0.001);
}

TFlankMaskSettings Settings(const TUsedPeaks& used) {
  TFlankMaskSettings s;
  s.UsedPeaks = used;
  s.ClassWidth = 3;      // +-30 classes: +-0.06
  s.ClassWidthFlat = 3;
  s.SlopeOffset = -1;
  s.SlopeStep = 0.002;
  return s;
}

// The class digits and the mask down column 7 (every column is alike).
std::vector<int16_t> ColumnDigits(const TImBufValid& img) {
  std::vector<int16_t> column;
  for (int32_t y = 0; y < img.SizeY; ++y) column.push_back(img.At(7, y));
  return column;
}

std::vector<int16_t> Rows(std::initializer_list<std::pair<int32_t, int16_t>> runs) {
  std::vector<int16_t> column;
  for (const auto& [count, digit] : runs) column.insert(column.end(), static_cast<size_t>(count), digit);
  return column;
}

std::string MaskRows(std::initializer_list<std::pair<int32_t, bool>> runs) {
  std::string column;
  for (const auto& [count, marked] : runs) column += std::string(static_cast<size_t>(count), marked ? '#' : '.');
  return column;
}

std::string ColumnMaskText(const TImBufValid& img) {
  std::string column;
  for (int32_t y = 0; y < img.SizeY; ++y) column += img.Valid.Data[y * img.SizeX + 7] != 0 ? '#' : '.';
  return column;
}

struct SurfaceCase {
  const char* what;
  TUsedPeaks used;
  std::vector<int16_t> digits;
  std::string mask;
};

TEST(FlankMaskTest, EachSurfaceWithAPeakGetsItsClassInItsErodedWindow) {
  // A window loses two rows at each of its borders along the columns; the class
  // gaps between two surfaces are filled by interpolation and, matching no class,
  // end as -4 (digit -4000).
  const SurfaceCase cases[] = {
      {"two flanks, LoFlank2 derived",
       {D, 750, U, 250, U},
       Rows({{28, 1000}, {34, -4000}, {28, -1000}}),
       MaskRows({{28, true}, {34, false}, {28, true}})},
      {"two flanks and the flat land",
       {U, 750, 500, 250, U},
       Rows({{28, 1000}, {4, -4000}, {26, 0}, {4, -4000}, {28, -1000}}),
       MaskRows({{28, true}, {4, false}, {26, true}, {4, false}, {28, true}})},
      {"no surface with a peak", {U, D, U, D, U}, Rows({{90, -4000}}), MaskRows({{90, false}})},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TImBufValid slope, classes;
    LoadSlopes(slope);
    CreateFlankMask(slope, classes, Settings(c.used));
    EXPECT_EQ(ColumnDigits(classes), c.digits);
    EXPECT_EQ(ColumnMaskText(classes), c.mask);
    EXPECT_EQ(classes.ScaleZ, 0.001);
  }
}

// Invalid slopes in the lower flank: rows 70 ... 79 of columns 3 ... 12.
void InvalidateBlock(TImBufValid& slope) {
  for (int32_t y = 70; y < 80; ++y) {
    for (int32_t x = 3; x < 13; ++x) slope.Valid.Data[y * 20 + x] = 0;
  }
}

TEST(FlankMaskTest, InvalidSlopesReadMinus10000AndFallOnlyIntoAWindowAtSlopeMinus10) {
  TImBufValid slope, classes;
  LoadSlopes(slope);
  InvalidateBlock(slope);
  CreateFlankMask(slope, classes, Settings({D, 750, U, 250, U}));
  EXPECT_EQ(slope.At(7, 75), kInvalidClassDigit);
  EXPECT_EQ(slope.At(7, 69), -500);
  // Left out of the flank's window, the block is closed again by the class gaps.
  EXPECT_EQ(ColumnDigits(classes), Rows({{28, 1000}, {34, -4000}, {28, -1000}}));

  // HiFlank's window around the class of slope -10 holds the invalid pixels only:
  // the block, eroded by one column at each side and two rows at each end.
  TFlankMaskSettings atMinus10 = Settings({U, U, U, 0, U});
  atMinus10.SlopeOffset = -10;
  atMinus10.SlopeStep = 0.001;
  LoadSlopes(slope);
  InvalidateBlock(slope);
  CreateFlankMask(slope, classes, atMinus10);
  EXPECT_EQ(ColumnDigits(classes), Rows({{72, -4000}, {6, -1000}, {12, -4000}}));
  EXPECT_EQ(classes.At(4, 75), -1000);
  EXPECT_EQ(classes.At(3, 75), -4000);
}

}  // namespace
