#include "steps/geometry/cut_lines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "base/arrays.h"
#include "base/portable_math.h"
#include "base/profile_line.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/work_images.h"
#include "steps/geometry/cut_line_filters.h"
#include "steps/geometry/cut_line_grid.h"
#include "steps/geometry/cut_line_model.h"
#include "steps/geometry/cut_line_sampling.h"
#include "support/engine_state.h"

namespace {

constexpr double kScale = 0.002;
constexpr double kScaleZ = 0.0001;

// Digits 3 x column + 2 x row (times kDigitScale): a plane in pixel coordinates,
// which bilinear interpolation reproduces exactly.
constexpr int32_t kDigitScale = 1;
double PlaneDigit(double column, double row) { return kDigitScale * (3 * column + 2 * row); }

// A leveled image of the plane, sizeX x sizeY pixels of kScale with every pixel
// valid, a class image of one class value, the borders at its first and last column
// and n cut positions.
struct TPlaneScene {
  int32_t SizeX = 200, SizeY = 101;
  int16_t ClassDigit = 1000;  // class 1: inner flank 0, mask code 2
  int16_t Ripple = 0;         // digits added to every even row

  void Load() const {
    TImBufValid& heights = GetImageBuffer(WorkImage::LeveledHeight);
    TImBufValid& classes = GetImageBuffer(WorkImage::ClassImage);
    std::vector<int16_t> digits(static_cast<size_t>(SizeX) * SizeY);
    for (int32_t y = 0; y < SizeY; ++y) {
      for (int32_t x = 0; x < SizeX; ++x) {
        digits[static_cast<size_t>(y) * SizeX + x] = static_cast<int16_t>(PlaneDigit(x, y) + (y % 2 == 0 ? Ripple : 0));
      }
    }
    for (TImBufValid* img : {&heights, &classes}) {
      img->Alloc(SizeX, SizeY, 1);
      img->ScaleX = img->ScaleY = kScale;
      img->UpdateOrigin();
      img->Valid.Alloc(SizeX, SizeY, 1);
    }
    heights.ScaleZ = kScaleZ;
    heights.SetData(digits.data());
    classes.ScaleZ = 0.001;
    std::fill(digits.begin(), digits.end(), ClassDigit);
    classes.SetData(digits.data());
    GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = -(SizeX - 1) * kScale / 2;
    GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = (SizeX - 1) * kScale / 2;
  }
  // World position of a pixel (the images are centred).
  TdPoint2D World(double column, double row) const {
    return TdPoint2D(column * kScale - (SizeX - 1) * kScale / 2, row * kScale - (SizeY - 1) * kScale / 2);
  }
  TdPoint2D Pixel(TdPoint2D world) const {
    return TdPoint2D((world.x + (SizeX - 1) * kScale / 2) / kScale, (world.y + (SizeY - 1) * kScale / 2) / kScale);
  }
  double HeightAt(TdPoint2D world) const {
    const TdPoint2D p = Pixel(world);
    return PlaneDigit(p.x, p.y) * kScaleZ;
  }
  // Beyond the centre of the last column or row the image's height stays that of
  // its edge pixels: the plane is reproduced up to there.
  bool OnThePlane(TdPoint2D world) const {
    const TdPoint2D p = Pixel(world);
    return p.x <= SizeX - 1 && p.y <= SizeY - 1;
  }
};

void SetCutPositions(const std::vector<TdPoint2D>& origins, const std::vector<TdPoint2D>& directions) {
  GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = static_cast<int32_t>(origins.size());
  for (auto [id, points] : {std::pair{VRK_LID_Cut_OrgPt, &origins}, std::pair{VRK_LID_Cut_OrgSlope, &directions}}) {
    TdPoint2DAr& line = GetLineAs<TdPoint2DAr>(id, 0);
    line.SetSize(static_cast<int32_t>(points->size()));
    for (size_t i = 0; i < points->size(); ++i) line.Set(static_cast<int32_t>(i), (*points)[i]);
  }
  GetParamAs<bool>(VRK_PID_CLnRes_CutPosValid).Value = true;
}

TdPoint2D Unit(double degrees) {
  const double a = degrees * pmath::kPi / 180;
  return TdPoint2D(-std::sin(a), std::cos(a));
}

TdLBuffer& CutLine(int32_t i) { return GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, i); }
TIntAr& Classes(int32_t i) { return GetLineAs<TIntAr>(VRK_LID_Cut_Mask, i); }
std::vector<double> Raw(int32_t i) {
  const TDoubleAr& raw = GetLineAs<TDoubleAr>(VRK_LID_Cut_RawZValues, i);
  return std::vector<double>(raw.GetData(), raw.GetData() + raw.Count);
}
std::vector<double> Heights(int32_t i) {
  const TdLBuffer& line = CutLine(i);
  return std::vector<double>(line.GetData(), line.GetData() + line.Count);
}
std::vector<uint8_t> Validity(int32_t i) {
  const TdLBuffer& line = CutLine(i);
  return std::vector<uint8_t>(line.Valid, line.Valid + line.Count);
}
int32_t Param(int32_t id) { return ParamValue<int32_t>(id); }

