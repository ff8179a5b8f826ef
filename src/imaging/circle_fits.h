#pragma once
// Least-squares circles through the points (x[i], y[i]) of a profile, used to fit the
// rounding of an edge. All fits solve the algebraic circle x^2 + y^2 + D x + E y + F = 0
// that minimises the sum of the squared left-hand sides over the points they use:
// centre (-D / 2, -E / 2), radius^2 = D^2 / 4 + E^2 / 4 - F.
//
// None of them throws. A failed fit returns radius 0 with the centre (0, 0), and the
// mean deviation, where there is one, is -1. The mean deviation is the mean of
// |distance from the centre - radius| over the points of the fit.
//
// Every fit needs at least three points: with fewer, the normal equations have no
// single solution, however their rounding turns out. A fit whose matrix cannot be
// inverted (collinear points, coordinates whose products overflow), or whose radius
// comes out 0 or not finite, fails as well.

// Fits all n points. x and y must hold n values each; cx, cy and meanDev must not be
// null. The radius is sqrt(|radius^2|).
double ProfileCircleFit(const double* x, const double* y, int n, double* cx, double* cy,
                        double* meanDev) noexcept;

// Fits the points i whose valid[i] is non-zero; fails for null x, y or valid, or when
// fewer than three points are valid. cx, cy and meanDev must not be null.
double ProfileCircleFitValid(const double* x, const double* y, const char* valid, int n, double* cx, double* cy,
                             double* meanDev) noexcept;

// The sums of the normal equations of the algebraic fit over a set of points, each
// summed in point order: x^2, x y, x, y^2, y, the number of points, and x, y and 1
// times x^2 + y^2.
struct TCircleSums {
  double Sxx = 0;
  double Sxy = 0;
  double Sx = 0;
  double Syy = 0;
  double Sy = 0;
  double Count = 0;
  double SxRR = 0;
  double SyRR = 0;
  double SRR = 0;
};

// The sums over the points i < n whose use[i] is non-zero (all when use is null), as
// every fit here builds them. SumCirclePointsPlain is the reference form of the tests;
// both give the same bits.
TCircleSums SumCirclePoints(const double* x, const double* y, const char* use, int n) noexcept;
TCircleSums SumCirclePointsPlain(const double* x, const double* y, const char* use, int n) noexcept;

// The circle of the plain fit from the sums of its points (at least three), for
// callers that build the sums faster themselves: the radius and centre that
// ProfileCircleFit gives for the same sums, without the mean deviation. cx and cy must
// not be null.
double CircleFromSums(const TCircleSums& sums, double* cx, double* cy) noexcept;

// A fit that trims outlying points from the ends of the sequence until it is stable.
// valid may be null (every point is used); cx and cy must not be null. fraction is
// limited to 0 .. 1, the factors to 0.5 .. 10.
//
// Each round fits the points still kept and takes their mean deviation L; a point is
// an outlier when its signed residual (distance - radius) is above L x highFactor or
// below -L x lowFactor. Outliers leave from the first point forward and from the last
// point backward, each side stopping at its first point that fits. When neither end
// lost a point and more than the minimum number are kept, every outlier leaves. The
// rounds end when a round removes nothing or leaves fewer than the minimum:
// max(3, trunc(fraction x used points)); the radius of the last fit is returned.
// Every fit thus spans at least that minimum.
//
// The fit fails for null x or y, n < 3, fewer than three used points, a failed or
// imaginary fit in any round, and when the centre lies above the mean height of the
// points kept at the end (the circle does not describe a rounding that is convex
// upward; when no point is left, the last fit stands). A NaN fraction keeps at least
// three points; NaN factors mark no outlier.
double ProfileCircleFitRobust(const double* x, const double* y, const char* valid, int n, double* cx, double* cy,
                              double fraction, double lowFactor, double highFactor) noexcept;
// The same fit computed one point at a time over all points, the reference of the
// tests. ProfileCircleFitRobust gives the same bits faster: it builds each round's
// sums with SumCirclePoints and its residuals two at a time, once per round, over the
// span of the points still kept, and counts the points it removes.
double ProfileCircleFitRobustPlain(const double* x, const double* y, const char* valid, int n, double* cx,
                                   double* cy, double fraction, double lowFactor, double highFactor) noexcept;
