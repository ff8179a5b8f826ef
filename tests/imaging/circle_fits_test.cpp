#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "imaging/circle_fits.h"

namespace {

struct Circle {
  double cx;
  double cy;
  double r;
};

struct Profile {
  std::vector<double> x;
  std::vector<double> y;

  int Size() const { return static_cast<int>(x.size()); }
  void Add(double px, double py) {
    x.push_back(px);
    y.push_back(py);
  }
  // Moves point i along its ray from the centre by `offset`.
  void MoveRadially(int i, const Circle& c, double offset) {
    const double dx = x[i] - c.cx, dy = y[i] - c.cy;
    const double scale = (c.r + offset) / std::hypot(dx, dy);
    x[i] = c.cx + dx * scale;
    y[i] = c.cy + dy * scale;
  }
};

// count points evenly spaced from fromDegrees to toDegrees (counter-clockwise from +x).
Profile Arc(const Circle& c, double fromDegrees, double toDegrees, int count) {
  Profile profile;
  for (int i = 0; i < count; ++i) {
    const double degrees = fromDegrees + (toDegrees - fromDegrees) * i / (count - 1);
    const double angle = degrees * std::numbers::pi / 180;
    profile.Add(c.cx + c.r * std::cos(angle), c.cy + c.r * std::sin(angle));
  }
  return profile;
}

// The outputs of one fit, filled with markers first so that every output is seen set.
struct Fit {
  double r = 0;
  double cx = 99;
  double cy = 99;
  double meanDev = 99;
};

Fit Plain(const Profile& p, int n) {
  Fit fit;
  fit.r = ProfileCircleFit(p.x.data(), p.y.data(), n, &fit.cx, &fit.cy, &fit.meanDev);
  return fit;
}
Fit Plain(const Profile& p) { return Plain(p, p.Size()); }

Fit Valid(const Profile& p, const std::vector<char>& valid) {
  Fit fit;
  fit.r = ProfileCircleFitValid(p.x.data(), p.y.data(), valid.data(), p.Size(), &fit.cx, &fit.cy, &fit.meanDev);
  return fit;
}

Fit Robust(const Profile& p, const char* valid, double fraction, double low = 1.5, double high = 1.5) {
  Fit fit;
  fit.r = ProfileCircleFitRobust(p.x.data(), p.y.data(), valid, p.Size(), &fit.cx, &fit.cy, fraction, low, high);
  return fit;
}

void ExpectCircle(const Fit& fit, const Circle& c) {
  const double tolerance = 1e-9 * c.r;
  EXPECT_NEAR(fit.r, c.r, tolerance);
  EXPECT_NEAR(fit.cx, c.cx, tolerance);
  EXPECT_NEAR(fit.cy, c.cy, tolerance);
}

void ExpectFailed(const Fit& fit) {
  EXPECT_EQ(fit.r, 0);
  EXPECT_EQ(fit.cx, 0);
  EXPECT_EQ(fit.cy, 0);
}

// Same points, same sums in the same order: the same bits.
void ExpectSameFit(const Fit& a, const Fit& b) {
  EXPECT_EQ(a.r, b.r);
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
}

std::vector<char> AllValid(const Profile& p) { return std::vector<char>(p.x.size(), 1); }

struct ArcCase {
  const char* name;
  Circle circle;
  double fromDegrees;
  double toDegrees;
  int count;
};

// Arcs over the top of their circle, as an edge rounding lies. The fit works in the
// coordinates it is given, whose products grow with the distance from the origin, so
// the arcs lie within a few radii of it, as the rounding of a centred cut line does.
const ArcCase kArcs[] = {
    {"five points on the unit circle", {0, 0, 1}, 30, 150, 5},
    {"300 degrees", {3.5, -2.25, 7.2}, -60, 240, 31},
    {"quarter arc", {-40, 3, 12.5}, 45, 135, 25},
    {"short arc through the origin", {0, -0.02, 0.02}, 80, 100, 21},
    {"short arc beside the origin", {0.004, -0.05, 0.05}, 85, 95, 31},
};

TEST(CircleFitTest, PointsOnAnArcGiveBackTheirCircle) {
  for (const ArcCase& arc : kArcs) {
    SCOPED_TRACE(arc.name);
    const Profile p = Arc(arc.circle, arc.fromDegrees, arc.toDegrees, arc.count);
    const Fit plain = Plain(p);
    ExpectCircle(plain, arc.circle);
    EXPECT_GE(plain.meanDev, 0);
    EXPECT_LT(plain.meanDev, 1e-9 * arc.circle.r);
    const Fit valid = Valid(p, AllValid(p));
    ExpectSameFit(valid, plain);
    EXPECT_EQ(valid.meanDev, plain.meanDev);
    ExpectCircle(Robust(p, nullptr, 0.85), arc.circle);
  }
}

TEST(CircleFitTest, FewerThanThreePointsFail) {
  // Through the first two points the rounded normal equations still have an inverse,
  // which would give a made-up circle.
  const Profile p{{0.1, 0.3, 0.9, 1.4, 2.0}, {0.2, 0.7, 0.9, 0.6, 0.1}};
  for (int n : {-1, 0, 1, 2}) {
    SCOPED_TRACE(n);
    const Fit plain = Plain(p, n);
    ExpectFailed(plain);
    EXPECT_EQ(plain.meanDev, -1);
    Fit robust;
    robust.r = ProfileCircleFitRobust(p.x.data(), p.y.data(), nullptr, n, &robust.cx, &robust.cy, 0.5, 1.5, 1.5);
    ExpectFailed(robust);
  }
  const std::vector<char> twoValid = {1, 1, 0, 0, 0};
  const Fit valid = Valid(p, twoValid);
  ExpectFailed(valid);
  EXPECT_EQ(valid.meanDev, -1);
  ExpectFailed(Robust(p, twoValid.data(), 0.5));
  EXPECT_GT(Plain(p, 3).r, 0);
}

TEST(CircleFitTest, DegenerateOrOverflowingPointsFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Profile points;
  };
  const Case cases[] = {
      {"on the x axis", {{-2, -1, 0, 1, 2}, {0, 0, 0, 0, 0}}},
      {"on a slanted line", {{0, 1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11, 13}}},
      {"on a vertical line", {{2, 2, 2, 2}, {-0.5, 0.25, 1.5, 3.75}}},
      {"all in one place", {{3, 3, 3, 3, 3}, {4, 4, 4, 4, 4}}},
      {"products overflow", Arc({1e80, 1e80, 1e80}, 30, 150, 9)},
      {"a NaN coordinate", {{0, 1, nan, 3}, {0, 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fit plain = Plain(c.points);
    ExpectFailed(plain);
    EXPECT_EQ(plain.meanDev, -1);
    const Fit valid = Valid(c.points, AllValid(c.points));
    ExpectFailed(valid);
    EXPECT_EQ(valid.meanDev, -1);
    ExpectFailed(Robust(c.points, nullptr, 0.5));
  }
}

// Straight profiles at the scale of a cut line (a chamfer flank, a flat top): their
// matrix is singular in exact arithmetic but rounds to a small determinant, which
// must not pass for a circle.
TEST(CircleFitTest, StraightProfilesAtMillimetreScaleFail) {
  std::vector<Profile> lines;
  Profile flank;  // 41 points on y = -0.3 x, x = -0.02 ... 0.02
  for (int i = 0; i <= 40; ++i) {
    const double x = -0.02 + 0.001 * i;
    flank.Add(x, -0.3 * x);
  }
  lines.push_back(flank);
  std::mt19937 random(22);
  std::uniform_real_distribution<double> slope(-3, 3), offset(-0.05, 0.05), spacing(0.0002, 0.002);
  std::uniform_int_distribution<int> count(3, 200);
  for (int k = 0; k < 1000; ++k) {
    Profile line;
    const double a = slope(random), b = offset(random), dx = spacing(random), x0 = offset(random);
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      const double x = x0 + dx * i;
      if (k % 5 == 4) {
        line.Add(b, x);  // steep: x as a function of y
      } else {
        line.Add(x, a * x + b);
      }
    }
    lines.push_back(line);
  }
  int k = 0;
  for (const Profile& line : lines) {
    SCOPED_TRACE(::testing::Message() << "line " << k++ << " of " << line.Size() << " points");
    const Fit plain = Plain(line);
    ExpectFailed(plain);
    EXPECT_EQ(plain.meanDev, -1);
    const Fit valid = Valid(line, AllValid(line));
    ExpectFailed(valid);
    EXPECT_EQ(valid.meanDev, -1);
    ExpectFailed(Robust(line, nullptr, 0.5));
    if (HasFailure()) break;
  }
}

TEST(CircleFitValidTest, IgnoresInvalidPoints) {
  const Circle circle{-0.4, 0.9, 3.3};
  const Profile arc = Arc(circle, 30, 150, 12);
  // The arc's points interleaved with wild ones; any non-zero byte marks a valid point.
  Profile mixed;
  std::vector<char> valid;
  const char marks[] = {1, -1, 'v', 7};
  for (int i = 0; i < arc.Size(); ++i) {
    mixed.Add(arc.x[i], arc.y[i]);
    valid.push_back(marks[i % 4]);
    mixed.Add(50.0 * i, -30.0 + i);
    valid.push_back(0);
  }
  const Fit fit = Valid(mixed, valid);
  ExpectCircle(fit, circle);
  ExpectSameFit(fit, Plain(arc));
  EXPECT_EQ(fit.meanDev, Plain(arc).meanDev);

  Fit nullArrays;
  const double* none = nullptr;
  const double r0 = ProfileCircleFitValid(none, arc.y.data(), valid.data(), arc.Size(), &nullArrays.cx,
                                          &nullArrays.cy, &nullArrays.meanDev);
  EXPECT_EQ(r0, 0);
  const double r1 = ProfileCircleFitValid(arc.x.data(), arc.y.data(), nullptr, arc.Size(), &nullArrays.cx,
                                          &nullArrays.cy, &nullArrays.meanDev);
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(nullArrays.cx, 0);
  EXPECT_EQ(nullArrays.meanDev, -1);
}

TEST(CircleFitTest, MeanDeviationIsTheMeanRadialResidual) {
  // Points alternately 0.01 outside and inside a circle: the fitted circle stays put by
  // symmetry (equal offsets on a full circle), so the mean |residual| is 0.01.
  const Circle circle{2, -1, 4};
  Profile p = Arc(circle, 0, 350, 36);
  for (int i = 0; i < p.Size(); ++i) p.MoveRadially(i, circle, i % 2 == 0 ? 0.01 : -0.01);
  const Fit fit = Plain(p);
  EXPECT_NEAR(fit.r, 4, 1e-4);
  EXPECT_NEAR(fit.meanDev, 0.01, 1e-4);
}

TEST(CircleFitRobustTest, TrimsGrossOutliersAtTheEnds) {
  const Circle circle{0.5, -1, 2};
  Profile p = Arc(circle, 40, 140, 21);
  p.MoveRadially(0, circle, 0.8);
  p.MoveRadially(20, circle, -0.6);
  EXPECT_GT(std::fabs(Plain(p).r - circle.r), 1e-3);  // the outliers do pull a plain fit
  ExpectCircle(Robust(p, nullptr, 0.85), circle);
}

TEST(CircleFitRobustTest, NeverTrimsBelowTheKeptShare) {
  // Two outliers at each end of 20 points: removing them leaves 16.
  const Circle circle{0, 0, 1};
  Profile p = Arc(circle, 30, 150, 20);
  for (int i : {0, 1}) p.MoveRadially(i, circle, 0.5);
  for (int i : {18, 19}) p.MoveRadially(i, circle, 0.5);
  const Fit plain = Plain(p);
  // At least 17 points must stay: the trimming stops with the first fit, over all 20.
  ExpectSameFit(Robust(p, nullptr, 0.85), plain);
  // At least 3: the outliers go.
  ExpectCircle(Robust(p, nullptr, 0.1), circle);
  // A share above 1 counts as 1, a NaN share as none.
  ExpectSameFit(Robust(p, nullptr, 2), plain);
  ExpectCircle(Robust(p, nullptr, std::numeric_limits<double>::quiet_NaN()), circle);
}

TEST(CircleFitRobustTest, RemovesInnerOutliersOnlyWhileMorePointsThanTheMinimumAreKept) {
  const Circle circle{-1, 2, 5};
  Profile p = Arc(circle, 45, 135, 21);
  p.MoveRadially(10, circle, 1);
  const Fit plain = Plain(p);
  EXPECT_GT(std::fabs(plain.r - circle.r), 1e-3);
  // The ends fit, so the inner outlier leaves while more than the minimum are kept.
  ExpectCircle(Robust(p, nullptr, 20.5 / 21), circle);
  // With every point to keep it stays.
  ExpectSameFit(Robust(p, nullptr, 1), plain);
}

TEST(CircleFitRobustTest, EachEndStopsAtItsFirstFittingPoint) {
  const Circle circle{-1, 2, 5};
  Profile p = Arc(circle, 45, 135, 21);
  p.MoveRadially(0, circle, 1);
  p.MoveRadially(10, circle, 1);
  // The first point leaves and the trimming from the front stops at the second, so
  // the inner outlier stays; with 20 of 21 points to keep, no further round may drop
  // it, and the result is the fit over points 1 to 20.
  std::vector<char> withoutFirst = AllValid(p);
  withoutFirst[0] = 0;
  const Fit expected = Valid(p, withoutFirst);
  EXPECT_GT(std::fabs(expected.r - circle.r), 1e-3);
  ExpectSameFit(Robust(p, nullptr, 20.5 / 21), expected);
}

TEST(CircleFitRobustTest, FitsOnlyValidPoints) {
  const Circle circle{0.2, 0.1, 0.8};
  Profile p = Arc(circle, 30, 150, 15);
  std::vector<char> valid = AllValid(p);
  for (int i : {0, 7, 14}) {
    p.MoveRadially(i, circle, 0.3);
    valid[i] = 0;
  }
  // With every used point to keep, the result is the first fit: over the valid points.
  const Fit robust = Robust(p, valid.data(), 1);
  ExpectCircle(robust, circle);
  ExpectSameFit(robust, Valid(p, valid));
}

TEST(CircleFitRobustTest, UnknownFactorsMarkNoOutlier) {
  const Circle circle{0.5, -1, 2};
  Profile p = Arc(circle, 40, 140, 21);
  p.MoveRadially(0, circle, 0.8);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectSameFit(Robust(p, nullptr, 0.5, nan, nan), Plain(p));
}

TEST(CircleFitRobustTest, FailsWhenTheCenterLiesAboveThePoints) {
  const Circle circle{1, 4, 3};
  const Profile concave = Arc(circle, 225, 315, 15);
  ExpectCircle(Plain(concave), circle);
  ExpectFailed(Robust(concave, nullptr, 0.85));
}

// The packed sums against the plain ones, bit for bit: every length up to a few
// hundred points, with and without a use mask, at millimetre and at large scale.
TEST(CircleSumsTest, PackedEqualPlainBitForBit) {
  std::mt19937 random(1227);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int n = 0; n < 300; n += 1 + n / 16) {
    for (const double scale : {1e-3, 1.0, 1e6}) {
      std::vector<double> x(n), y(n);
      std::vector<char> use(n);
      for (int i = 0; i < n; ++i) {
        x[i] = scale * unit(random);
        y[i] = scale * unit(random);
        use[i] = unit(random) < 0.6 ? 1 : 0;
      }
      for (const char* mask : {static_cast<const char*>(nullptr), static_cast<const char*>(use.data())}) {
        const TCircleSums packed = SumCirclePoints(x.data(), y.data(), mask, n);
        const TCircleSums plain = SumCirclePointsPlain(x.data(), y.data(), mask, n);
        const double TCircleSums::*fields[] = {&TCircleSums::Sxx,  &TCircleSums::Sxy,  &TCircleSums::Sx,
                                               &TCircleSums::Syy,  &TCircleSums::Sy,   &TCircleSums::Count,
                                               &TCircleSums::SxRR, &TCircleSums::SyRR, &TCircleSums::SRR};
        for (const auto field : fields) {
          ASSERT_EQ(std::bit_cast<uint64_t>(packed.*field), std::bit_cast<uint64_t>(plain.*field))
              << "n " << n << ", scale " << scale << ", mask " << (mask != nullptr);
        }
      }
    }
  }
}

// The robust fit against its plain form, bit for bit, on edge-like profiles: a
// rounding between flanks with roughness, spikes, gaps of invalid points and
// heights far from zero, under fractions and factors that end the rounds in every
// way (nothing trimmed, the kept share reached, inner outliers removed).
TEST(CircleFitRobustTest, EqualsItsPlainFormBitForBit) {
  std::mt19937 random(271227);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int fitted = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 3 + static_cast<int>(unit(random) * (trial % 3 == 0 ? 20 : 600));
    const double radius = 0.05 + unit(random);
    const double step = 4 * radius / n;
    const double offset = trial % 2 == 0 ? 0 : 30;
    std::vector<double> x(n), y(n);
    std::vector<char> valid(n, 1);
    for (int i = 0; i < n; ++i) {
      x[i] = (i - n / 2) * step;
      const double a = std::fabs(x[i]);
      y[i] = offset + (a < radius * 0.7 ? std::sqrt(radius * radius - a * a) : radius * 0.7 + 0.7 * radius - a);
      y[i] += 0.002 * radius * (unit(random) - 0.5);
      if (unit(random) < 0.03) y[i] += radius * (unit(random) - 0.5);
      if (unit(random) < 0.05) valid[i] = 0;
    }
    const double fraction = unit(random) * 1.2;
    const double low = 0.4 + 3 * unit(random), high = 0.4 + 3 * unit(random);
    const char* use = trial % 4 == 0 ? nullptr : valid.data();
    double cx = 0, cy = 0, plainCx = 0, plainCy = 0;
    const double r = ProfileCircleFitRobust(x.data(), y.data(), use, n, &cx, &cy, fraction, low, high);
    const double plain = ProfileCircleFitRobustPlain(x.data(), y.data(), use, n, &plainCx, &plainCy, fraction, low,
                                                     high);
    ASSERT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(plain)) << "trial " << trial;
    if (r > 0) ++fitted;
    ASSERT_EQ(std::bit_cast<uint64_t>(cx), std::bit_cast<uint64_t>(plainCx)) << "trial " << trial;
    ASSERT_EQ(std::bit_cast<uint64_t>(cy), std::bit_cast<uint64_t>(plainCy)) << "trial " << trial;
  }
  EXPECT_GT(fitted, 250);  // the profiles give circles, not only failures
}

}  // namespace
