// The common argument check and the conventions layer of the image functions,
// driven through a small image function built the way the library's are.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "image_fixtures.h"
#include "imaging/failure_frames.h"
#include "imaging/image_args.h"
#include "imaging/valid_image.h"

namespace {

using Digits = std::vector<int16_t>;

// Every region pixel selected by the mask becomes the sum of its left and right
// neighbours; the region's first and last column keep their digits. It reads
// neighbours, so it is only right when computed from the unchanged input.
void NeighbourSum(TImBuf* src, TImBuf* dst, TRoi* r, TValidField* mask) {
  RunImageFunction([&] {
    CheckImageAndRoi(src, r);
    const TValidField* used = InputMask(mask, *src);
    TResultDigits result(src, dst, DestinationCopy::Whole);
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
      for (int32_t x = r->Left + 1; x + 1 < r->Right; ++x) {
        if (used && !used->Data[y * src->SizeX + x]) continue;
        result.At(x, y) = static_cast<int16_t>(src->At(x - 1, y) + src->At(x + 1, y));
      }
    }
    result.Commit();
  });
}

class ImageFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocWith(src, 5, 2, {1, 2, 3, 4, 5,
                          10, 20, 30, 40, 50});
    src.ScaleX = 0.5;
  }
  ChangeSpy<TImBufValid> src;
};

TEST_F(ImageFunctionTest, InPlaceComputesFromTheUnchangedInput) {
  TRoi r = TRoi::Full();
  src.calls.clear();
  NeighbourSum(&src, nullptr, &r, nullptr);
  EXPECT_EQ(DigitsOf(src), (Digits{1, 4, 6, 8, 5,
                                   10, 40, 60, 80, 50}));
  EXPECT_EQ(r, (TRoi{0, 0, 5, 2}));  // the caller's record holds the region used
  EXPECT_FALSE(src.MinMaxValid);
  EXPECT_EQ(src.calls, std::vector<unsigned>{ImageChange::Digits});
  NeighbourSum(&src, &src, &r, nullptr);  // the source as destination is in place too
  EXPECT_EQ(DigitsOf(src)[1], 1 + 6);
}

TEST_F(ImageFunctionTest, SeparateDestinationGetsAWholeCopyAndTheSourceStays) {
  ChangeSpy<TImBufValid> dst;
  AllocWith(dst, 2, 1, {7, 7});
  TRoi r{1, 0, 9, 1};
  NeighbourSum(&src, &dst, &r, nullptr);
  EXPECT_EQ(r, (TRoi{1, 0, 5, 1}));
  EXPECT_EQ(DigitsOf(dst), (Digits{1, 2, 6, 8, 5,  // only columns 2 and 3 of row 0 computed
                                   10, 20, 30, 40, 50}));
  EXPECT_EQ(dst.ScaleX, 0.5);
  EXPECT_FALSE(dst.MinMaxValid);
  EXPECT_EQ(dst.calls.back(), ImageChange::Digits);
  EXPECT_EQ(DigitsOf(src), (Digits{1, 2, 3, 4, 5, 10, 20, 30, 40, 50}));
}

TEST_F(ImageFunctionTest, MaskSelectsPixelsWhenItHoldsBytes) {
  TValidField mask;
  FillMask(mask, 5, 2, {1, 1, 0, 1, 1,
                        0, 0, 0, 1, 0});
  TRoi r = TRoi::Full();
  NeighbourSum(&src, nullptr, &r, &mask);
  EXPECT_EQ(DigitsOf(src), (Digits{1, 4, 3, 8, 5,
                                   10, 20, 30, 80, 50}));
  TValidField absent;
  NeighbourSum(&src, nullptr, &r, &absent);
  EXPECT_EQ(DigitsOf(src)[7], 20 + 80);
}

// Every failure leaves with module 9, and the source unchanged.
TEST_F(ImageFunctionTest, FailuresCarryTheModuleOfTheImageFunctions) {
  TImBufValid empty;
  TValidField narrow;
  narrow.Alloc(4, 2, 1);
  struct Case {
    TImBuf* img;
    TRoi r;
    TValidField* mask;
    int32_t code;
  };
  const Case cases[] = {
      {nullptr, TRoi::Full(), nullptr, -103},
      {&empty, TRoi::Full(), nullptr, -116},
      {&src, {2, 0, 2, 2}, nullptr, -118},
      {&src, {0, 0, 5, 0}, nullptr, -120},
      {&src, TRoi::Full(), &narrow, -117},
  };
  for (Case c : cases) {
    const TErr err = ErrorOf([&] { NeighbourSum(c.img, nullptr, &c.r, c.mask); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, ErrorModule::ImageFunctions) << c.code;
  }
  EXPECT_EQ(DigitsOf(src), (Digits{1, 2, 3, 4, 5, 10, 20, 30, 40, 50}));
}

TEST(FailureFramesTest, ForeignExceptionsBecomeInternalFailuresOfTheirModule) {
  const TErr image = ErrorOf([] { RunImageFunction([] { throw std::bad_alloc(); }); });
  EXPECT_EQ(image.Code, -1);
  EXPECT_EQ(image.Module, 9);
  const TErr regression = ErrorOf([] { RunRegressionFunction([] { throw std::bad_alloc(); }); });
  EXPECT_EQ(regression.Code, -1);
  EXPECT_EQ(regression.Module, 20);
  EXPECT_EQ(RunImageFunction([] { return 7; }), 7);
}

// The innermost frame stamps: a regression line fitted inside an image function
// reports module 20, an image function called by a regression reports module 9.
TEST(FailureFramesTest, OuterFramesKeepTheInnerStamp) {
  const TErr fit = ErrorOf([] {
    RunImageFunction([] { RunRegressionFunction([] { Fail(ErrorCode::TooFewValues); }); });
  });
  EXPECT_EQ(fit.Code, -27);
  EXPECT_EQ(fit.Module, 20);
  const TErr image = ErrorOf([] {
    RunRegressionFunction([] {
      TImBuf empty;
      TRoi r = TRoi::Full();
      NeighbourSum(&empty, nullptr, &r, nullptr);
    });
  });
  EXPECT_EQ(image.Code, -116);
  EXPECT_EQ(image.Module, 9);
}

TEST(ResultDigitsTest, InPlaceDigitsReachTheImageOnlyByCommit) {
  TImBuf img;
  AllocWith(img, 2, 2, {1, 2, 3, 4});
  {
    TResultDigits result(&img, nullptr, DestinationCopy::Whole);
    EXPECT_EQ(&result.Target(), &img);
    EXPECT_EQ(result.At(1, 1), 4);  // starts as a copy of the source
    result.At(1, 1) = 9;
    EXPECT_EQ(DigitsOf(img), (Digits{1, 2, 3, 4}));
  }  // dropped without Commit, as on a failure
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2, 3, 4}));
  TResultDigits result(&img, &img, DestinationCopy::Whole);
  result.At(0, 1) = -5;
  result.Commit();
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2, -5, 4}));
}