class CutLinesTest : public EngineTest {
 protected:
  static void Run() {
    CalcCutLines(0);
    EXPECT_TRUE(ParamValue<bool>(VRK_PID_CutRes_CutLinesValid));
  }
};

// ---------------------------------------------------------------------------------
// The grid

struct TGridCase {
  int32_t Rows, Rate;
  int32_t Samples, ZeroId;
};

TEST(CutLineGrid, LengthSamplesAndZeroIndexFollowTheImageHeight) {
  const TGridCase cases[] = {
      {101, 3, 423, 210},  // H = 1.4 x 100 rows = 140 rows: 3 x 141 samples, j0 = 3 x 70
      {101, 1, 141, 70},
      {101, 20, 2820, 1400},
      {100, 3, 420, 210},  // 1.4 x 99 = 138.6 -> 139 rows (odd): j0 = 3 x 70, not 3 x 69.5
  };
  for (const TGridCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rows << " rows, rate " << c.Rate);
    TImBuf img;
    img.Alloc(10, c.Rows, 1);
    img.ScaleX = img.ScaleY = kScale;
    img.UpdateOrigin();
    const TCutLineGrid grid = CutGridFor(img, c.Rate);
    EXPECT_EQ(grid.Samples, c.Samples);
    EXPECT_EQ(grid.ZeroId, c.ZeroId);
    EXPECT_DOUBLE_EQ(grid.Step, kScale / c.Rate);
    // Sample j0 lies on the origin, for odd row counts too.
    EXPECT_NEAR(grid.StartOffset, grid.ZeroId * grid.Step, 1e-15);
    const int32_t rows = (c.Samples / c.Rate) - 1;
    EXPECT_NEAR(grid.Length, rows * kScale, 1e-15);
    if (rows % 2 == 0) {
      EXPECT_EQ(grid.StartOffset, grid.Length * 0.5);  // even counts: half the length
    }
  }
}

TEST(CutLineGrid, UnusableRatesScalesAndSizesAreRefused) {
  TImBuf img;
  img.Alloc(10, 101, 1);
  img.ScaleX = img.ScaleY = kScale;
  EXPECT_EQ(ErrorCodeOf([&] { CutGridFor(img, 0); }), ErrorCode::UnusableValue);
  const TCutLineGrid grid = CutGridFor(img, 3);
  EXPECT_EQ(ErrorCodeOf([&] { CheckCutLineSizes(grid, kMaxArrayCount / 423); }), 0);
  EXPECT_EQ(ErrorCodeOf([&] { CheckCutLineSizes(grid, kMaxArrayCount / 423 + 1); }), ErrorCode::UnusableValue);
  for (double scale : {0.0, -kScale, std::nan("")}) {
    img.ScaleY = scale;
    EXPECT_EQ(ErrorCodeOf([&] { CutGridFor(img, 3); }), ErrorCode::UnusableValue) << scale;
  }
}

