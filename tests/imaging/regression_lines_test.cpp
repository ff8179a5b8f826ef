// The least-squares constructors of TdLine2D and the point-slope one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/plane_geometry.h"
#include "base/profile_line.h"
#include "image_fixtures.h"

namespace {

void ExpectSegment(const TdLine2D& line, TdPoint2D start, TdPoint2D end) {
  EXPECT_TRUE(line.Valid);
  EXPECT_EQ(line.GetStartPoint(), start);
  EXPECT_EQ(line.GetEndPoint(), end);
}

// Where the means are not exact binary fractions.
void ExpectSegmentNear(const TdLine2D& line, TdPoint2D start, TdPoint2D end) {
  // EXPECT_DOUBLE_EQ tolerates four units in the last place, enough for the rounding of the sums.
  EXPECT_TRUE(line.Valid);
  EXPECT_DOUBLE_EQ(line.GetStartPoint().x, start.x);
  EXPECT_DOUBLE_EQ(line.GetStartPoint().y, start.y);
  EXPECT_DOUBLE_EQ(line.GetEndPoint().x, end.x);
  EXPECT_DOUBLE_EQ(line.GetEndPoint().y, end.y);
}

// A fit without a usable slope is reported through Valid, not by an error, and the line still
// carries a unit direction along X.
void ExpectDefaultLine(const TdLine2D& line) {
  EXPECT_FALSE(line.Valid);
  EXPECT_EQ(line.GetStartPoint(), TdPoint2D(0, 0));
  EXPECT_EQ(line.Len, 0);
  EXPECT_EQ(line.DirX, 1);
  EXPECT_EQ(line.DirY, 0);
}

// A profile of samples at x = offsetX + i * scaleX; valid bytes when given.
void MakeProfile(TdLBuffer& line, const std::vector<double>& samples, double offsetX = 0, double scaleX = 1,
                 const std::vector<uint8_t>& valid = {}) {
  line.SetSize(static_cast<int>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i) line.Set(static_cast<int>(i), samples[i]);
  line.SetOffsetX(offsetX);
  line.SetScaleX(scaleX);
  // Without validity bytes CreateValid is not called, so such profiles test the path where every
  // sample counts.
  if (valid.empty()) return;
  line.CreateValid(1);
  for (size_t i = 0; i < valid.size(); ++i) line.Valid[i] = valid[i];
}

TEST(RegressionLineTest, PointAndSlope) {
  const TdLine2D line(1, 2, 0.5);
  EXPECT_TRUE(line.Valid);
  EXPECT_EQ(line.GetStartPoint(), TdPoint2D(1, 2));
  // One unit in x raises y by 0.5, so the segment is sqrt(1 + 0.25) long.
  EXPECT_EQ(line.Len, std::sqrt(1.25));
  EXPECT_DOUBLE_EQ(line.DirX, 1 / std::sqrt(1.25));
  EXPECT_DOUBLE_EQ(line.DirY, 0.5 / std::sqrt(1.25));
}

TEST(RegressionLineTest, PointsOnALineGiveThatLine) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 5};  // y = 2x + 1
  ExpectSegment(TdLine2D(x, y, 3, false), {0, 1}, {2, 5});
  // The last flag swaps the ends: the same fit now runs from the largest x to the smallest.
  ExpectSegment(TdLine2D(x, y, 3, true), {2, 5}, {0, 1});

  // The segment spans the smallest to the largest x, whatever their order.
  const double shuffledX[] = {2, 0, 1}, shuffledY[] = {5, 1, 3};
  ExpectSegment(TdLine2D(shuffledX, shuffledY, 3, false), {0, 1}, {2, 5});

  TdLBuffer profile;
  MakeProfile(profile, {21, 22, 23, 24, 25}, 10, 0.5);  // x = 10 ... 12 on y = 2x + 1
  // A start and count of -1 take the whole profile: the fifth sample lies at 10 + 4 * 0.5 = 12.
  ExpectSegment(TdLine2D(&profile, -1, -1), {10, 21}, {12, 25});
  // Start 1 and count 2 take samples 1 and 2, at x = 10.5 and 11; two samples are enough here.
  ExpectSegment(TdLine2D(&profile, 1, 2), {10.5, 22}, {11, 23});
}

TEST(RegressionLineTest, LeastSquaresThroughScatter) {
  // Residuals +1, -2, +1 about y = x: the fit is y = x.
  const double x[] = {0, 1, 2}, y[] = {1, -1, 3};
  // Both means are 1; the products of the deviations sum to 2 and so do the squares in x, hence
  // slope 1 through the origin.
  ExpectSegmentNear(TdLine2D(x, y, 3, false), {0, 0}, {2, 2});
  // y = 3 - x with residuals -1, +1, +1, -1.
  const double x4[] = {0, 1, 2, 3}, y4[] = {2, 3, 2, -1};
  ExpectSegmentNear(TdLine2D(x4, y4, 4, false), {0, 3}, {3, 0});
}

