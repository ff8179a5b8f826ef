#include "steps/geometry/prefilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "support/debug_dump_sandbox.h"
#include "support/engine_state.h"
#include "support/fd3_reader.h"
#include "tools/edge_image/edge_image.h"

namespace {

constexpr int16_t kInvalidDigit = -32768;

using DigitOf = std::function<int16_t(int32_t x, int32_t y)>;
using PixelTest = std::function<bool(int32_t x, int32_t y)>;

struct TScales {
  double X = 0.001;
  double Y = 0.001;
  double Z = 0.0001;
};

TImBufValid& Source() { return GetImageBuffer(WorkImage::SourceHeight); }
TImBufValid& Pre() { return GetImageBuffer(WorkImage::Prefiltered); }
TImBufValid& SlopeImage() { return GetImageBuffer(WorkImage::PrefilterWork1); }
TImBufValid& Unfilled() { return GetImageBuffer(WorkImage::PrefilterWork2); }
int32_t State() { return GetFunctionState(FunctionGroup::Geometry); }
bool ResultValid() { return ParamValue<bool>(VRK_PID_PreRes_PrefilterValid); }

// img := a height image of the given digits, every pixel valid, centred origin.
void FillImage(TImBufValid& img, int32_t sizeX, int32_t sizeY, const DigitOf& digit, const TScales& scales = {}) {
  img.Alloc(sizeX, sizeY, ImageKind::Height);
  img.ScaleX = scales.X;
  img.ScaleY = scales.Y;
  img.ScaleZ = scales.Z;
  img.UpdateOrigin();
  for (int32_t y = 0; y < sizeY; ++y) {
    for (int32_t x = 0; x < sizeX; ++x) img.Data[y * sizeX + x] = digit(x, y);
  }
  img.Valid.Alloc(sizeX, sizeY, 1);
}

void LoadSource(int32_t sizeX, int32_t sizeY, const DigitOf& digit, const TScales& scales = {}) {
  FillImage(Source(), sizeX, sizeY, digit, scales);
}

void LoadEdge(TImBufValid& img, const TEdgeShape& shape) {
  const TEdgeImage edge = MakeEdgeImage(shape);
  FillImage(img, shape.SizeX, shape.SizeY, [&](int32_t x, int32_t y) { return edge.Digits[y * shape.SizeX + x]; },
            {shape.ScaleX, shape.ScaleY, shape.ScaleZ});
  for (size_t i = 0; i < edge.Valid.size(); ++i) img.Valid.Data[i] = edge.Valid[i];
}

// A plane rising by 2 digits per column and 3 per row: slope magnitude
// sqrt(0.2^2 + 0.3^2) = 0.3606 at the default scales, well below the default limit.
int16_t Plane(int32_t x, int32_t y) { return static_cast<int16_t>(100 + 2 * x + 3 * y); }

// Whether the mask of img marks valid exactly the pixels that `expected` accepts;
// names the first pixel that differs.
::testing::AssertionResult MaskIs(const TImBufValid& img, const PixelTest& expected) {
  if (!img.Valid.HasData() || img.Valid.SizeX != img.SizeX || img.Valid.SizeY != img.SizeY) {
    return ::testing::AssertionFailure() << "no mask of the image's size";
  }
  for (int32_t y = 0; y < img.SizeY; ++y) {
    for (int32_t x = 0; x < img.SizeX; ++x) {
      const bool valid = img.Valid.Data[y * img.SizeX + x] != 0;
      if (valid != expected(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << (valid ? "" : "in") << "valid";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The pixels where a slope can be formed: all but the image border.
PixelTest Interior(const TImBuf& img) {
  return [sizeX = img.SizeX, sizeY = img.SizeY](int32_t x, int32_t y) {
    return x > 0 && y > 0 && x < sizeX - 1 && y < sizeY - 1;
  };
}

PixelTest InteriorRows(const TImBuf& img, int32_t first, int32_t last) {
  return [interior = Interior(img), first, last](int32_t x, int32_t y) {
    return interior(x, y) && y >= first && y <= last;
  };
}

std::vector<int16_t> Digits(const TImBuf& img) { return {img.Data, img.Data + img.Count}; }

void SetSlopeLimit(int16_t limit) { GetParamAs<int16_t>(VRK_PID_Fix_Pre_SlopeLimit).Value = limit; }
void SetErosion(int32_t erosion) { GetParamAs<int32_t>(VRK_PID_Fix_Pre_SlopeErosion).Value = erosion; }
void SetBorders(double left, double right) {
  GetParamAs<double>(VRK_PID_Pre_LeftBorder).Value = left;
  GetParamAs<double>(VRK_PID_Pre_RightBorder).Value = right;
}
void SetManualZLimit(double limit) {
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = true;
  GetParamAs<bool>(VRK_PID_Pre_IsAutoZLimit).Value = false;
  GetParamAs<double>(VRK_PID_Pre_ManZLimit).Value = limit;
}
void SetAutoZLimit(double scale) {
  GetParamAs<bool>(VRK_PID_Pre_IsLimitZ).Value = true;
  GetParamAs<bool>(VRK_PID_Pre_IsAutoZLimit).Value = true;
  GetParamAs<double>(VRK_PID_Fix_Pre_AutoZRangeScale).Value = scale;
}

void ExpectComputed() {
  EXPECT_TRUE(ResultValid());
  EXPECT_EQ(State(), 0);
}

using PrefilterTest = EngineTest;

// A chamfered edge whose flat land covers rows 40 to 60 and whose flanks fall at
// 60 degrees (a slope of about 1732 thousandths). The rows next to the land see half
// a pixel (433) and one and a half pixels (1299) of flank in their central
// difference, so a limit of 866 keeps the land rows and nothing of the flanks.
TEdgeShape ChamferedEdge() {
  TEdgeShape shape;
  shape.SizeX = 40;
  shape.SizeY = 101;
  shape.RidgeY = 50;
  shape.Chamfer = 0.021;  // 10.5 rows either side of the ridge
  shape.FlankAngleLo = shape.FlankAngleHi = 60;
  return shape;
}

struct SlopeLimitCase {
  const char* what;
  int16_t limit;
  int32_t firstRow, lastRow;  // valid rows of the result
};

TEST_F(PrefilterTest, SlopeLimitRemovesExactlyThePixelsSteeperThanIt) {
  const SlopeLimitCase cases[] = {
      {"flanks steeper than the limit", 866, 40, 60},
      {"everything below the default limit", 5000, 1, 99},
  };
  for (const SlopeLimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoadEdge(Source(), ChamferedEdge());
    SetSlopeLimit(c.limit);
    CalcPrefilter(0);

    ExpectComputed();
    EXPECT_TRUE(MaskIs(Pre(), InteriorRows(Pre(), c.firstRow, c.lastRow)));
    EXPECT_TRUE(MaskIs(Unfilled(), InteriorRows(Pre(), c.firstRow, c.lastRow)));  // nothing to fill
    EXPECT_EQ(Digits(Pre()), Digits(Source()));
  }
}

TEST_F(PrefilterTest, PlaneBelowTheLimitKeepsEveryPixelWithASlope) {
  LoadSource(30, 20, Plane);
  CalcPrefilter(0);

  ExpectComputed();
  EXPECT_TRUE(MaskIs(Pre(), Interior(Pre())));
  EXPECT_EQ(Digits(Pre()), Digits(Source()));
  EXPECT_EQ(Pre().ScaleZ, Source().ScaleZ);
  // Work image 6: the slope magnitude in thousandths where it could be formed.
  EXPECT_EQ(SlopeImage().ScaleZ, 0.001);
  EXPECT_TRUE(MaskIs(SlopeImage(), Interior(Pre())));
  EXPECT_EQ(SlopeImage().At(1, 1), 360);
  EXPECT_EQ(SlopeImage().At(28, 18), 360);
  EXPECT_EQ(SlopeImage().At(0, 5), -1);
}

// Rows rising by 100 digits (a slope of 5000 thousandths) around a flat band: the
// band's inner rows have slope 0, its two edge rows 5000, everything else 10000.
DigitOf BandedRamp(int32_t flatRows) {
  constexpr int32_t kBandStart = 10;
  return [flatRows](int32_t, int32_t y) {
    const int32_t bandEnd = kBandStart + flatRows + 1;
    const int32_t rise = y <= kBandStart ? y : y < bandEnd ? kBandStart : y - flatRows - 1;
    return static_cast<int16_t>(100 * rise);
  };
}

struct ErosionCase {
  int32_t flatRows;
  int32_t erosion;
  bool bandKept;
};

TEST_F(PrefilterTest, SlopeErosionRemovesGentleAreasNarrowerThanThreePixels) {
  const ErosionCase cases[] = {
      {2, 0, true}, {2, -1, true}, {2, 1, false}, {2, 100, false}, {3, 1, true}, {3, 100, true},
  };
  for (const ErosionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flatRows << " flat rows, erosion " << c.erosion);
    LoadSource(20, 30, BandedRamp(c.flatRows));
    SetSlopeLimit(3000);
    SetErosion(c.erosion);
    CalcPrefilter(0);

    ExpectComputed();
    const int32_t first = c.bandKept ? 11 : 1, last = c.bandKept ? 10 + c.flatRows : 0;
    EXPECT_TRUE(MaskIs(Pre(), InteriorRows(Pre(), first, last)));
  }
}

// A plane with a block of invalid source pixels at columns 20 ... 20 + width - 1
// and rows 20 ... 39. The slope mask widens it by one pixel on every side, so the
// gap along its rows is width + 2 pixels and along its columns 22 (more than 12).
struct GapCase {
  int32_t width;
  bool filled;
};

TEST_F(PrefilterTest, GapFillingClosesRowGapsOfAtMostThirtyPixels) {
  constexpr int32_t kLeft = 20, kTop = 20, kHeight = 20;
  for (const GapCase c : {GapCase{28, true}, GapCase{29, false}}) {
    SCOPED_TRACE(::testing::Message() << "gap of " << c.width + 2);
    const auto inBlock = [&](int32_t x, int32_t y) {
      return x >= kLeft && x < kLeft + c.width && y >= kTop && y < kTop + kHeight;
    };
    LoadSource(80, 60, [&](int32_t x, int32_t y) { return inBlock(x, y) ? kInvalidDigit : Plane(x, y); });
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 80; ++x) Source().Valid.Data[y * 80 + x] = inBlock(x, y) ? 0 : 1;
    }
    CalcPrefilter(0);

    ExpectComputed();
    const PixelTest interior = Interior(Pre());
    const auto nearBlock = [&](int32_t x, int32_t y) {
      return inBlock(x, y) || inBlock(x - 1, y) || inBlock(x + 1, y) || inBlock(x, y - 1) || inBlock(x, y + 1);
    };
    EXPECT_TRUE(MaskIs(Unfilled(), [&](int32_t x, int32_t y) { return interior(x, y) && !nearBlock(x, y); }));
    EXPECT_EQ(Unfilled().At(kLeft, kTop), kInvalidDigit);
    if (c.filled) {
      EXPECT_TRUE(MaskIs(Pre(), interior));
      for (int32_t y = kTop; y < kTop + kHeight; ++y) {
        for (int32_t x = kLeft; x < kLeft + c.width; ++x) ASSERT_EQ(Pre().At(x, y), Plane(x, y)) << x << ", " << y;
      }
    } else {
      // Only the rows above and below the block, 29 pixels wide, were filled.
      const auto gap = [&](int32_t x, int32_t y) {
        return x >= kLeft - 1 && x <= kLeft + c.width && y >= kTop && y < kTop + kHeight;
      };
      EXPECT_TRUE(MaskIs(Pre(), [&](int32_t x, int32_t y) { return interior(x, y) && !gap(x, y); }));
      EXPECT_EQ(Pre().At(kLeft, kTop - 1), Plane(kLeft, kTop - 1));
      EXPECT_EQ(Pre().At(kLeft, kTop), kInvalidDigit);
    }
  }
}

TEST_F(PrefilterTest, InvertZNegatesEveryDigitButTheSmallest) {
  LoadSource(10, 8, Plane);
  Source().Data[3 * 10 + 3] = kInvalidDigit;
  Source().Data[5 * 10 + 5] = 32767;
  Source().Data[5 * 10 + 6] = -32767;
  GetParamAs<bool>(VRK_PID_Pre_IsInvertZ).Value = true;
  CalcPrefilter(0);

  ExpectComputed();
  std::vector<int16_t> negated = Digits(Source());
  for (int16_t& d : negated) d = d == kInvalidDigit ? d : static_cast<int16_t>(-d);
  EXPECT_EQ(Digits(Unfilled()), negated);
  EXPECT_EQ(Pre().At(1, 1), -Plane(1, 1));
}

struct BorderCase {
  double left, right;
  bool centered;
  double expectedLeft, expectedRight;
};

TEST_F(PrefilterTest, EvaluationBordersTakeTheirShareOfEachHalfWidth) {
  // 129 columns of 1/128: the image is 1 wide, from -0.5 to 0.5 when centred.
  const BorderCase cases[] = {
      {1, 1, true, -0.5, 0.5},        // up to the image edges
      {0, 0, true, 0, 0},             // both at the centre
      {0.5, 0.5, true, -0.25, 0.25},  // the defaults
      {0.5, 0.25, true, -0.25, 0.125},
      {-0.5, 0, true, 0, 0.25},       // crossed: left 0.25, right 0, swapped
      {0.5, 0.5, false, 0.25, 0.75},  // origin at the first pixel
  };
  for (const BorderCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << " / " << c.right << (c.centered ? " centred" : ""));
    FillImage(Source(), 129, 10, Plane, {1.0 / 128, 0.001, 0.0001});
    Source().Centered = c.centered;
    Source().UpdateOrigin();
    SetBorders(c.left, c.right);
    CalcPrefilter(0);

    ExpectComputed();
    EXPECT_EQ(ParamValue<double>(VRK_PID_PreRes_LeftBorder), c.expectedLeft);
    EXPECT_EQ(ParamValue<double>(VRK_PID_PreRes_RightBorder), c.expectedRight);
  }
}

// A ramp of 400 rows rising by one digit per row from `base`, 50 columns wide (X
// width 0.049). Its 200 histogram classes hold two rows each (0.5 %), so the
// shares reach 99.5 % after 199 classes, and the level is the position of class
// 199: base + 399 x 199.5 / 199 = base + 400.0025, digit base + 400. Rows at or
// above T = level digit - limit digit stay valid; the first of them loses its slope
// (its lower neighbour is invalid), so the result starts one row later.
struct ZLimitCase {
  const char* what;
  int32_t base;
  std::function<void()> setLimit;
  int32_t firstRow;  // first valid row; 399 for none (the last row has no slope)
};

TEST_F(PrefilterTest, ZLimitInvalidatesPixelsFurtherThanItBelowTheTop) {
  const ZLimitCase cases[] = {
      {"manual limit of 100 digits", 0, [] { SetManualZLimit(0.01); }, 301},
      {"automatic limit 0.3 x 0.049 = 147 digits", 0, [] { SetAutoZLimit(0.3); }, 254},
      {"automatic limit 0: only the level and above", 0, [] { SetAutoZLimit(0); }, 399},
      {"limit beyond the ramp", 0, [] { SetManualZLimit(1.0); }, 1},
      // T = -600 - 32767 lies below every digit: every pixel stays.
      {"threshold below -32768", -1000, [] { SetManualZLimit(5.0); }, 1},
      // T = 32767 + 1 lies above every digit: no pixel stays.
      {"threshold above 32767", 32368, [] { SetManualZLimit(-0.0001); }, 399},
  };
  for (const ZLimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadSource(50, 400, [&](int32_t, int32_t y) { return static_cast<int16_t>(c.base + y); });
    SetBorders(1, 1);
    c.setLimit();
    CalcPrefilter(0);

    ExpectComputed();
    EXPECT_TRUE(MaskIs(Pre(), InteriorRows(Pre(), c.firstRow, 398)));
  }
}

TEST_F(PrefilterTest, ZLimitMeasuresTheLevelBetweenTheEvaluationBorders) {
  // The left half of the ramp lies 1000 digits higher; with the borders on the
  // right half only its own level counts, and the whole left half stays valid.
  LoadSource(100, 400, [](int32_t x, int32_t y) { return static_cast<int16_t>(y + (x < 50 ? 1000 : 0)); });
  SetBorders(-0.1, 1);  // from X = 0.1 x the half width right of the centre
  SetManualZLimit(0.01);
  CalcPrefilter(0);

  ExpectComputed();
  EXPECT_TRUE(MaskIs(
      Pre(), [interior = Interior(Pre())](int32_t x, int32_t y) { return interior(x, y) && (x < 49 || y >= 301); }));
}

struct AutoLimitCase {
  double scale;
  double limit;
};

TEST_F(PrefilterTest, AutomaticZLimitKeepsThreeSignificantDigits) {
  LoadSource(50, 4, Plane);  // X width 49 x 0.001
  const AutoLimitCase cases[] = {
      {0.0251, 0.00123}, {-0.0251, -0.00123}, {0.3, 0.0147}, {2.04, 0.1}, {0, 0},
  };
  for (const AutoLimitCase& c : cases) {
    SCOPED_TRACE(c.scale);
    GetParamAs<double>(VRK_PID_Fix_Pre_AutoZRangeScale).Value = c.scale;
    double limit = -1;
    ASSERT_TRUE(PreGetAutoZLimit(&limit));
    EXPECT_DOUBLE_EQ(limit, c.limit);
    EXPECT_EQ(State(), 30);
  }
}

TEST_F(PrefilterTest, AutomaticZLimitNeedsSourceHeights) {
  double limit = -1;
  EXPECT_FALSE(PreGetAutoZLimit(&limit));
  EXPECT_EQ(limit, -1);
  EXPECT_EQ(State(), 1);
  SetAutoZLimit(0.125);
  EXPECT_EQ(ErrorCodeOf([] { PreLimitZ(); }), -27);
  EXPECT_EQ(State(), 1);
}

enum class SourceFault { None, NoMask, SmallerMask, Constant };
enum class ZLimitMode { Off, Manual, Automatic };

struct FailureCase {
  const char* what;
  SourceFault fault;
  ZLimitMode limit;
  bool userBreak;
  int32_t code, state;
};

// A 10 x 8 source with the fault, the Z limit and the user break of the case.
void ArrangeFailure(const FailureCase& c) {
  const DigitOf constant = [](int32_t, int32_t) { return int16_t{7}; };
  LoadSource(10, 8, c.fault == SourceFault::Constant ? constant : DigitOf(Plane));
  if (c.fault == SourceFault::NoMask) Source().FreeValid();
  if (c.fault == SourceFault::SmallerMask) Source().Valid.Alloc(10, 7, 1);
  if (c.limit == ZLimitMode::Manual) SetManualZLimit(0.01);
  if (c.limit == ZLimitMode::Automatic) SetAutoZLimit(0.125);
  ModuleFlags().UserBreak = c.userBreak;
}

TEST_F(PrefilterTest, FailuresStopAtTheirRunningCodeWithoutAResult) {
  using enum SourceFault;
  using enum ZLimitMode;
  const FailureCase cases[] = {
      {"source without mask", NoMask, Off, false, -116, 32},
      {"source without mask, manual Z limit", NoMask, Manual, false, -116, 31},
      {"source without mask, automatic Z limit", NoMask, Automatic, false, -116, 31},
      {"mask of another size", SmallerMask, Off, false, -117, 32},
      {"mask of another size, Z limit", SmallerMask, Manual, false, -117, 31},
      {"constant heights, Z limit", Constant, Manual, false, -104, 31},
      {"user break", None, Off, true, -3, 32},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    ArrangeFailure(c);
    EXPECT_EQ(ErrorCodeOf([] { CalcPrefilter(0); }), c.code);
    EXPECT_EQ(State(), c.state);
    EXPECT_FALSE(ResultValid());
  }
}

struct UnusableCase {
  const char* what;
  int32_t sizeX, sizeY;
  TScales scales;
  double leftBorder;
  bool limitZ;
  int32_t code, state;
};

TEST_F(PrefilterTest, UnusableSettingsAndTinyImagesEndWithACode) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const UnusableCase cases[] = {
      {"left border not a number", 20, 30, {}, kNaN, true, -120, 31},
      {"X scale 0: no X width", 20, 30, {0, 0.001, 0.0001}, 0.5, true, -120, 31},
      {"Z scale 0: no height classes", 20, 30, {0.001, 0.001, 0}, 0.5, true, -104, 31},
      {"one pixel", 1, 1, {}, 0.5, false, 0, 0},
      {"one pixel, Z limit", 1, 1, {}, 0.5, true, -104, 31},
      {"one column, Z limit", 1, 5, {}, 0.5, true, 0, 0},
      {"2 x 2, Z limit", 2, 2, {}, 0.5, true, 0, 0},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadSource(
        c.sizeX, c.sizeY, [](int32_t x, int32_t y) { return static_cast<int16_t>(10 * y + x); }, c.scales);
    SetBorders(c.leftBorder, 0.5);
    if (c.limitZ) SetManualZLimit(0.01);
    EXPECT_EQ(ErrorCodeOf([] { CalcPrefilter(0); }), c.code);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(ResultValid(), c.code == 0);
  }
}

struct RefusedLimitCase {
  const char* what;
  std::function<void()> setLimit;
  double scaleZ;
};

TEST_F(PrefilterTest, ZLimitThatWouldInvalidateEveryPixelIsRefused) {
  // Each of these would put the threshold above every digit, so that the step
  // succeeded without one valid pixel.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const RefusedLimitCase cases[] = {
      {"manual limit not a number", [] { SetManualZLimit(kNaN); }, 0.0001},
      {"automatic scale not a number", [] { SetAutoZLimit(kNaN); }, 0.0001},
      {"negative Z scale", [] { SetManualZLimit(0.01); }, -0.0001},
  };
  for (const RefusedLimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreEngineLoadState();
    LoadSource(20, 30, Plane, {0.001, 0.001, c.scaleZ});
    c.setLimit();
    EXPECT_EQ(ErrorCodeOf([] { CalcPrefilter(0); }), -104);
    EXPECT_EQ(State(), 31);
    EXPECT_FALSE(ResultValid());
  }
  // A negative Z scale without the Z limit is no fault of the limit.
  RestoreEngineLoadState();
  LoadSource(20, 30, Plane, {0.001, 0.001, -0.0001});
  CalcPrefilter(0);
  ExpectComputed();
}