// ---------------------------------------------------------------------------------
// Sampling

// Cuts in several directions through the plane: every sample lies at
// origin + x(j) x direction, so its height is the plane's there, and sample j0 is the
// origin's height.
TEST_F(CutLinesTest, SamplesLieOnTheCutThroughItsOriginAtTheGridSpacing) {
  for (int32_t rows : {101, 100}) {  // an even and an odd number of rows in the cut length
    SCOPED_TRACE(testing::Message() << rows << " rows");
    TPlaneScene scene;
    scene.SizeY = rows;
    scene.Load();
    const std::vector<TdPoint2D> origins = {scene.World(50.3, 40.7), scene.World(100, 50), scene.World(150.5, 60.2)};
    const std::vector<TdPoint2D> directions = {Unit(0), Unit(20), Unit(-35)};
    SetCutPositions(origins, directions);
    Run();
    const int32_t n = Param(VRK_PID_CutRes_CutLen), j0 = Param(VRK_PID_CutRes_CutXZeroID);
    const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
    for (int32_t i = 0; i < 3; ++i) {
      const TdLBuffer& line = CutLine(i);
      ASSERT_EQ(line.Count, n);
      EXPECT_EQ(line.ScaleX, step);
      EXPECT_EQ(line.OffsetX, -(j0 * step));
      EXPECT_NEAR(line.Get(j0), scene.HeightAt(origins[i]), 1e-9);
      int32_t valid = 0;
      for (int32_t j = 0; j < n; ++j) {
        if (!line.IsValid(j)) continue;
        ++valid;
        const double x = (j - j0) * step;
        const TdPoint2D at(origins[i].x + x * directions[i].x, origins[i].y + x * directions[i].y);
        if (!scene.OnThePlane(at)) continue;
        ASSERT_NEAR(line.Get(j), scene.HeightAt(at), 1e-9) << "line " << i << " sample " << j;
      }
      EXPECT_GT(valid, n / 3);
    }
  }
}

TEST_F(CutLinesTest, SamplesOutsideTheImageOrMaskAreInvalidAndTheEndsMustLieInTheRegion) {
  TPlaneScene scene;
  scene.Load();
  // Pixel column 100 invalid: the samples whose four neighbours include it.
  TValidField& mask = GetImageBuffer(WorkImage::LeveledHeight).Valid;
  for (int32_t y = 0; y < scene.SizeY; ++y) mask.Data[y * scene.SizeX + 100] = 0;
  // A cut along X at row 50 (crossing column 100), and one along Y whose first and
  // last samples fall inside the image but outside a region of rows 0 .. 100.
  SetCutPositions({scene.World(100, 50.5), scene.World(20, 50)}, {TdPoint2D(1, 0), TdPoint2D(0, 1)});
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = false;
  Run();
  const int32_t n = Param(VRK_PID_CutRes_CutLen), j0 = Param(VRK_PID_CutRes_CutXZeroID);
  const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  const std::vector<uint8_t> along = Validity(0);
  const std::vector<double> heights = Heights(0);
  for (int32_t j = 0; j < n; ++j) {
    const double column = 100 + (j - j0) * step / kScale;
    if (std::fabs(column - 99) < 1e-9 || std::fabs(column - 101) < 1e-9) continue;  // on a pixel edge
    const bool inside = column >= 0 && column < scene.SizeX;
    const bool touchesHole = column > 99 && column < 101;
    EXPECT_EQ(along[j], inside && !touchesHole ? 1 : 0) << j;
    if (!inside) {
      EXPECT_EQ(heights[j], 0.0);
      EXPECT_EQ(Classes(0).Get(j), 0);
    }
    if (touchesHole) {
      EXPECT_NE(heights[j], 0.0);  // the height is kept with the invalid sample
    }
  }
  // The cut along Y: 141 rows sampled over a 101-row image, from row 50 - 70: only
  // the samples inside the image are valid, and its ends are outside in any case.
  const std::vector<uint8_t> across = Validity(1);
  EXPECT_EQ(across.front(), 0);
  EXPECT_EQ(across.back(), 0);
  EXPECT_EQ(across[j0], 1);
}