TEST(RegressionLineTest, InvalidPointsAndSamplesDoNotCount) {
  const double x[] = {0, 1, 2, 3}, y[] = {1, 100, 5, 7};
  const char valid[] = {1, 0, 1, 1};
  // The three points left lie on y = 2x + 1; counting the 100 would pull the line off it.
  ExpectSegmentNear(TdLine2D(x, y, valid, 4), {0, 1}, {3, 7});

  TdLBuffer profile;
  MakeProfile(profile, {1, 100, 5, 7, -50}, 0, 1, {1, 0, 1, 1, 0});
  // The invalid last sample must not stretch the segment either, so it ends at x = 3 and not at 4.
  ExpectSegmentNear(TdLine2D(&profile, -1, -1), {0, 1}, {3, 7});
}

TEST(RegressionLineTest, DegeneratePointSetsGiveTheDefaultLine) {
  const double vertical[] = {1, 1, 1}, y[] = {0, 1, 2};
  // Equal x values have no spread, so no slope can be formed.
  ExpectDefaultLine(TdLine2D(vertical, y, 3, false));
  const char all[] = {1, 1, 1}, one[] = {0, 1, 0};
  ExpectDefaultLine(TdLine2D(vertical, y, all, 3));
  const double x[] = {0, 1, 2};
  ExpectDefaultLine(TdLine2D(x, y, one, 3));  // fewer than 2 valid points
  // Nearly vertical: no point of the fitted line at a given x.
  const double steep[] = {0, 1e-15, 2e-15};
  // The squared deviations in x sum to about 2e-30, which is not zero, so a comparison with
  // exactly zero would not catch this case.
  ExpectDefaultLine(TdLine2D(steep, y, 3, false));
}

TEST(RegressionLineTest, PointArrayFailuresKeepModule0) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
  const char valid[] = {1, 1, 1};
  struct Case {
    const double* x;
    const double* y;
    const char* valid;
    int n;
    int32_t code;
  };
  // Two points are refused with -104 whatever their validity, while three points with one valid
  // give the default line without an error.
  const Case cases[] = {
      {nullptr, y, valid, 3, -103}, {x, nullptr, valid, 3, -103}, {x, y, nullptr, 3, -103}, {x, y, valid, 2, -104},
  };
  for (const Case& c : cases) {
    const TErr withValid = ErrorOf([&] { TdLine2D(c.x, c.y, c.valid, c.n); });
    EXPECT_EQ(withValid.Code, c.code);
    EXPECT_EQ(withValid.Module, 0);
    // The constructor without validity bytes has no such pointer to refuse, and the row's other
    // arguments are good.
    if (c.valid == nullptr) continue;
    const TErr plain = ErrorOf([&] { TdLine2D(c.x, c.y, c.n, false); });
    EXPECT_EQ(plain.Code, c.code);
    EXPECT_EQ(plain.Module, 0);
  }
}

TEST(RegressionLineTest, ProfileFailuresCarryModule20) {
  TdLBuffer one, oneValid, five, flat;
  MakeProfile(one, {4});
  // One valid sample of three fails with -27 here, whereas the array constructor returns the
  // default line for the same situation.
  MakeProfile(oneValid, {1, 2, 3}, 0, 1, {0, 1, 0});
  MakeProfile(five, {1, 2, 3, 4, 5});
  MakeProfile(flat, {1, 2, 3});
  flat.ScaleX = 0;  // written directly: every sample at x = 0
  struct Case {
    TdLBuffer* line;
    int start, count;
    int32_t code;
  };
  // For the five samples, start 4 leaves one sample (-27), starts 5 and -2 lie outside (-123), and
  // start 3 with count 3 runs past the end (-104), as does not shorten to the two samples left. A
  // count of 0 also gives -104; only -1 asks for the rest.
  const Case cases[] = {
      {nullptr, -1, -1, -100}, {&one, -1, -1, -27},  {&oneValid, -1, -1, -27}, {&five, 4, 1, -27},
      {&five, 5, -1, -123},    {&five, -2, 2, -123}, {&five, 3, 3, -104},      {&five, 0, 0, -104},
      {&flat, -1, -1, -104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << " count " << c.count);
    const TErr err = ErrorOf([&] { TdLine2D(c.line, c.start, c.count); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, 20);
  }
}

}  // namespace
