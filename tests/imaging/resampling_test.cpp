// Resampling into the local frame of a 3-D coordinate system: exact landings worked
// out by hand, leveled planes, the identity case, masks, regions and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "base/rounding.h"
#include "base/spatial_geometry.h"
#include "image_fixtures.h"
#include "imaging/resampling.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

// Keeps X and Y and turns heights upside down: not the identity, so the image is
// resampled, and every pixel lands moved by exactly (dx, dy) pixels of img.
TdCS3D FlippedAndMoved(const TImBuf& img, double dx, double dy) {
  T3DMatrix flip = T3DMatrix::Identity();
  flip.m[2][2] = -1;
  TdCS3D cs;
  cs.SetMatrix(flip);
  cs.SetOrigin(-dx * img.ScaleX, -dy * img.ScaleY, 0);
  return cs;
}

void Transform(TImBuf& src, TImBuf* dst, TValidField* mask, TValidField* maskOut, const TdCS3D& cs,
               TRoi r = TRoi::Full()) {
  ImBufTransform(&src, dst, &r, mask, maskOut, cs);
}

// A whole-pixel move lands every point exactly: the image moves by that many
// pixels, each height comes back through the single-precision sums unchanged, and
// what nothing reaches is 0 and invalid.
TEST(ImBufTransformTest, WholePixelMoveShiftsTheImage) {
  TImBufValid src, dst;
  AllocWith(src, 5, 3, {1, 2, 3, 4, 5,
                        101, 102, 103, 104, 105,
                        201, 202, 203, 204, -32768});
  src.ScaleX = 0.5;
  src.ScaleY = 0.25;
  src.ScaleZ = 0.001;
  src.UpdateOrigin();
  TValidField out;
  Transform(src, &dst, nullptr, &out, FlippedAndMoved(src, -2, -1));
  EXPECT_EQ(DigitsOf(dst), (Digits{-103, -104, -105, 0, 0,
                                   -203, -204, 32767, 0, 0,  // saturated
                                   0, 0, 0, 0, 0}));
  EXPECT_EQ(BytesOf(out), (Bytes{1, 1, 1, 0, 0,
                                 1, 1, 1, 0, 0,
                                 0, 0, 0, 0, 0}));
  EXPECT_EQ(dst.ScaleZ, 0.001);
}