TEST_F(CutLinesTest, FirstAndLastSampleOutsideTheRegionAreInvalidEvenWhereTheMaskIsValid) {
  // A region of columns 60 .. 139 and a cut along X shorter than the image, from
  // column 30 to column 170: both ends lie in the image, outside the region.
  TPlaneScene scene;
  scene.SizeX = 300;
  scene.Load();
  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = scene.World(60, 0).x;
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = scene.World(139, 0).x;
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = false;
  SetCutPositions({scene.World(100, 50)}, {TdPoint2D(1, 0)});
  Run();
  const std::vector<uint8_t> valid = Validity(0);
  const int32_t n = Param(VRK_PID_CutRes_CutLen), j0 = Param(VRK_PID_CutRes_CutXZeroID);
  const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  EXPECT_EQ(valid.front(), 0);
  EXPECT_EQ(valid.back(), 0);
  for (int32_t j = 1; j + 1 < n; ++j) {
    const double column = 100 + (j - j0) * step / kScale;
    // The sampling mask is the leveled mask inside the region, so samples outside
    // the region are invalid too.
    EXPECT_EQ(valid[j], column >= 60 && column < 139 ? 1 : 0) << j;
  }
}

// The sampler reads the images with the formulas of CoordToPixel and GetZBilinear:
// the same bits as calling them, on a noisy image with holes in its mask, a class
// image with its own mask, and a slanted cut.
TEST(CutLineSampling, GivesTheBitsOfTheImageFunctions) {
  TImBufValid heights, classes;
  for (TImBufValid* img : {&heights, &classes}) {
    img->Alloc(64, 48, 1);
    img->ScaleX = 0.003;
    img->ScaleY = 0.002;
    img->ScaleZ = img == &heights ? 0.0001 : 0.001;
    img->UpdateOrigin();
    img->Valid.Alloc(64, 48, 1);
  }
  uint32_t state = 99;
  for (int32_t i = 0; i < heights.Count; ++i) {
    state = state * 1664525u + 1013904223u;
    heights.Data[i] = static_cast<int16_t>(state >> 20);
    classes.Data[i] = static_cast<int16_t>(1000 * (static_cast<int32_t>(state >> 30) - 1));
    heights.Valid.Data[i] = (state >> 8) % 13 != 0;
    classes.Valid.Data[i] = (state >> 12) % 17 != 0;
  }
  const TCutLineSource source{&heights, &heights.Valid, &classes, TRoi{0, 0, 64, 48}};
  const size_t n = 500;
  std::vector<double> z(n);
  std::vector<uint8_t> valid(n);
  std::vector<int32_t> codes(n);
  const TdPoint2D start(-0.11, -0.06), step(0.00031, 0.00023);
  SampleCutLines(source, std::vector<TCutLineRun>{{start, step, z, valid, codes}});
  TdPoint2D q = start;
  for (size_t j = 0; j < n; ++j, q.x += step.x, q.y += step.y) {
    TdPoint2D pixel;
    double expected = 0, classValue = 0;
    bool ok = false, classOk = false;
    if (heights.CoordToPixel(q, false, &pixel, true)) {
      heights.GetZBilinear(pixel, 1, &expected, &ok);
      if (ok) classes.GetZBilinear(pixel, 1, &classValue, &classOk);
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(z[j]), std::bit_cast<uint64_t>(expected)) << j;
    ASSERT_EQ(valid[j], ok ? 1 : 0) << j;  // the region is the whole image
    ASSERT_EQ(codes[j], ok ? ContourClassCode(classValue, classOk) : 0) << j;
  }
}

