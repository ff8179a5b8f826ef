// Gap filling against the pixel-by-pixel model it replaces: random rough images with
// scattered and clustered gaps, random regions and gap limits, in place and into a
// destination, with the vector loops and with their plain forms alone.

#include <gtest/gtest.h>

#include <random>

#include "imaging/gap_filling.h"
#include "imaging/valid_image.h"
#include "reference/gap_filling_model.h"
#include "reference/random_images.h"

namespace {

using reference::Bytes;
using reference::Digits;

TEST(GapFillingReferenceTest, MatchesTheModelOnRandomImages) {
  std::mt19937 random(31);
  const int limits[] = {-1, 0, 1, 2, 5, 12, 30};
  std::uniform_int_distribution<int> pickLimit(0, 6), sideX(1, 90), sideY(1, 60);
  for (int trial = 0; trial < 150; ++trial) {
    const int sizeX = trial < 10 ? 16 * (trial + 1) + trial % 3 : sideX(random);
    const int sizeY = sideY(random);
    const int maxGapX = limits[pickLimit(random)], maxGapY = limits[pickLimit(random)];
    const double share = std::uniform_real_distribution<double>(0.01, 0.7)(random);
    TImBufValid src;
    reference::RandomHeights(src, sizeX, sizeY, 40, random);
    TValidField mask;
    reference::RandomMask(mask, sizeX, sizeY, share, random, trial % 2 == 0, trial % 7 == 0);
    const TRoi region = reference::RandomRegion(sizeX, sizeY, random);
    const bool separate = trial % 3 == 0;
    SCOPED_TRACE(testing::Message() << sizeX << " x " << sizeY << ", limits " << maxGapX << ", " << maxGapY
                                    << ", share " << share << (separate ? ", destination" : ", in place"));

    TImBufValid modelImage, modelDst;
    modelImage.Assign(&src, false);
    TValidField modelMask;
    modelMask.Assign(&mask);
    TRoi modelRegion = region;
    reference::ImBufFillGaps(&modelImage, separate ? &modelDst : nullptr, &modelRegion, &modelMask, maxGapX, maxGapY);
    const TImBufValid& modelResult = separate ? modelDst : modelImage;

    reference::WithAndWithoutVectorLoops([&] {
      TImBufValid img, dst;
      img.Assign(&src, false);
      TValidField valid;
      valid.Assign(&mask);
      TRoi r = region;
      ImBufFillGaps(&img, separate ? &dst : nullptr, &r, &valid, maxGapX, maxGapY);
      EXPECT_EQ(r, modelRegion);
      EXPECT_EQ(Digits(separate ? dst : img), Digits(modelResult));
      EXPECT_EQ(Digits(img), Digits(modelImage));  // the source of a separate destination stays
      EXPECT_EQ(Bytes(valid), Bytes(modelMask));
    });
    if (HasFailure()) return;
  }
}

}  // namespace