TEST(ResultDigitsTest, InPlaceSizesOnlyDigitsAreAFreshBlockTheFunctionFills) {
  TImBuf img;
  AllocWith(img, 2, 1, {1, 2});
  TResultDigits result(&img, nullptr, DestinationCopy::SizesOnly);
  result.At(0, 0) = 7;
  result.At(1, 0) = 8;
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2}));
  result.Commit();
  EXPECT_EQ(DigitsOf(img), (Digits{7, 8}));
}

TEST(ResultDigitsTest, SizesOnlyDestinationIsWrittenDirectly) {
  TImBuf src, dst;
  AllocWith(src, 3, 1, {1, 2, 3});
  src.ScaleZ = 0.25;
  AllocWith(dst, 3, 1, {8, 8, 8});
  TResultDigits result(&src, &dst, DestinationCopy::SizesOnly);
  EXPECT_EQ(&result.Target(), &dst);
  EXPECT_EQ(DigitsOf(dst), (Digits{8, 8, 8}));  // no digits copied
  EXPECT_EQ(dst.ScaleZ, 0.25);
  result.At(2, 0) = 0;
  EXPECT_EQ(DigitsOf(dst), (Digits{8, 8, 0}));  // in the destination before Commit
  EXPECT_EQ(DigitsOf(src), (Digits{1, 2, 3}));
  result.Commit();
  EXPECT_EQ(DigitsOf(dst), (Digits{8, 8, 0}));
  EXPECT_FALSE(dst.MinMaxValid);
}

TEST(SelectTargetTest, NeedsASourceWithDigitsBeforeTouchingTheDestination) {
  TImBuf empty, dst;
  AllocWith(dst, 2, 1, {5, 6});
  EXPECT_EQ(CodeOf([&] { SelectTarget(nullptr, &dst, DestinationCopy::Whole); }), -103);
  EXPECT_EQ(CodeOf([&] { SelectTarget(&empty, &dst, DestinationCopy::Whole); }), -116);
  EXPECT_EQ(DigitsOf(dst), (Digits{5, 6}));
  EXPECT_EQ(SelectTarget(&dst, nullptr, DestinationCopy::Whole), &dst);
}

TEST(ResultPropertiesTest, NewHeightScaleIsAnnouncedOnlyWhenItChanges) {
  ChangeSpy<TImBuf> img;
  img.Alloc(2, 2, 1);
  SetResultScaleZ(img, 0.001);
  SetResultScaleZ(img, 0.001);
  MarkDigitsWritten(img);
  EXPECT_EQ(img.ScaleZ, 0.001);
  EXPECT_EQ(img.calls, (std::vector<unsigned>{ImageChange::ScaleZ, ImageChange::Digits}));
  EXPECT_FALSE(img.MinMaxValid);
}

// The common check of the statistics functions; it has no frame of its own.
TEST(ImBufCheckArgsTest, ChecksImageRegionAndMask) {
  TImBufValid img, empty;
  img.Alloc(20, 10, 1);
  TValidField fitting, small, absent;
  fitting.Alloc(20, 10, 1);
  small.Alloc(10, 10, 1);
  struct Case {
    TImBuf* img;
    TRoi r;
    TValidField* mask;
    int32_t code;
    TValidField* maskAfter;
  };
  const Case cases[] = {
      {nullptr, TRoi::Full(), nullptr, -103, nullptr},
      {&empty, TRoi::Full(), nullptr, -116, nullptr},
      {&img, {5, 5, 5, 6}, nullptr, -118, nullptr},
      {&img, {0, 0, 0, 5}, nullptr, -120, nullptr},
      {&img, TRoi::Full(), &small, -117, &small},
      {&img, TRoi::Full(), &absent, 0, nullptr},  // no bytes: the function runs unmasked
      {&img, TRoi::Full(), &fitting, 0, &fitting},
      {&img, {-3, 2, 30, -1}, nullptr, 0, nullptr},
  };
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " code " << c.code);
    const TErr err = ErrorOf([&] { ImBufCheckArgs(c.img, &c.r, &c.mask); });
    EXPECT_EQ(err.Code, c.code);
    EXPECT_EQ(err.Module, 0);
    EXPECT_EQ(c.mask, c.maskAfter);
  }
  TRoi r{-3, 2, 30, -1};
  ImBufCheckArgs(&img, &r, nullptr);  // no mask argument at all
  EXPECT_EQ(r, (TRoi{0, 2, 20, 10}));
}

}  // namespace