struct TClassCase {
  double Value;
  bool Valid;
  int32_t Code;
};

TEST(CutLineClasses, WholeClassesWithinRoundingGiveTheirCodeOthersNone) {
  const TClassCase cases[] = {
      {2, true, 1},       {1, true, 2},        {0, true, 3},  {-1, true, 4},   {-2, true, 5},
      {0.9999999999999999, true, 2},            {-1.0000000000000002, true, 4}, {1 + 1e-10, true, 2},
      {1 + 1e-8, true, 0}, {0.5, true, 0},     {3, true, 0},  {-4, true, 0},   {1, false, 0},
      {std::nan(""), true, 0},
      // At the ends of the class range and beyond it.
      {2 + 1e-10, true, 1},  {-2 - 1e-10, true, 5}, {2.5, true, 0},  {-2.5, true, 0}, {-0.5, true, 0},
      {1e300, true, 0},      {-HUGE_VAL, true, 0},
  };
  for (const TClassCase& c : cases) EXPECT_EQ(ContourClassCode(c.Value, c.Valid), c.Code) << c.Value;
}

// Interpolating between pixels of one class misses it by an ulp at many fractional
// positions; every valid sample still gets its class.
TEST_F(CutLinesTest, EveryValidSampleOnOneClassGetsItsCode) {
  for (int16_t classDigit : {1000, -2000, 0}) {
    SCOPED_TRACE(classDigit);
    TPlaneScene scene;
    scene.ClassDigit = classDigit;
    scene.Load();
    SetCutPositions({scene.World(100.37, 50.13)}, {Unit(23)});
    Run();
    const int32_t expected = 3 - classDigit / 1000;
    const std::vector<uint8_t> valid = Validity(0);
    for (int32_t j = 0; j < CutLine(0).Count; ++j) EXPECT_EQ(Classes(0).Get(j), valid[j] ? expected : 0) << j;
  }
}

// ---------------------------------------------------------------------------------
// Valid ranges

struct TRangeCase {
  const char* Name;
  std::vector<uint8_t> Valid;
  int32_t First, Last;
  bool Usable;
};

std::vector<uint8_t> Valid(size_t before, size_t valid, size_t after) {
  std::vector<uint8_t> v(before, 0);
  v.insert(v.end(), valid, 1);
  v.insert(v.end(), after, 0);
  return v;
}

TEST(CutLineValidRange, RunsOfFiveValidSamplesBoundTheRange) {
  const TRangeCase cases[] = {
      {"all valid", Valid(0, 20, 0), 0, 19, true},
      {"none valid", Valid(20, 0, 0), 20, 0, false},
      {"exactly five", Valid(5, 5, 10), 5, 9, false},
      {"six", Valid(5, 6, 9), 5, 10, false},
      {"seven", Valid(5, 7, 8), 5, 11, true},
      {"four at a time, then seven", {1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, 10, 16, true},
      {"sample 0 is not looked at from the end", Valid(0, 5, 15), 0, 0, false},
      {"runs at both ends", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}, 0, 17, true},
  };
  for (const TRangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TValidRange r = FindValidRange(c.Valid);
    EXPECT_EQ(r.First, c.First);
    EXPECT_EQ(r.Last, c.Last);
    EXPECT_EQ(r.Usable, c.Usable);
  }
}