// The 4 x 3 image below, its region {0, 0, 2, 2} (marked *) moved by a fraction of
// a pixel. A point spreads onto its right and lower neighbours only while they lie
// inside the region, but lands anywhere in the image; every pixel is written.
//     40*  80*  120  160
//    200* 240*  280  320
//    360  400   440  480
TEST(ImBufTransformTest, SpreadsBilinearlyWithinTheRegion) {
  struct Case {
    double dx, dy;
    Digits digits;
    Bytes valid;
  };
  // (0.25, 0.75): the weights are 0.1875, 0.0625, 0.5625 and 0.1875. Pixel (1, 0)
  // gets 0.0625 of 40 and 0.1875 of 80: 70; pixel (0, 1) 0.5625 of 40 and 0.1875 of
  // 200: 80; pixel (1, 1) 0.1875, 0.5625, 0.0625 and 0.1875 of 40, 80, 200 and 240:
  // 110. Column 2 and row 2 lie outside the region and receive nothing.
  // (1.25, 1): every point lands on or beyond the region's last column and row, so
  // it keeps 0.75 of itself and gives nothing away.
  const Case cases[] = {
      {0.25, 0.75,
       {-40, -70, 0, 0,
        -80, -110, 0, 0,
        0, 0, 0, 0},
       {1, 1, 0, 0,
        1, 1, 0, 0,
        0, 0, 0, 0}},
      {1.25, 1,
       {0, 0, 0, 0,
        0, -40, -80, 0,
        0, -200, -240, 0},
       {0, 0, 0, 0,
        0, 1, 1, 0,
        0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    TImBufValid src;
    AllocWith(src, 4, 3, {40, 80, 120, 160, 200, 240, 280, 320, 360, 400, 440, 480});
    TValidField out;
    TRoi r{0, 0, 2, 2};
    ImBufTransform(&src, nullptr, &r, nullptr, &out, FlippedAndMoved(src, c.dx, c.dy));
    EXPECT_EQ(DigitsOf(src), c.digits) << c.dx;
    EXPECT_EQ(BytesOf(out), c.valid) << c.dx;
  }
}

// A single point landing at fx = 0.25, fy = 0 gives 0.75 of itself to its pixel
// and 0.25 to the right one; both get its height back. Masked pixels spread
// nothing.
TEST(ImBufTransformTest, MaskSelectsTheSpreadPixels) {
  TImBufValid src;
  AllocWith(src, 4, 2, {999, 999, 999, 999,
                        999, 60, 999, 999});
  TValidField mask, out;
  FillMask(mask, 4, 2, {0, 0, 0, 0,
                        0, 1, 0, 0});
  Transform(src, nullptr, &mask, &out, FlippedAndMoved(src, 0.25, 0));
  EXPECT_EQ(DigitsOf(src), (Digits{0, 0, 0, 0,
                                   0, -60, -60, 0}));
  EXPECT_EQ(BytesOf(out), (Bytes{0, 0, 0, 0,
                                 0, 1, 1, 0}));
}

// 10 lands left of the image and is lost; 20 lands at 0.75 and gives 0.25 of itself
// to pixel 0 and 0.75 to pixel 1, which also gets 0.25 of 30: -22.5 rounds away
// from zero.
TEST(ImBufTransformTest, PointsLandingOutsideTheImageAreDropped) {
  TImBufValid src;
  AllocWith(src, 3, 1, {10, 20, 30});
  TValidField out;
  Transform(src, nullptr, nullptr, &out, FlippedAndMoved(src, -0.25, 0));
  EXPECT_EQ(DigitsOf(src), (Digits{-20, -23, -30}));
  EXPECT_EQ(BytesOf(out), (Bytes{1, 1, 1}));
}

// A plane tilted by 3 degrees along X or along Y comes out level when the system
// takes the tilt away: its heights span about 1000 or 500 digits, the leveled ones
// stay within one digit of 0 (the rounding of the source digits).
TEST(ImBufTransformTest, TiltedPlaneComesOutLevel) {
  constexpr double kTilt = 3.0;
  const double slope = std::tan(kTilt * 0.017453292519943295);
  struct Case {
    const char* axis;
    double slopeX, slopeY;
    TdPoint3D angles;
  };
  const Case cases[] = {
      {"X", slope, 0, TdPoint3D(0, -kTilt, 0)},
      {"Y", 0, slope, TdPoint3D(kTilt, 0, 0)},
  };
  for (const Case& c : cases) {
    TImBufValid src, dst;
    src.Alloc(201, 101, 1);
    src.ScaleX = src.ScaleY = 0.01;
    src.ScaleZ = 0.0001;
    src.UpdateOrigin();
    for (int y = 0; y < src.SizeY; ++y) {
      for (int x = 0; x < src.SizeX; ++x) {
        const double z = 0.5 + c.slopeX * (x * 0.01 - 1.0) + c.slopeY * (y * 0.01 - 0.5);
        src.Data[y * src.SizeX + x] = RoundToShort(z / src.ScaleZ);
      }
    }
    TValidField out;
    Transform(src, &dst, nullptr, &out, TdCS3D(TdPoint3D(0, 0, 0.5), c.angles));
    int invalid = 0, worst = 0;
    for (int32_t k = 0; k < dst.Count; ++k) {
      if (!out.Data[k]) ++invalid;
      worst = std::max(worst, std::abs(static_cast<int>(dst.Data[k])));
    }
    // The leveled plane is a little wider than the image, so every pixel is reached.
    EXPECT_EQ(invalid, 0) << c.axis;
    EXPECT_LE(worst, 1) << c.axis;
  }
}

// Turned about Z by 5 degrees, a constant image stays constant wherever points
// land. The corners whose pre-image lies more than a pixel outside the source
// receive nothing and are 0 and invalid; the interior is covered.
TEST(ImBufTransformTest, RotationAboutZLeavesCornersEmpty) {
  TImBufValid src;
  src.Alloc(41, 21, 1);
  std::fill_n(src.Data, src.Count, int16_t{1000});
  TValidField out;
  Transform(src, nullptr, nullptr, &out, TdCS3D(TdPoint3D(), TdPoint3D(0, 0, 5)));
  for (int32_t y = 0; y < src.SizeY; ++y) {
    for (int32_t x = 0; x < src.SizeX; ++x) {
      const bool valid = out.Data[y * src.SizeX + x] != 0;
      EXPECT_EQ(src.At(x, y), valid ? 1000 : 0) << x << ", " << y;
      const bool interior = x >= 3 && x <= 37 && y >= 3 && y <= 17;
      if (interior) {
        EXPECT_TRUE(valid) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(out.Data[0], 0);
  EXPECT_EQ(out.Data[out.Count - 1], 0);
}

// A rotation that is the identity resamples nothing, wherever the origin lies: a
// destination becomes a whole copy, maskOut a copy of the input mask.
TEST(ImBufTransformTest, IdentityCopiesSourceAndMask) {
  TdCS3D moved;
  moved.SetOrigin(3, -2, 7);
  for (const TdCS3D& cs : {TdCS3D(), moved}) {
    TImBufValid src, dst;
    AllocWith(src, 3, 2, {1, 2, 3, 4, 5, 6});
    src.ScaleX = 0.5;
    src.UpdateOrigin();
    AllocWith(dst, 2, 2, {9, 9, 9, 9});
    TValidField mask, out;
    FillMask(mask, 3, 2, {1, 0, 1, 0, 1, 1});
    out.Alloc(1, 1, 1);
    Transform(src, &dst, &mask, &out, cs, TRoi{1, 0, 2, 1});
    EXPECT_EQ(DigitsOf(dst), (Digits{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dst.ScaleX, 0.5);
    EXPECT_EQ(BytesOf(out), (Bytes{1, 0, 1, 0, 1, 1}));
  }
}

TEST(ImBufTransformTest, IdentityInPlaceChangesNothingAndFreesMaskOutWithoutMask) {
  ChangeSpy<TImBufValid> src;
  AllocWith(src, 3, 1, {1, 2, 3});
  src.UpdateMinMax();
  src.calls.clear();
  TValidField absent, out;
  out.Alloc(3, 1, 1);
  Transform(src, nullptr, &absent, &out, TdCS3D());
  EXPECT_EQ(DigitsOf(src), (Digits{1, 2, 3}));
  EXPECT_TRUE(src.MinMaxValid);
  EXPECT_TRUE(src.calls.empty());
  EXPECT_FALSE(out.HasData());
}

// The image's own mask can select the input and receive the result: it is read
// before it is replaced. The digits are announced once.
TEST(ImBufTransformTest, InPlaceWithTheImagesOwnMask) {
  ChangeSpy<TImBufValid> src;
  AllocWith(src, 3, 1, {10, 20, 30});
  TValidField mask;
  FillMask(mask, 3, 1, {1, 1, 0});
  src.SetValid(&mask);
  src.UpdateMinMax();
  src.calls.clear();
  Transform(src, nullptr, &src.Valid, &src.Valid, FlippedAndMoved(src, 1, 0));
  EXPECT_EQ(DigitsOf(src), (Digits{0, -10, -20}));
  EXPECT_EQ(BytesOf(src.Valid), (Bytes{0, 1, 1}));
  EXPECT_FALSE(src.MinMaxValid);
  EXPECT_EQ(src.calls, std::vector<unsigned>{ImageChange::Digits});
}

// Heights go through the source's default mode both ways (here with OffsetZ):
// digit d is the height d / 2 + 2, flipped -(d / 2 + 2), which is digit -d - 8.
TEST(ImBufTransformTest, DestinationTakesTheSourcesPropertiesAndTheSourceStays) {
  TImBufValid src, dst;
  AllocWith(src, 3, 1, {10, 20, 30});
  src.ScaleZ = 0.5;
  src.OffsetZ = 2;
  src.ZWithOffset = true;
  AllocWith(dst, 2, 2, {7, 7, 7, 7});
  dst.ScaleX = 4;
  Transform(src, &dst, nullptr, nullptr, FlippedAndMoved(src, 1, 0));
  EXPECT_EQ(DigitsOf(dst), (Digits{0, -18, -28}));
  EXPECT_EQ(dst.SizeX, 3);
  EXPECT_EQ(dst.ScaleX, 1.0);
  EXPECT_EQ(dst.ScaleZ, 0.5);
  EXPECT_FALSE(dst.MinMaxValid);
  EXPECT_EQ(DigitsOf(src), (Digits{10, 20, 30}));
}

// Every failure leaves with module 9 before the source or maskOut is written.
TEST(ImBufTransformTest, FailuresCarryModule9AndWriteNothing) {
  TImBufValid src, empty;
  AllocWith(src, 3, 2, {1, 2, 3, 4, 5, 6});
  TImBuf plain;  // knows no default height mode
  AllocWith(plain, 3, 2, {1, 2, 3, 4, 5, 6});
  TValidField narrow;
  narrow.Alloc(2, 2, 1);
  TdCS3D singular;
  singular.SetMatrix(T3DMatrix());
  const TdCS3D tilted(TdPoint3D(), TdPoint3D(1, 0, 0));
  struct Case {
    TImBuf* img;
    TRoi r;
    TValidField* mask;
    const TdCS3D* cs;
    int32_t code;
  };
  const Case cases[] = {
      {nullptr, TRoi::Full(), nullptr, &tilted, -103},
      {&empty, TRoi::Full(), nullptr, &tilted, -116},
      {&src, {1, 0, 1, 2}, nullptr, &tilted, -118},
      {&src, {0, 0, 0, 2}, nullptr, &tilted, -120},
      {&src, TRoi::Full(), &narrow, &tilted, -117},
      {&src, TRoi::Full(), nullptr, &singular, -53},
      {&plain, TRoi::Full(), nullptr, &tilted, -100},
  };
  for (Case c : cases) {
    TValidField out;
    FillMask(out, 1, 1, {7});
    const TErr err = ErrorOf([&] { ImBufTransform(c.img, nullptr, &c.r, c.mask, &out, *c.cs); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, ErrorModule::ImageFunctions) << c.code;
    EXPECT_EQ(BytesOf(out), Bytes{7}) << c.code;
  }
  EXPECT_EQ(DigitsOf(src), (Digits{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(DigitsOf(plain), (Digits{1, 2, 3, 4, 5, 6}));
}

void TransformByHeight(TImBuf& src, TImBuf* dst, TValidField* mask, TValidField* maskOut, const TdCS3D& cs,
                       TImBuf* height, TValidField* extraMask) {
  TRoi r = TRoi::Full();
  ImBufTransformByHeight(&src, dst, &r, mask, maskOut, cs, height, extraMask);
}

// x' = x + 0.5 z: the companion pixel over height 2 lands one pixel further right,
// shares that pixel with the one already there, and leaves its own pixel empty.
// The companion's digits are spread as they are, whatever its height scale.
TEST(ImBufTransformByHeightTest, HeightsPlaceTheCompanionDigits) {
  TImBufValid camera, heights;
  AllocWith(camera, 4, 1, {10, 20, 30, 40}, 0);
  camera.ScaleZ = 0.25;
  AllocWith(heights, 4, 1, {0, 2, 0, 0});
  T3DMatrix shear = T3DMatrix::Identity();
  shear.m[0][2] = 0.5;
  TdCS3D cs;
  cs.SetMatrix(shear);
  TValidField out;
  TransformByHeight(camera, nullptr, nullptr, &out, cs, &heights, nullptr);
  EXPECT_EQ(DigitsOf(camera), (Digits{10, 0, 25, 40}));
  EXPECT_EQ(BytesOf(out), (Bytes{1, 0, 1, 1}));
}

// The means are rounded by truncating mean + 0.5 toward zero: 12.5 gives 13, 12.49
// gives 12, -12.7 gives -12 where floor or rounding would give -13, and so a lone
// -13 comes back as -12. Pixel 1 receives fx of the left and 1 - fx of the right
// digit, pixel 0 the left digit alone. The last two means are 881.5 and 744.5 on
// paper; what the single-precision sums make of them is fixed as well: 881.5 stays
// (a double-precision weight sum would give 881), 744.5 falls just below (adding
// in double precision before narrowing the sum would give 745).
TEST(ImBufTransformByHeightTest, RoundsByTruncatingHalfAbove) {
  struct Case {
    int16_t left, right;
    double fx;
    Digits expected;
  };
  const Case cases[] = {
      {12, 13, 0.5, {12, 13}},
      {13, 12, 0.49, {13, 12}},
      {-13, -12, 0.7, {-12, -12}},
      {143, 1198, 0.3, {143, 882}},
      {887, 412, 0.7, {887, 744}},
  };
  for (const Case& c : cases) {
    TImBufValid camera, heights;
    AllocWith(camera, 2, 1, {c.left, c.right}, 0);
    AllocWith(heights, 2, 1, {0, 0});
    TransformByHeight(camera, nullptr, nullptr, nullptr, FlippedAndMoved(camera, c.fx, 0), &heights, nullptr);
    EXPECT_EQ(DigitsOf(camera), c.expected) << c.fx;
  }
}

TEST(ImBufTransformByHeightTest, InputPixelsAreValidInBothMasks) {
  TImBufValid camera, heights, dst;
  AllocWith(camera, 4, 1, {10, 20, 30, 40}, 0);
  AllocWith(heights, 4, 1, {5, 5, 5, 5});
  TValidField mask, extra, out;
  FillMask(mask, 4, 1, {1, 1, 1, 0});
  FillMask(extra, 4, 1, {0, 1, 1, 1});
  TransformByHeight(camera, &dst, &mask, &out, FlippedAndMoved(camera, 0, 0), &heights, &extra);
  EXPECT_EQ(DigitsOf(dst), (Digits{0, 20, 30, 0}));
  EXPECT_EQ(BytesOf(out), (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(BytesOf(extra), (Bytes{0, 1, 1, 1}));  // the caller's masks stay
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 1, 1, 0}));
}

// The identity returns before the height image is looked at; maskOut becomes a
// copy of the extra mask when one is given, of the mask otherwise.
TEST(ImBufTransformByHeightTest, IdentityCopiesTheExtraMaskFirst) {
  TImBufValid camera, dst;
  AllocWith(camera, 4, 1, {10, 20, 30, 40}, 0);
  TValidField mask, extra, out;
  FillMask(mask, 4, 1, {1, 1, 0, 0});
  FillMask(extra, 4, 1, {0, 1, 1, 1});
  TransformByHeight(camera, &dst, &mask, &out, TdCS3D(), nullptr, &extra);
  EXPECT_EQ(DigitsOf(dst), (Digits{10, 20, 30, 40}));
  EXPECT_EQ(BytesOf(out), (Bytes{0, 1, 1, 1}));
  TransformByHeight(camera, &dst, &mask, &out, TdCS3D(), nullptr, nullptr);
  EXPECT_EQ(BytesOf(out), (Bytes{1, 1, 0, 0}));
}

TEST(ImBufTransformByHeightTest, FailuresCarryModule9AndWriteNothing) {
  TImBufValid camera, heights, wide;
  AllocWith(camera, 3, 1, {1, 2, 3}, 0);
  AllocWith(heights, 3, 1, {0, 0, 0});
  AllocWith(wide, 4, 1, {0, 0, 0, 0});
  TValidField narrow;
  narrow.Alloc(2, 1, 1);
  const TdCS3D tilted(TdPoint3D(), TdPoint3D(1, 0, 0));
  struct Case {
    TImBuf* height;
    TValidField* mask;
    TValidField* extra;
    int32_t code;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, -53},
      {&wide, nullptr, nullptr, -53},
      {&heights, &narrow, nullptr, -117},
      {&heights, nullptr, &narrow, -117},
  };
  for (const Case& c : cases) {
    TValidField out;
    FillMask(out, 1, 1, {7});
    const TErr err = ErrorOf([&] { TransformByHeight(camera, nullptr, c.mask, &out, tilted, c.height, c.extra); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, ErrorModule::ImageFunctions) << c.code;
    EXPECT_EQ(BytesOf(out), Bytes{7}) << c.code;
  }
  EXPECT_EQ(DigitsOf(camera), (Digits{1, 2, 3}));
}

}  // namespace