#ifndef _WIN32
TEST_F(PrefilterTest, DumpsThePreprocessedImageWithAndWithoutItsMask) {
  DebugDumpSandbox sandbox(true);
  LoadSource(10, 8, Plane, {0.5, 0.25, 0.125});
  CalcPrefilter(0);

  const Fd3File plain = ReadFd3(sandbox.Native(u"ProfileDataPre.fd3"));
  EXPECT_EQ(plain.digits, Digits(Pre()));
  EXPECT_EQ(plain.width, 10);
  EXPECT_EQ(plain.height, 8);
  EXPECT_EQ(plain.scaleX, 0.5f);
  EXPECT_EQ(plain.scaleY, 0.25f);
  EXPECT_EQ(plain.scaleZ, 0.125f);
  std::vector<int16_t> masked = Digits(Pre());
  for (int32_t i = 0; i < Pre().Count; ++i) {
    if (Pre().Valid.Data[i] == 0) masked[i] = 0;
  }
  EXPECT_EQ(ReadFd3(sandbox.Native(u"ProfileDataPreValid.fd3")).digits, masked);
}

TEST_F(PrefilterTest, FailedRunStillDumpsTheImageButNotAMaskItLacks) {
  DebugDumpSandbox sandbox(true);
  LoadSource(10, 8, Plane);
  Source().FreeValid();
  EXPECT_EQ(ErrorCodeOf([] { CalcPrefilter(0); }), -116);

  EXPECT_EQ(ReadFd3(sandbox.Native(u"ProfileDataPre.fd3")).digits, Digits(Source()));
  EXPECT_FALSE(std::filesystem::exists(sandbox.Native(u"ProfileDataPreValid.fd3")));
}
#endif

TEST_F(PrefilterTest, DispatcherRunsTheStepOnTheHostsSourceImage) {
  TEdgeShape shape;
  shape.SizeX = 200;
  shape.SizeY = 150;
  shape.InvalidShare = 0.01;
  TImBufValid host;
  LoadEdge(host, shape);
  vrk_CE_SetSrcImages(&host, nullptr);
  vrk_CE_RunFunction(1, 0);

  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 1);
  ExpectComputed();
  EXPECT_EQ(Pre().SizeX, 200);
  EXPECT_EQ(Pre().SizeY, 150);
  EXPECT_TRUE(Pre().Valid.HasData());
  EXPECT_DOUBLE_EQ(ParamValue<double>(VRK_PID_PreRes_LeftBorder), -199 * 0.001 / 4);
  EXPECT_DOUBLE_EQ(ParamValue<double>(VRK_PID_PreRes_RightBorder), 199 * 0.001 / 4);

  vrk_CE_RunFunction(1, -1);  // invalidates only
  EXPECT_FALSE(Pre().HasData());
  EXPECT_FALSE(ResultValid());
  EXPECT_EQ(State(), -1);
}

}  // namespace