TEST_F(CutLinesTest, ValidRangesOfAllLinesAndTheirExtremesOverTheUsableOnes) {
  TPlaneScene scene;
  scene.Load();
  SetCutPositions({scene.World(50, 50), scene.World(100, 50), scene.World(150, 50)},
                  {TdPoint2D(0, 1), TdPoint2D(0, 1), TdPoint2D(0, 1)});
  Run();
  const int32_t n = Param(VRK_PID_CutRes_CutLen);
  // Line 0 keeps exactly five valid samples, line 1 keeps samples 100 .. 299.
  for (int32_t j = 0; j < n; ++j) {
    CutLine(0).Valid[j] = j >= 200 && j < 205;
    CutLine(1).Valid[j] = j >= 100 && j < 300;
  }
  CalcCutValidRange();
  const TIntAr& first = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0);
  const TIntAr& last = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0);
  const TBoolAr& usable = GetLineAs<TBoolAr>(VRK_LID_Cut_VRangeValid, 0);
  EXPECT_EQ(first.Get(0), 200);
  EXPECT_EQ(last.Get(0), 204);
  EXPECT_FALSE(usable.Get(0));
  EXPECT_EQ(first.Get(1), 100);
  EXPECT_EQ(last.Get(1), 299);
  EXPECT_TRUE(usable.Get(1));
  EXPECT_TRUE(usable.Get(2));
  EXPECT_EQ(Param(VRK_PID_CutRes_MinFirstValid), std::min(100, first.Get(2)));
  EXPECT_EQ(Param(VRK_PID_CutRes_MaxLastValid), std::max(299, last.Get(2)));
  // No usable range at all: the extremes stay at N and 0.
  for (int32_t i = 1; i < 3; ++i) CutLine(i).SetValidAll(0);
  CalcCutValidRange();
  EXPECT_EQ(Param(VRK_PID_CutRes_MinFirstValid), n);
  EXPECT_EQ(Param(VRK_PID_CutRes_MaxLastValid), 0);
}

// ---------------------------------------------------------------------------------
// Neighbour averaging and low pass

