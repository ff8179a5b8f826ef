#pragma once
// Value records of 2-D geometry in the profile plane and the image plane. Each
// carries a virtual destructor as its only virtual operation: they cross the vrk_
// interface inside parameters and lines, so their layout is pinned below.

#include <cstddef>
#include <cstdint>

#include "base/layout_pins.h"

class TdLBuffer;

class TdPoint2D {
 public:
  TdPoint2D() = default;
  TdPoint2D(double px, double py) : x(px), y(py) {}
  TdPoint2D(const TdPoint2D&) = default;
  TdPoint2D& operator=(const TdPoint2D&) = default;
  virtual ~TdPoint2D() = default;

  double GetX() const { return x; }
  double GetY() const { return y; }

  bool operator==(const TdPoint2D& other) const { return x == other.x && y == other.y; }

  double x = 0;
  double y = 0;
};

class TiPoint2D {
 public:
  TiPoint2D() = default;
  TiPoint2D(int32_t px, int32_t py) : x(px), y(py) {}
  TiPoint2D(const TiPoint2D&) = default;
  TiPoint2D& operator=(const TiPoint2D&) = default;
  virtual ~TiPoint2D() = default;

  bool operator==(const TiPoint2D& other) const { return x == other.x && y == other.y; }

  int32_t x = 0;
  int32_t y = 0;
};

// A direction as a unit vector together with a length.
class TdVect2D {
 public:
  TdVect2D() = default;
  TdVect2D(const TdVect2D&) = default;
  TdVect2D& operator=(const TdVect2D&) = default;
  virtual ~TdVect2D() = default;

  // Makes (dx, dy) the unit direction and returns its length; Len is left to the
  // caller. A zero vector fails with -104.
  double Set(double dx, double dy);
  // The direction turned by -90 degrees, with Len set to its length.
  TdVect2D Normal() const;
  // Angle of the direction in radians.
  double Angle() const;

  double Len = 0;
  double DirX = 1;
  double DirY = 0;
};

// A line segment from its start point along its direction for Len; operations that
// take an x or another line treat it as the infinite line through the start.
class TdLine2D : public TdPoint2D, public TdVect2D {
 public:
  TdLine2D() = default;
  TdLine2D(const TdPoint2D& p1, const TdPoint2D& p2);
  // From (x, y) along (1, slope): the segment to (x + 1, y + slope).
  TdLine2D(double px, double py, double slope);

  // Least-squares lines (regression_lines.cpp), returned as the segment between the
  // fitted line's points at the smallest and the largest x used.
  //
  // Over the samples start ... start + count - 1 of a profile line (start -1: 0,
  // count -1: to the end), at x = OffsetX + i * ScaleX with the raw sample values;
  // a sample counts unless its validity byte is 0. Null line -100; a line of fewer
  // than 2 samples or fewer than 2 that count -27; a range outside the line -123 or
  // -104; abscissae that give no line (a zero ScaleX) -104. Failure frame module 20.
  TdLine2D(TdLBuffer* line, int start, int count);
  // Over n points, from the first x to the last or, with reverse, the other way.
  // Null arrays -103, n < 3 -104; points that give no line (all x equal) leave the
  // default line.
  TdLine2D(const double* px, const double* py, int n, bool reverse);
  // Over the points whose valid byte is not 0. Null arrays -103, n < 3 -104; fewer
  // than 2 such points, or points that give no line, leave the default line.
  TdLine2D(const double* px, const double* py, const char* valid, int n);

  TdLine2D(const TdLine2D&) = default;
  TdLine2D& operator=(const TdLine2D&) = default;
  ~TdLine2D() override = default;

  TdPoint2D GetStartPoint() const { return TdPoint2D(x, y); }
  TdPoint2D GetEndPoint() const { return TdPoint2D(x + DirX * Len, y + DirY * Len); }

  // True when the direction is too steep for PointAtX and SetEndX (they fail -104).
  bool IsVertical() const;
  TdPoint2D PointAtX(double px) const;
  void SetEndX(double px);
  TdPoint2D Intersect(const TdLine2D& other) const;
  TdLine2D Perpendicular(const TdPoint2D& p) const;
  double Distance(const TdPoint2D& p) const;

  bool Valid = false;

 private:
  TdPoint2D FootPoint(const TdPoint2D& p) const;
};

// An axis-parallel rectangle kept with Min <= Max on each axis.
class TdRect2D {
 public:
  TdRect2D() = default;
  TdRect2D(double x1, double y1, double x2, double y2);
  TdRect2D(const TdRect2D&) = default;
  TdRect2D& operator=(const TdRect2D&) = default;
  virtual ~TdRect2D() = default;

  void Normalize();

  bool operator==(const TdRect2D& other) const { return Min == other.Min && Max == other.Max; }

  TdPoint2D Min;
  TdPoint2D Max;
};

// Rounds each coordinate half away from zero, saturating at the int32 range.
TiPoint2D RoundPoint(const TdPoint2D& p);

// Field offsets are interface; these hold for the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(sizeof(TdPoint2D) == 24 && offsetof(TdPoint2D, x) == 8 && offsetof(TdPoint2D, y) == 16);
static_assert(sizeof(TiPoint2D) == 16 && offsetof(TiPoint2D, x) == 8 && offsetof(TiPoint2D, y) == 12);
static_assert(sizeof(TdVect2D) == 32 && offsetof(TdVect2D, Len) == 8 && offsetof(TdVect2D, DirX) == 16 &&
              offsetof(TdVect2D, DirY) == 24);
static_assert(sizeof(TdRect2D) == 56 && offsetof(TdRect2D, Min) == 8 && offsetof(TdRect2D, Max) == 32);
static_assert(sizeof(TdLine2D) == 64 && offsetof(TdLine2D, x) == 8 && offsetof(TdLine2D, Len) == 32 &&
              offsetof(TdLine2D, DirX) == 40 && offsetof(TdLine2D, Valid) == 56);
SARVELS_LAYOUT_PINS_END
