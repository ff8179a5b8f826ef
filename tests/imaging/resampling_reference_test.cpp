// Resampling against the model it replaces (virtual conversions per pixel, one call
// per spread): random rough images, scales, height offsets and modes, coordinate
// systems tilted a little or turned far, masks, extra masks and regions, in place
// and into a destination, with the vector loops and with their plain forms alone.

#include <gtest/gtest.h>

#include <random>

#include "base/spatial_geometry.h"
#include "image_fixtures.h"
#include "imaging/resampling.h"
#include "imaging/valid_image.h"
#include "reference/random_images.h"
#include "reference/resampling_model.h"

namespace {

using reference::Bytes;
using reference::Digits;

struct TScene {
  TImBufValid heights, camera;
  TValidField mask, extra;
  TRoi region;
  TdCS3D cs;
  bool separate = false, withMaskOut = true, withMask = true, withExtra = false;
};

void RandomScene(std::mt19937& random, int trial, TScene& s) {
  std::uniform_int_distribution<int> side(2, 70);
  std::uniform_real_distribution<double> unit(0, 1);
  const int sizeX = trial < 8 ? 8 * (trial + 1) + 1 : side(random), sizeY = side(random);
  reference::RandomHeights(s.heights, sizeX, sizeY, trial % 4 == 0 ? 3000 : 30, random);
  reference::RandomHeights(s.camera, sizeX, sizeY, 500, random);
  s.camera.Kind = 0;
  const double pitch = 0.5 + 2 * unit(random);
  for (TImBufValid* img : {&s.heights, &s.camera}) {
    img->ScaleX = pitch;
    img->ScaleY = pitch * (0.5 + unit(random));
    img->ScaleZ = trial % 5 == 0 ? 1.0 : 0.001 + 0.01 * unit(random);
    img->OffsetZ = trial % 3 == 0 ? 2 * unit(random) - 1 : 0;
    img->ZWithOffset = trial % 6 == 0;
    img->SetCentered(trial % 7 != 0);
  }
  reference::RandomMask(s.mask, sizeX, sizeY, 0.2 * unit(random), random, trial % 2 == 0);
  reference::RandomMask(s.extra, sizeX, sizeY, 0.1, random);
  s.region = reference::RandomRegion(sizeX, sizeY, random);
  // A leveling tilt of a few degrees, or a far turn about Z, with an origin anywhere.
  const bool far = trial % 4 == 1;
  const TdPoint3D angles(far ? 40 * unit(random) : 4 * unit(random) - 2, far ? 0 : 4 * unit(random) - 2,
                         far ? 90 * unit(random) - 45 : 0.5 * unit(random));
  s.cs = TdCS3D(TdPoint3D(unit(random) - 0.5, unit(random) - 0.5, unit(random)), angles);
  s.separate = trial % 3 != 1;
  s.withMaskOut = trial % 5 != 2;
  s.withMask = trial % 4 != 3;
  s.withExtra = trial % 2 == 1;
}

struct TOutcome {
  std::vector<int16_t> digits, source;
  std::vector<uint8_t> maskOut;
  TRoi region;
  int32_t code = 0;
};

// Runs transform(src, dst, region, mask, maskOut) on copies of the scene's images.
template <class Transform>
TOutcome Resample(const TScene& s, const TImBufValid& source, Transform transform) {
  TImBufValid src, dst;
  src.Assign(&source, false);
  TValidField mask, maskOut;
  mask.Assign(&s.mask);
  TOutcome out;
  out.region = s.region;
  out.code = CodeOf([&] {
    transform(&src, s.separate ? &dst : nullptr, &out.region, s.withMask ? &mask : nullptr,
              s.withMaskOut ? &maskOut : nullptr);
  });
  out.digits = Digits(s.separate ? dst : src);
  out.source = Digits(src);
  out.maskOut = Bytes(maskOut);
  return out;
}

void ExpectSame(const TOutcome& actual, const TOutcome& model) {
  EXPECT_EQ(actual.code, model.code);
  EXPECT_EQ(actual.region, model.region);
  EXPECT_EQ(actual.digits, model.digits);
  EXPECT_EQ(actual.source, model.source);
  EXPECT_EQ(actual.maskOut, model.maskOut);
}

// For 80 random scenes: outcome(scene, model) with the reference model, then with
// the function, its vector loops on and off, compared.
template <class Outcome>
void CompareOnRandomScenes(uint32_t seed, Outcome outcome) {
  std::mt19937 random(seed);
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    TScene s;
    RandomScene(random, trial, s);
    const TOutcome model = outcome(s, true);
    reference::WithAndWithoutVectorLoops([&] { ExpectSame(outcome(s, false), model); });
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ResamplingReferenceTest, ImBufTransformMatchesTheModel) {
  CompareOnRandomScenes(41, [](const TScene& s, bool model) {
    return Resample(s, s.heights, [&](TImBuf* src, TImBuf* dst, TRoi* r, TValidField* m, TValidField* o) {
      (model ? reference::ImBufTransform : ImBufTransform)(src, dst, r, m, o, s.cs);
    });
  });
}

TEST(ResamplingReferenceTest, ImBufTransformByHeightMatchesTheModel) {
  CompareOnRandomScenes(42, [](const TScene& s, bool model) {
    TImBufValid heights;
    heights.Assign(&s.heights, false);
    return Resample(s, s.camera, [&](TImBuf* src, TImBuf* dst, TRoi* r, TValidField* m, TValidField* o) {
      TValidField extra;
      if (s.withExtra) extra.Assign(&s.extra);
      (model ? reference::ImBufTransformByHeight : ImBufTransformByHeight)(src, dst, r, m, o, s.cs, &heights,
                                                                         s.withExtra ? &extra : nullptr);
    });
  });
}

// The input mask may also receive the result, and a plain image fails at its first
// height as before.
TEST(ResamplingReferenceTest, MaskOutMayBeTheInputMaskAndPlainImagesFail) {
  std::mt19937 random(43);
  TScene s;
  RandomScene(random, 9, s);
  TImBufValid model, img;
  model.Assign(&s.heights, false);
  img.Assign(&s.heights, false);
  model.Valid.Assign(&s.mask);
  img.Valid.Assign(&s.mask);
  TRoi r1 = TRoi::Full(), r2 = TRoi::Full();
  reference::ImBufTransform(&model, nullptr, &r1, &model.Valid, &model.Valid, s.cs);
  ImBufTransform(&img, nullptr, &r2, &img.Valid, &img.Valid, s.cs);
  EXPECT_EQ(Digits(img), Digits(model));
  EXPECT_EQ(Bytes(img.Valid), Bytes(model.Valid));

  TImBuf plain;
  plain.Assign(&s.heights, false);
  TRoi r = TRoi::Full();
  const TErr err = ErrorOf([&] { ImBufTransform(&plain, nullptr, &r, nullptr, nullptr, s.cs); });
  EXPECT_EQ(err.Code, -100);
  EXPECT_EQ(err.Module, 9);
}

}  // namespace
