/*
 * Tests the 19 shared image slots, the intake of the host's source images and the leveling
 * transforms. SetSrcImages puts its first image into slot 1 and its second into slot 0;
 * CheckSrcImages then tests the slots for presence, kind and matching size. Malformed images are
 * refused earlier, by SetSrcImages itself, and the stored ones stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "support/engine_state.h"

namespace {

class WorkImagesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The slots outlive a test, and the source image test starts by expecting them empty.
    for (int32_t slot : {0, 1}) GetImageBuffer(slot).Reset();
  }

  static void MakeImage(TImBufValid& image, int sizeX, int sizeY, int kind) {
    image.Alloc(sizeX, sizeY, kind);
    std::vector<int16_t> digits(static_cast<size_t>(sizeX) * sizeY, 7);
    image.SetData(digits.data());
  }
};

TEST_F(WorkImagesTest, NineteenSlotsWithTags) {
  EXPECT_EQ(vrk_IB_Count(), 19);
  EXPECT_EQ(vrk_IB_SearchID(vrk_IB_GetPtr(7)), 7);
  EXPECT_EQ(vrk_IB_SearchID(nullptr), -1);
  TImBufValid stranger;
  EXPECT_EQ(vrk_IB_SearchID(&stranger), -1);
  EXPECT_EQ(vrk_IB_SetTag(18, 42), 18);
  EXPECT_EQ(vrk_IB_GetTag(18), 42);
  vrk_IB_SetTag(18, 0);
  for (int32_t slot : {-1, 19}) {
    EXPECT_EQ(ErrorCodeOf([&] { vrk_IB_GetPtr(slot); }), -101);
    EXPECT_EQ(ErrorCodeOf([&] { vrk_IB_GetTag(slot); }), -101);
    EXPECT_EQ(ErrorCodeOf([&] { vrk_IB_SetTag(slot, 1); }), -101);
  }
}

TEST_F(WorkImagesTest, SourceImagesAndTheirCheckOrder) {
  TImBufValid height, second;
  EXPECT_EQ(ErrorCodeOf([] { CheckSrcImages(); }), -116);

  MakeImage(height, 100, 81, ImageKind::Second);
  SetSrcImages(&height, nullptr);
  EXPECT_EQ(ErrorCodeOf([] { CheckSrcImages(); }), -113);

  MakeImage(height, 100, 81, ImageKind::Height);
  SetSrcImages(&height, nullptr);
  EXPECT_FALSE(GetImageBuffer(0).HasData());
  EXPECT_NO_THROW(vrk_CE_CheckSrcImages());

  MakeImage(second, 100, 80, ImageKind::Height);
  // A null argument leaves its slot alone, so the height image is still in slot 1. The second
  // image has both a wrong kind and a different height; -113 shows that the kind is tested before
  // the size.
  SetSrcImages(nullptr, &second);
  EXPECT_EQ(ErrorCodeOf([] { CheckSrcImages(); }), -113);
  MakeImage(second, 100, 80, ImageKind::Second);
  SetSrcImages(nullptr, &second);
  EXPECT_EQ(ErrorCodeOf([] { CheckSrcImages(); }), -121);
  EXPECT_EQ(GetImageBuffer(1).SizeY, 81);  // both stay in their slots
  EXPECT_EQ(GetImageBuffer(0).SizeY, 80);
}

TEST_F(WorkImagesTest, MalformedHostImagesAreRefusedBeforeCopying) {
  TImBufValid good;
  MakeImage(good, 10, 10, ImageKind::Height);
  SetSrcImages(&good, nullptr);

  TImBufValid noDigits;
  noDigits.Count = 25;  // claims samples it does not have
  EXPECT_EQ(ErrorCodeOf([&] { SetSrcImages(&noDigits, nullptr); }), -116);

  TImBufValid wrongCount;
  MakeImage(wrongCount, 10, 10, ImageKind::Height);
  // 10 x 11000 asks for 110000 samples while 100 exist, so the size has to be compared with the
  // count before copying.
  wrongCount.SizeY = 11000;  // would read far beyond the digits
  EXPECT_EQ(ErrorCodeOf([&] { SetSrcImages(&wrongCount, nullptr); }), -104);
  wrongCount.SizeY = 10;

  // With the size corrected, only the mask is at fault: 10 x 9 against 10 x 10 samples.
  wrongCount.Valid.Alloc(10, 9, 1);
  EXPECT_EQ(ErrorCodeOf([&] { SetSrcImages(&wrongCount, nullptr); }), -117);
  EXPECT_EQ(GetImageBuffer(1).SizeY, 10);  // the earlier image stayed
  EXPECT_NO_THROW(CheckSrcImages());
}

TEST_F(WorkImagesTest, LevelingTransformsRoundTrip) {
  LevTiltAngles() = TdPoint3D(2.5, -1.25, 0);
  SetLevCoordSystem(LevCoordSystemAt(TdPoint3D(3, -4, 0.5)));
  const TdPoint3D p(12.5, 7.25, -0.125);
  // The way back must undo the way there, up to rounding.
  const TdPoint3D back = vrk_IB_PointToSrc(vrk_IB_PointToLeveled(p));
  EXPECT_NEAR(back.x, p.x, 1e-12);
  EXPECT_NEAR(back.y, p.y, 1e-12);
  EXPECT_NEAR(back.z, p.z, 1e-12);
  EXPECT_EQ(vrk_IB_GetCoordSystem().Origin.x, 3);
  ResetLevCoordSystem();
  // After the reset the point comes through unchanged, so it is compared exactly.
  const TdPoint3D same = LevPointToLeveled(p);
  EXPECT_EQ(same.x, p.x);
  EXPECT_EQ(same.z, p.z);
  // The tilt angles are global and would carry over into later tests.
  LevTiltAngles() = TdPoint3D();
}

}  // namespace