TEST(CutLineAveraging, HalfWidthIsLimitedTo30AndHalfTheLines) {
  const struct {
    int32_t Setting, Lines, HalfWidth;
  } cases[] = {{0, 100, 0}, {-3, 100, 0}, {12, 100, 12}, {31, 100, 30}, {1000, 100, 30}, {5, 10, 5}, {9, 10, 5},
               {4, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(AveragingHalfWidth(c.Setting, c.Lines), c.HalfWidth);
}

TEST(CutLineAveraging, ValidSamplesTakeTheMeanOfTheValidNeighboursInTheWindow) {
  // Four lines of three samples; window 1 line each way.
  const double z[4][3] = {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}, {13, 14, 15}};
  const uint8_t valid[4][3] = {{1, 1, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  double out[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
  std::vector<TAveragedLine> lines;
  for (int i = 0; i < 4; ++i) lines.push_back({z[i], valid[i], out[i]});
  AverageNeighbourLines(lines, 3, 1);
  const double expected[4][3] = {
      {(1 + 5) / 2.0, (2 + 0.0) / 1, -1},  // line 0: window 0 .. 1
      {(1 + 5 + 9) / 3.0, -1, 7},          // an invalid sample keeps Out; neighbours of 7 invalid
      {(5 + 9) / 2.0, (10 + 14) / 2.0, -1},
      {-1, (10 + 14) / 2.0, 15},
  };
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(out[i][j], expected[i][j]) << i << " " << j;
  }
}

TEST_F(CutLinesTest, AveragingReplacesTheHeightsOfValidSamplesAndKeepsTheValidity) {
  TPlaneScene scene;
  scene.Load();
  // Three parallel cuts one pixel apart along X: the plane rises by 3 digits per
  // column, so the mean of the three is the middle line's height.
  SetCutPositions({scene.World(99, 50), scene.World(100, 50), scene.World(101, 50)},
                  {TdPoint2D(0, 1), TdPoint2D(0, 1), TdPoint2D(0, 1)});
  Run();
  const std::vector<double> middle = Heights(1);
  const std::vector<uint8_t> validity = Validity(1);
  GetParamAs<int32_t>(VRK_PID_Fix_Cut_CutLineAvFlt).Value = 1;
  Run();
  EXPECT_EQ(Validity(1), validity);
  const std::vector<double> averaged = Heights(1), raw = Raw(1);
  EXPECT_EQ(averaged, raw);  // the lines take the averaged values
  for (size_t j = 0; j < averaged.size(); ++j) {
    if (validity[j]) {
      EXPECT_NEAR(averaged[j], middle[j], 1e-12);
    } else {
      EXPECT_EQ(averaged[j], middle[j]);
    }
  }
  // The first line averages itself and line 1 only.
  const std::vector<double> first = Heights(0);
  const int32_t j0 = Param(VRK_PID_CutRes_CutXZeroID);
  EXPECT_NEAR(first[j0], scene.HeightAt(scene.World(99.5, 50)), 1e-12);
}

// The sum of squared second differences: how much a line ripples.
double Ripple(const std::vector<double>& z, int32_t first, int32_t last) {
  double sum = 0;
  for (int32_t j = first + 1; j < last; ++j) sum += std::pow(z[j - 1] - 2 * z[j] + z[j + 1], 2);
  return sum;
}

TEST_F(CutLinesTest, LowPassFiltersTheValidRangeOfTheLinesOnly) {
  TPlaneScene scene;
  scene.Ripple = 20;  // a ripple of two rows' period: six samples
  scene.Load();
  SetCutPositions({scene.World(100, 50)}, {TdPoint2D(0, 1)});
  Run();
  const std::vector<double> sampled = Heights(0);
  const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  GetParamAs<double>(VRK_PID_Fix_Cut_CutLineLoFlt).Value = 0.9 * step;  // shorter than a sample: nothing
  Run();
  EXPECT_EQ(Heights(0), sampled);
  // A filter of 12 samples takes the ripple out of the valid range; the samples
  // outside it and the raw heights stay.
  GetParamAs<double>(VRK_PID_Fix_Cut_CutLineLoFlt).Value = 12 * step;
  Run();
  const std::vector<double> filtered = Heights(0);
  EXPECT_EQ(Raw(0), sampled);
  const int32_t first = GetLineAs<TIntAr>(VRK_LID_Cut_FirstValid, 0).Get(0);
  const int32_t last = GetLineAs<TIntAr>(VRK_LID_Cut_LastValid, 0).Get(0);
  ASSERT_LT(first + 100, last);
  for (int32_t j = 0; j < first; ++j) EXPECT_EQ(filtered[j], sampled[j]);
  for (size_t j = static_cast<size_t>(last) + 1; j < filtered.size(); ++j) EXPECT_EQ(filtered[j], sampled[j]);
  EXPECT_LT(Ripple(filtered, first, last), 0.05 * Ripple(sampled, first, last));
}

// ---------------------------------------------------------------------------------
// Re-runs, the leveled mask, failures

TEST_F(CutLinesTest, LeveledMaskIsUnchangedSoASecondRunMatchesAFirstOne) {
  TPlaneScene scene;
  scene.SizeX = 400;
  scene.Load();
  // Narrow borders: the region without the course's widening is much narrower.
  GetParamAs<double>(VRK_PID_LevRes_LeftBorderLev).Value = scene.World(180, 0).x;
  GetParamAs<double>(VRK_PID_LevRes_RightBorderLev).Value = scene.World(220, 0).x;
  SetCutPositions({scene.World(180, 50), scene.World(220, 50)}, {Unit(40), Unit(-40)});
  const TValidField& mask = GetImageBuffer(WorkImage::LeveledHeight).Valid;
  const std::vector<uint8_t> before(mask.Data, mask.Data + mask.Count);

  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = true;
  Run();
  const std::vector<uint8_t> wide = Validity(0);
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = false;
  Run();
  EXPECT_EQ(std::vector<uint8_t>(mask.Data, mask.Data + mask.Count), before);
  EXPECT_NE(Validity(0), wide);
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = true;
  Run();
  EXPECT_EQ(Validity(0), wide);
}

TEST_F(CutLinesTest, WithoutLeveledMaskTheZWindowSelectsTheHeightsAndTheImageStaysWithoutMask) {
  TPlaneScene scene;
  scene.Load();
  GetImageBuffer(WorkImage::LeveledHeight).FreeValid();
  // Heights 0.1 (3 x 0 + 2 x 50 digits) at row 50; a window up to 0.1 + 3 columns.
  GetParamAs<double>(VRK_PID_Fix_Cut_ZRangeLow).Value = -1;
  GetParamAs<double>(VRK_PID_Fix_Cut_ZRangeHigh).Value = PlaneDigit(103, 50) * kScaleZ;
  SetCutPositions({scene.World(100, 50)}, {TdPoint2D(1, 0)});
  GetParamAs<bool>(VRK_PID_CLn_ContourCorr).Value = false;
  Run();
  EXPECT_FALSE(GetImageBuffer(WorkImage::LeveledHeight).Valid.HasData());
  const std::vector<uint8_t> valid = Validity(0);
  const int32_t j0 = Param(VRK_PID_CutRes_CutXZeroID);
  const double step = ParamValue<double>(VRK_PID_CutRes_CutXInc);
  for (int32_t j = 1; j + 1 < static_cast<int32_t>(valid.size()); ++j) {
    const double column = 100 + (j - j0) * step / kScale;
    if (column < 0 || column >= scene.SizeX) continue;
    EXPECT_EQ(valid[j], column <= 102 ? 1 : 0) << j;  // the four neighbours within columns 0 .. 103
  }
}

struct TFailureCase {
  const char* Name;
  std::function<void()> Arrange;
  int32_t Code;
  int32_t State;
};

TEST_F(CutLinesTest, FailureCodes) {
  const TFailureCase cases[] = {
      {"no leveled heights", [] { GetImageBuffer(WorkImage::LeveledHeight).Reset(); }, ErrorCode::InputImageEmpty, 3},
      {"no class image", [] { GetImageBuffer(WorkImage::ClassImage).Reset(); }, ErrorCode::InputImageEmpty, 5},
      {"cut positions not valid", [] { GetParamAs<bool>(VRK_PID_CLnRes_CutPosValid).Value = false; },
       ErrorCode::TooFewValues, 12},
      {"no cut line", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 0; }, ErrorCode::IndexOutside, 40},
      {"more cut lines than positions", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = 3; },
       ErrorCode::IndexOutside, 40},
      {"negative cut line count", [] { GetParamAs<int32_t>(VRK_PID_CLn_LineCount).Value = -1; },
       ErrorCode::UnusableValue, 40},
      {"no sample per row", [] { GetParamAs<int32_t>(VRK_PID_Fix_Cut_SubPixelRate).Value = 0; },
       ErrorCode::UnusableValue, 40},
      {"more samples than an array holds",
       [] {
         SetCutPositions(std::vector<TdPoint2D>(700000, TdPoint2D(0, 0)), std::vector<TdPoint2D>(700000, TdPoint2D(0, 1)));
       },
       ErrorCode::UnusableValue, 40},
      {"zero row spacing", [] { GetImageBuffer(WorkImage::LeveledHeight).ScaleY = 0; }, ErrorCode::UnusableValue, 40},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RestoreEngineLoadState();
    TPlaneScene().Load();
    SetCutPositions({TdPoint2D(0, 0), TdPoint2D(0.01, 0)}, {TdPoint2D(0, 1), TdPoint2D(0, 1)});
    c.Arrange();
    EXPECT_EQ(ErrorCodeOf([] { CalcCutLines(0); }), c.Code);
    EXPECT_EQ(GetFunctionState(FunctionGroup::Geometry), c.State);
    EXPECT_FALSE(ParamValue<bool>(VRK_PID_CutRes_CutLinesValid));
  }
}

}  // namespace
