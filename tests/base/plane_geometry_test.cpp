/*
 * Checks the plane vectors, lines and rectangles and the rounding of points, with figures that can
 * be worked out by hand. Two constant lines serve several tests; a test that changes a line works
 * on its own copy. Cases without a geometric answer, such as a zero direction or parallel lines,
 * must throw, and CodeOf turns the exception into its code, -104.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/error.h"
#include "base/plane_geometry.h"
#include "code_of.h"

namespace {

const TdLine2D kXAxis(TdPoint2D(0, 0), TdPoint2D(1, 0));
// From (1, 1) it goes 3 across and 4 up, so its length is 5 and its direction (0.6, 0.8).
const TdLine2D kLine345(TdPoint2D(1, 1), TdPoint2D(4, 5));

TEST(TdVect2DTest, SetReturnsLengthAndLeavesLen) {
  TdVect2D v;
  // Set returns the length 5 but does not store it; the 7 has to be there afterwards.
  v.Len = 7;
  EXPECT_DOUBLE_EQ(v.Set(3, -4), 5);
  EXPECT_DOUBLE_EQ(v.DirX, 0.6);
  EXPECT_DOUBLE_EQ(v.DirY, -0.8);
  EXPECT_EQ(v.Len, 7);
  EXPECT_EQ(CodeOf([] { TdVect2D().Set(0, 0); }), -104);
}

TEST(TdVect2DTest, NormalTurnsClockwise) {
  TdVect2D v;
  // The direction (x, y) turns into (y, -x), so (1, 0) becomes (0, -1).
  const TdVect2D n = v.Normal();  // default direction (1, 0)
  EXPECT_EQ(n.DirX, 0);
  EXPECT_EQ(n.DirY, -1);
  EXPECT_EQ(n.Len, 1);
  EXPECT_DOUBLE_EQ(kLine345.Angle(), std::atan2(0.8, 0.6));
}

TEST(TdLine2DTest, DefaultLine) {
  const TdLine2D line;
  EXPECT_EQ(line.GetStartPoint(), TdPoint2D(0, 0));
  EXPECT_EQ(line.DirX, 1);
  EXPECT_EQ(line.DirY, 0);
  EXPECT_EQ(line.Len, 0);
  EXPECT_FALSE(line.Valid);
}

TEST(TdLine2DTest, TwoPointLine345) {
  EXPECT_DOUBLE_EQ(kLine345.Len, 5);
  EXPECT_DOUBLE_EQ(kLine345.DirX, 0.6);
  EXPECT_DOUBLE_EQ(kLine345.DirY, 0.8);
  EXPECT_TRUE(kLine345.Valid);
  EXPECT_DOUBLE_EQ(kLine345.GetEndPoint().x, 4);
  EXPECT_DOUBLE_EQ(kLine345.GetEndPoint().y, 5);
  EXPECT_EQ(CodeOf([] { TdLine2D(TdPoint2D(2, 3), TdPoint2D(2, 3)); }), -104);
}

TEST(TdLine2DTest, PointAtX) {
  // 7 lies 6 to the right of the start, and 6 times the slope 4/3 raises y by 8, from 1 to 9. The
  // point is past the end at x = 4, so the line is taken as endless.
  const TdPoint2D p = kLine345.PointAtX(7);
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_DOUBLE_EQ(p.y, 9);
  EXPECT_EQ(CodeOf([] { TdLine2D(TdPoint2D(0, 0), TdPoint2D(0, 1)).PointAtX(1); }), -104);
}

TEST(TdLine2DTest, SetEndXReversesBehindTheStart) {
  TdLine2D line = kLine345;
  // -2 lies 3 to the left of the start. The length stays positive at 5 and the direction turns
  // round, which puts the end at (1 - 3, 1 - 4).
  line.SetEndX(-2);
  EXPECT_DOUBLE_EQ(line.DirX, -0.6);
  EXPECT_DOUBLE_EQ(line.DirY, -0.8);
  EXPECT_DOUBLE_EQ(line.Len, 5);
  EXPECT_DOUBLE_EQ(line.GetEndPoint().x, -2);
  EXPECT_DOUBLE_EQ(line.GetEndPoint().y, -3);

  line = kLine345;
  line.SetEndX(7);
  EXPECT_DOUBLE_EQ(line.DirX, 0.6);
  EXPECT_DOUBLE_EQ(line.Len, 10);
}

TEST(TdLine2DTest, VerticalLineLeftUnchangedOnFailure) {
  TdLine2D vertical(TdPoint2D(0, 0), TdPoint2D(0, 2));
  EXPECT_EQ(CodeOf([] {
              TdLine2D v(TdPoint2D(0, 0), TdPoint2D(0, 2));
              v.SetEndX(3);
            }),
            -104);
  // The failure must come before any field is changed, so the length and direction read below are
  // still those of the constructor.
  EXPECT_THROW(vertical.SetEndX(3), TErr);
  EXPECT_DOUBLE_EQ(vertical.Len, 2);
  EXPECT_DOUBLE_EQ(vertical.DirY, 1);
}

TEST(TdLine2DTest, Intersect) {
  const TdPoint2D p = kXAxis.Intersect(TdLine2D(TdPoint2D(2, -1), TdPoint2D(2, 1)));
  EXPECT_DOUBLE_EQ(p.x, 2);
  EXPECT_DOUBLE_EQ(p.y, 0);
  // Two lines of slope 4/3 meet where y = 4/3 (x - 1) + 1 crosses y = -x + 8.
  const TdPoint2D q = kLine345.Intersect(TdLine2D(TdPoint2D(0, 8), TdPoint2D(8, 0)));
  // Setting 4/3 (x - 1) + 1 equal to 8 - x gives 7x = 25, so x is 25/7 and y is 8 - 25/7 = 31/7.
  EXPECT_NEAR(q.x, 25.0 / 7, 1e-12);
  EXPECT_NEAR(q.y, 31.0 / 7, 1e-12);
  // The second line runs the opposite way, so lines count as parallel whatever their sense.
  EXPECT_EQ(CodeOf([] { kXAxis.Intersect(TdLine2D(TdPoint2D(0, 1), TdPoint2D(-3, 1))); }), -104);
}

TEST(TdLine2DTest, PerpendicularAndDistance) {
  // The result starts at the foot on the line and ends at the given point, so its length is the
  // distance.
  const TdLine2D perp = kXAxis.Perpendicular(TdPoint2D(3, 4));
  EXPECT_DOUBLE_EQ(perp.x, 3);
  EXPECT_DOUBLE_EQ(perp.y, 0);
  EXPECT_DOUBLE_EQ(perp.DirX, 0);
  EXPECT_DOUBLE_EQ(perp.DirY, 1);
  EXPECT_DOUBLE_EQ(perp.Len, 4);
  EXPECT_TRUE(perp.Valid);
  EXPECT_DOUBLE_EQ(kXAxis.Distance(TdPoint2D(3, 4)), 4);
  EXPECT_DOUBLE_EQ(kXAxis.Distance(TdPoint2D(-5, 0)), 0);
  // (5, 1) is 4 to the right of (1, 1): its distance is 4 x 0.8 from the 3-4-5 line.
  EXPECT_NEAR(kLine345.Distance(TdPoint2D(5, 1)), 3.2, 1e-12);
  // A point on the line leaves no direction for a perpendicular and fails, while Distance answers
  // 0 for such a point.
  EXPECT_EQ(CodeOf([] { kXAxis.Perpendicular(TdPoint2D(2, 0)); }), -104);
}

TEST(TdRect2DTest, KeepsMinBeforeMax) {
  // Each axis is sorted on its own: x is swapped from 5, 2 to 2, 5, while y is already in order.
  const TdRect2D r(5, 1, 2, 7);
  EXPECT_EQ(r.Min, TdPoint2D(2, 1));
  EXPECT_EQ(r.Max, TdPoint2D(5, 7));
  TdRect2D s;
  s.Min = TdPoint2D(3, 9);
  s.Max = TdPoint2D(1, -1);
  // Writing the corners directly skips the sorting of the constructor, so Normalize has to restore
  // the order.
  s.Normalize();
  EXPECT_EQ(s.Min, TdPoint2D(1, -1));
  EXPECT_EQ(s.Max, TdPoint2D(3, 9));
}

TEST(RoundPointTest, HalvesAwayFromZeroAndSaturation) {
  struct Case {
    TdPoint2D in;
    TiPoint2D out;
  };
  // Values outside the int32 range go to the nearest limit, since a plain conversion of them is
  // undefined in C++. 2147483646.5 rounds up to exactly the maximum, and NaN gives the minimum.
  const Case cases[] = {
      {{2.5, -2.5}, {3, -3}},
      {{1e10, -1e10}, {2147483647, -2147483647 - 1}},
      {{-0.5, 2147483646.5}, {-1, 2147483647}},
      {{NAN, INFINITY}, {-2147483647 - 1, 2147483647}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundPoint(c.in), c.out) << c.in.x << ", " << c.in.y;
  }
}

}  // namespace
