/*
 * Checks that the snapshot store keeps numbered sets of image copies and that the GetImageBuffer
 * functions find them by set and slot. The tests fill work images, take a snapshot or hand in an
 * input image, and then ask for sizes, pixels and masks. One store serves all tests, so the
 * fixture empties it before and after each one and enables it only in between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/snapshot_store.h"
#include "engine/work_images.h"
#include "support/engine_state.h"

namespace {

class SnapshotStoreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    store().Clear();
    store().Enabled = true;
  }
  void TearDown() override {
    store().Clear();
    store().Enabled = false;
    EngineTest::TearDown();
  }
  static CSarvelsBuffer3D& store() { return SnapshotStore(); }

  static void Fill(TImBufValid& image, int sizeX, int sizeY, int16_t value) {
    // Alloc must come first. SetData gets a pointer without a length, so the vector has to hold
    // sizeX * sizeY values, 20 for 5 by 4.
    image.Alloc(sizeX, sizeY, 1);
    std::vector<int16_t> digits(static_cast<size_t>(sizeX) * sizeY, value);
    image.SetData(digits.data());
  }
};

TEST_F(SnapshotStoreTest, SetsCopyTheFirstTenWorkImages) {
  Fill(GetImageBuffer(3), 5, 4, 33);
  Fill(GetImageBuffer(12), 5, 4, 1);  // beyond the ten slots
  EXPECT_TRUE(store().TakeSnapshot(2));
  EXPECT_EQ(GetImageBufferSize(2, 3), 20);
  EXPECT_EQ(GetImageBufferSizeX(2, 3), 5);
  EXPECT_EQ(GetImageBufferSize(2, 4), -1);  // empty work image, empty slot
  EXPECT_EQ(GetImageBufferSize(1, 3), -1);
  EXPECT_EQ(GetImageBufferSize(2, 10), -1);
  EXPECT_EQ(GetImageBufferScaleX(2, 10), -1.0);
  std::vector<int16_t> data(20);
  EXPECT_TRUE(GetImageBufferData(2, 3, data.data()));
  EXPECT_EQ(data[19], 33);
  EXPECT_FALSE(GetImageBufferData(2, 3, nullptr));
  EXPECT_FALSE(ImageBufferHasValidField(2, 3));
  uint8_t mask[20];
  EXPECT_FALSE(GetImageBufferValid(2, 3, mask));
}

TEST_F(SnapshotStoreTest, RetakingReplacesTheSetAndMovesItToTheEnd) {
  Fill(GetImageBuffer(3), 5, 4, 1);
  store().TakeSnapshot(2);
  store().TakeSnapshot(3);
  Fill(GetImageBuffer(3), 6, 4, 2);
  store().TakeSnapshot(2);
  // Set 2 was at index 0; taking it again removes it there and appends it, so set 3 moves down to
  // 0 and keeps its old width of 5.
  EXPECT_EQ(store().FindSetIndex(3), 0);
  EXPECT_EQ(store().FindSetIndex(2), 1);
  EXPECT_EQ(GetImageBufferSizeX(2, 3), 6);
  EXPECT_EQ(GetImageBufferSizeX(3, 3), 5);
  store().RemoveSet(3);
  EXPECT_EQ(store().FindSetIndex(3), -1);
  EXPECT_EQ(store().FindSetIndex(2), 0);
}

TEST_F(SnapshotStoreTest, InputImagesGoIntoSetZero) {
  Fill(GetImageBuffer(5), 3, 3, 9);
  TImBufValid height;
  Fill(height, 4, 4, 7);
  height.Valid.Alloc(4, 4, 1);
  EXPECT_TRUE(store().SetInputImage(1, &height));
  EXPECT_EQ(GetImageBufferSize(0, 1), 16);
  EXPECT_EQ(GetImageBufferSize(0, 5), 9);  // set 0 started from the work images
  EXPECT_TRUE(ImageBufferHasValidField(0, 1));
  uint8_t mask[16] = {};
  EXPECT_TRUE(GetImageBufferValid(0, 1, mask));
  EXPECT_EQ(mask[15], 1);
  EXPECT_FALSE(store().SetInputImage(10, &height));
  EXPECT_FALSE(store().SetInputImage(0, nullptr));
}

TEST_F(SnapshotStoreTest, DisabledStoreAnswersAbsentAndEmptiesOnUse) {
  Fill(GetImageBuffer(3), 5, 4, 1);
  store().TakeSnapshot(4);
  store().Enabled = false;
  EXPECT_EQ(GetImageBufferSize(4, 3), -1);
  EXPECT_FALSE(ImageBufferExists(4, 3));
  store().Enabled = true;
  EXPECT_TRUE(ImageBufferExists(4, 3));  // kept while nothing emptied it
  store().Enabled = false;
  // This refused snapshot is what empties the store. The reads further up, also made while it was
  // disabled, left set 4 alone.
  EXPECT_FALSE(store().TakeSnapshot(5));
  store().Enabled = true;
  EXPECT_FALSE(ImageBufferExists(4, 3));
}

}  // namespace
