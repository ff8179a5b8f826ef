// The separable erosion against the step-by-step model it replaces: random masks of
// many shapes, densities and byte values, radii on both sides of every special case
// (sides of one pixel, windows wider than the mask, column windows beyond the byte
// counters' reach), every byte compared.

#include <gtest/gtest.h>

#include <random>

#include "imaging/erosion.h"
#include "reference/erosion_model.h"
#include "reference/random_images.h"

namespace {

using reference::Bytes;

struct TShape {
  int sizeX, sizeY;
};

TEST(ErosionReferenceTest, ValidErodeNMatchesTheRoundsItReplaces) {
  std::mt19937 random(21);
  const TShape shapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {15, 7}, {16, 16}, {17, 33}, {64, 5}, {3, 300}, {83, 61}};
  const int radii[] = {-1, 0, 1, 2, 3, 5, 10, 25, 40, 140};
  std::uniform_int_distribution<int> pick(0, 9);
  for (const TShape& shape : shapes) {
    for (int trial = 0; trial < 24; ++trial) {
      const int nX = radii[pick(random)], nY = radii[pick(random)];
      const double share = std::uniform_real_distribution<double>(0.0, 0.4)(random);
      const bool blobs = trial % 2 == 1, mixed = trial % 3 == 0;
      SCOPED_TRACE(testing::Message() << shape.sizeX << " x " << shape.sizeY << ", n " << nX << ", " << nY
                                      << ", share " << share << (blobs ? ", blobs" : "") << (mixed ? ", mixed" : ""));
      TValidField model, mask;
      reference::RandomMask(model, shape.sizeX, shape.sizeY, share, random, blobs, mixed);
      mask.Assign(&model);
      reference::ValidErodeN(&model, nX, nY);
      ValidErodeN(&mask, nX, nY);
      ASSERT_EQ(Bytes(mask), Bytes(model));
    }
  }
}

TEST(ErosionReferenceTest, ValidErodeMatchesInEveryDirection) {
  std::mt19937 random(22);
  for (int trial = 0; trial < 40; ++trial) {
    const int sizeX = std::uniform_int_distribution<int>(1, 70)(random);
    const int sizeY = std::uniform_int_distribution<int>(1, 40)(random);
    const bool rows = trial % 2 == 0, columns = trial % 4 < 2;
    TValidField model, mask;
    reference::RandomMask(model, sizeX, sizeY, 0.15, random, trial % 3 == 0, trial % 5 == 0);
    mask.Assign(&model);
    reference::ValidErode(&model, rows, columns);
    ValidErode(&mask, rows, columns);
    ASSERT_EQ(Bytes(mask), Bytes(model)) << sizeX << " x " << sizeY << " rows " << rows << " columns " << columns;
  }
}

// The opening of the pre-processing: erode, invert, erode, invert; and the AND that
// follows it, also of a mask with itself.
TEST(ErosionReferenceTest, OpeningAndAndMatchTheByteLoops) {
  std::mt19937 random(23);
  for (int trial = 0; trial < 20; ++trial) {
    const int sizeX = std::uniform_int_distribution<int>(1, 90)(random);
    const int sizeY = std::uniform_int_distribution<int>(1, 50)(random);
    TValidField model, mask, other;
    reference::RandomMask(model, sizeX, sizeY, 0.3, random, trial % 2 == 0);
    mask.Assign(&model);
    reference::ValidErode(&model, true, true);
    reference::InvertMask(model);
    reference::ValidErode(&model, true, true);
    reference::InvertMask(model);
    ValidErode(&mask, true, true);
    mask.Invert();
    ValidErode(&mask, true, true);
    mask.Invert();
    ASSERT_EQ(Bytes(mask), Bytes(model));

    reference::RandomMask(other, sizeX, sizeY, 0.5, random, false, true);
    reference::AndMasks(model, other);
    mask.And(&other);
    ASSERT_EQ(Bytes(mask), Bytes(model));
    mask.And(&mask);
    ASSERT_EQ(Bytes(mask), Bytes(model));
  }
}

}  // namespace
