/*
 * Erodes small masks written as digit strings and compares the result as text. FillFromText and
 * TextOf convert in the two directions, so the tables hold readable pairs of before and after.
 * ValidErode is checked for a single step along rows, columns or both, ValidErodeN for repeated
 * rounds, and CodeOf supplies the error number of a failing call.
 */
#include <gtest/gtest.h>

#include <string>

#include "image_fixtures.h"
#include "imaging/erosion.h"

namespace {

// Masks are written as strings of digits, row after row.
void FillFromText(TValidField& mask, int sizeX, int sizeY, const std::string& text) {
  mask.Alloc(sizeX, sizeY, -1);
  // Text shorter than the mask makes at() throw instead of reading past the end. The digit 2 is
  // stored as byte 2, not folded to 1.
  for (int i = 0; i < mask.Count; ++i) mask.Data[i] = static_cast<uint8_t>(text.at(i) - '0');
}

std::string TextOf(const TValidField& mask) {
  std::string text;
  for (int i = 0; i < mask.Count; ++i) text += static_cast<char>('0' + mask.Data[i]);
  return text;
}

TEST(ValidErodeTest, RowStepClearsBothSidesOfEveryBoundary) {
  struct Case {
    const char* before;
    const char* after;
  };
  // A boundary lies between a zero and a non-zero neighbour, and both are zero afterwards: 1110111
  // has one on either side of index 3, so indices 2 and 4 are cleared. The mask's own edge is no
  // boundary, which is why 111 stays.
  const Case cases[] = {
      {"011110", "001100"}, {"010", "000"},         {"0110", "0000"},   {"111", "111"},
      {"1110111", "1100011"}, {"10", "00"},         {"1", "1"},         {"000", "000"},
      {"121", "121"},  // any non-zero byte is valid: no boundary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string before = c.before;
    TValidField mask;
    FillFromText(mask, static_cast<int>(before.size()), 1, before);
    ValidErode(&mask, true, false);
    EXPECT_EQ(TextOf(mask), c.after);
  }
}

TEST(ValidErodeTest, ColumnStepWorksOnTheResultOfTheRowStep) {
  TValidField mask;
  FillFromText(mask, 3, 3, "111" "111" "110");
  // The row step turns 110 into 100; then columns 1 and 2 both read 1, 1, 0 and lose their middle
  // pixel.
  ValidErode(&mask, true, true);
  EXPECT_EQ(TextOf(mask), "111" "100" "100");

  FillFromText(mask, 3, 3, "111" "111" "110");
  ValidErode(&mask, false, true);
  EXPECT_EQ(TextOf(mask), "111" "110" "110");
}

TEST(ValidErodeTest, ColumnStepComparesRowsAsTheyStoodBefore) {
  TValidField mask;
  // Comparing with an already cleared neighbour would cascade: clearing row 1 would clear row 2,
  // and so on until nothing is left.
  FillFromText(mask, 1, 7, "0111110");
  ValidErode(&mask, false, true);
  EXPECT_EQ(TextOf(mask), "0011100");
  FillFromText(mask, 2, 3, "01" "11" "10");
  ValidErode(&mask, false, true);
  EXPECT_EQ(TextOf(mask), "01" "00" "10");
}

TEST(ValidErodeTest, RoundsRunRowAndColumnStepsWhileTheirCountLasts) {
  struct Case {
    int nX, nY;
    const char* after;
  };
  // A 7 x 2 mask: a valid run in the first row above an invalid second row.
  const Case cases[] = {
      {2, 0, "0001000" "0000000"},
      {0, 0, "0111110" "0000000"},
      {-1, -3, "0111110" "0000000"},
      {0, 1, "0000000" "0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nX << ", " << c.nY);
    TValidField mask;
    FillFromText(mask, 7, 2, "0111110" "0000000");
    ValidErodeN(&mask, c.nX, c.nY);
    EXPECT_EQ(TextOf(mask), c.after);
  }

  // A mask one pixel wide has no boundary within a row, so just the second count matters: of five
  // valid pixels two column rounds leave one, one round leaves three and three rounds leave none.
  const std::pair<int, int> vertical[] = {{1, 2}, {2, 1}, {-1, 3}};
  const char* const verticalAfter[] = {"0001000", "0011100", "0000000"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(verticalAfter[i]);
    TValidField mask;
    FillFromText(mask, 1, 7, "0111110");
    ValidErodeN(&mask, vertical[i].first, vertical[i].second);
    EXPECT_EQ(TextOf(mask), verticalAfter[i]);
  }
}

TEST(ValidErodeTest, ArgumentErrors) {
  TValidField empty;
  EXPECT_EQ(CodeOf([] { ValidErode(nullptr, true, true); }), -103);
  EXPECT_EQ(CodeOf([&] { ValidErode(&empty, true, true); }), -116);
  EXPECT_EQ(CodeOf([&] { ValidErodeN(&empty, 1, 0); }), -116);
  EXPECT_EQ(CodeOf([] { ValidErodeN(nullptr, 0, 1); }), -103);
  EXPECT_EQ(CodeOf([] { ValidErodeN(nullptr, 0, 0); }), 0);  // no round, no check
}

}  // namespace
