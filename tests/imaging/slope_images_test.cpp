#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imaging/slope_images.h"
#include "imaging/valid_image.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Digits = std::vector<int16_t>;

constexpr int16_t kSignedInvalid = -32768;
constexpr int16_t kMagnitudeInvalid = -1;

// The digit z = rise x + fall y + 1000 of a plane.
void FillPlane(TImBufValid& img, int sizeX, int sizeY, int rise, int fall) {
  img.Alloc(sizeX, sizeY, 1);
  Digits digits(static_cast<size_t>(sizeX) * sizeY);
  for (int y = 0; y < sizeY; ++y) {
    for (int x = 0; x < sizeX; ++x) {
      digits[static_cast<size_t>(y) * sizeX + x] = static_cast<int16_t>(rise * x + fall * y + 1000);
    }
  }
  img.SetData(digits.data());
}

// The result mask as rows of '0' and '1', rows separated by '|'.
std::string MaskText(const TValidField& mask) {
  std::string text;
  for (int y = 0; y < mask.SizeY; ++y) {
    if (y) text += '|';
    for (int x = 0; x < mask.SizeX; ++x) text += static_cast<char>('0' + mask.Data[y * mask.SizeX + x]);
  }
  return text;
}

// A plane of slopes 6 / (2 x 0.0035) and -10 / (2 x 0.006) digits of 0.001 per
// unit length, over rows longer than a block of the row loops: every pixel with
// both neighbours gets the plane's slope, truncated toward zero.
class PlaneSlopes : public ::testing::Test {
 protected:
  void SetUp() override {
    FillPlane(src, kSizeX, kSizeY, 3, -5);
    src.ScaleZ = 0.001;
    src.ScaleX = 0.0035;
    src.ScaleY = 0.006;
  }
  static constexpr int kSizeX = 37;
  static constexpr int kSizeY = 6;
  TImBufValid src;
};

TEST_F(PlaneSlopes, EveryInteriorPixelGivesThePlanesSlope) {
  struct Case {
    const char* name;
    void (*run)(TImBufValid& src, TImBufValid& dst, TRoi* r, TValidField* mask);
    int16_t slope;    // 857.14..., -833.33..., sqrt of their squares 1195.46...
    int16_t invalid;
    bool readsX, readsY;
  };
  const Case cases[] = {
      {"magnitude", [](TImBufValid& s, TImBufValid& d, TRoi* r, TValidField* m) { ImBufSlope(&s, &d, r, m); }, 1195,
       kMagnitudeInvalid, true, true},
      {"x", [](TImBufValid& s, TImBufValid& d, TRoi* r, TValidField* m) { ImBufSlopeX(&s, &d, r, m); }, 857,
       kSignedInvalid, true, false},
      {"y", [](TImBufValid& s, TImBufValid& d, TRoi* r, TValidField* m) {
         d.Assign(&s, false);
         ImBufSlopeY(&d, r, m);
       }, -833, kSignedInvalid, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImBufValid dst;
    TValidField mask;
    TRoi r = TRoi::Full();
    c.run(src, dst, &r, &mask);
    ASSERT_EQ(mask.SizeX, kSizeX);
    ASSERT_EQ(mask.SizeY, kSizeY);
    EXPECT_EQ(dst.ScaleZ, 0.001);
    EXPECT_EQ(dst.ScaleX, 0.0035);
    for (int y = 0; y < kSizeY; ++y) {
      for (int x = 0; x < kSizeX; ++x) {
        const bool border = (c.readsX && (x == 0 || x == kSizeX - 1)) || (c.readsY && (y == 0 || y == kSizeY - 1));
        EXPECT_EQ(dst.At(x, y), border ? c.invalid : c.slope) << x << ", " << y;
        EXPECT_EQ(mask.Data[y * kSizeX + x], border ? 0 : 1) << x << ", " << y;
      }
    }
  }
}

TEST_F(PlaneSlopes, RegionClipsAndCountsItsEdgesAsBorder) {
  TValidField mask;
  TRoi r{-5, 2, 3, 4};  // clipped to columns 0 ... 2, rows 2 and 3
  ImBufSlopeY(&src, &r, &mask);
  EXPECT_EQ(r, (TRoi{0, 2, 3, 4}));
  // Rows 2 and 3 have one neighbour outside the region: nothing is computed.
  for (int i = 0; i < mask.Count; ++i) EXPECT_EQ(mask.Data[i], 0);
  EXPECT_EQ(src.At(1, 2), kSignedInvalid);
  EXPECT_EQ(src.ScaleZ, 0.001);

  SetUp();
  r = TRoi{1, 1, 4, 5};
  TValidField result;  // the first mask now holds bytes and would select pixels
  ImBufSlopeY(&src, &r, &result);
  EXPECT_EQ(MaskText(result).substr(0, 4 * kSizeX + 3),
            std::string(kSizeX, '0') + "|" + std::string(kSizeX, '0') + "|" + "0111" + std::string(kSizeX - 4, '0') +
                "|" + "0111" + std::string(kSizeX - 4, '0'));
  EXPECT_EQ(src.At(2, 2), -833);
  EXPECT_EQ(src.At(4, 2), kSignedInvalid);  // outside the region
}

TEST(SlopeImagesTest, ConstantSlopeOfTheWorkedExamples) {
  TImBufValid img, dst;
  TRoi r = TRoi::Full();
  // 7 digits across two pixels of 0.005 at 0.001 per digit: 699.99... thousandths.
  AllocWith(img, 3, 1, {0, 0, 7});
  img.ScaleZ = 0.001;
  img.ScaleX = 0.005;
  ImBufSlopeX(&img, &dst, &r, nullptr);
  EXPECT_EQ(DigitsOf(dst), (Digits{kSignedInvalid, 699, kSignedInvalid}));
  // 10 digits per column at unit scales: (20 / 2) / 0.001.
  FillPlane(img, 4, 3, 10, 0);
  r = TRoi::Full();
  ImBufSlopeX(&img, &dst, &r, nullptr);
  EXPECT_EQ(DigitsOf(dst), (Digits{kSignedInvalid, 10000, 10000, kSignedInvalid,
                                   kSignedInvalid, 10000, 10000, kSignedInvalid,
                                   kSignedInvalid, 10000, 10000, kSignedInvalid}));
  ImBufSlope(&img, &dst, &r, nullptr);
  EXPECT_EQ(DigitsOf(dst), (Digits{-1, -1, -1, -1,
                                   -1, 10000, 10000, -1,
                                   -1, -1, -1, -1}));
}

TEST(SlopeImagesTest, OutOfRangeAndUndefinedSlopesAreInvalid) {
  TImBufValid img, dst;
  TRoi r = TRoi::Full();
  FillPlane(img, 4, 3, 40, 0);  // 40000 thousandths
  TValidField maskX, mask;
  ImBufSlopeX(&img, &dst, &r, &maskX);
  EXPECT_EQ(dst.At(1, 1), kSignedInvalid);
  EXPECT_EQ(BytesOf(maskX), Bytes(12, 0));
  ImBufSlope(&img, &dst, &r, &mask);
  EXPECT_EQ(dst.At(1, 1), kMagnitudeInvalid);
  EXPECT_EQ(BytesOf(mask), Bytes(12, 0));
  // A zero pixel pitch: a NaN (no change) or an infinite slope, never a digit.
  AllocWith(img, 4, 1, {5, 5, 5, 9});
  img.ScaleX = 0;
  r = TRoi::Full();
  mask.Free();
  ImBufSlopeX(&img, &dst, &r, &mask);
  EXPECT_EQ(DigitsOf(dst), Digits(4, kSignedInvalid));
  EXPECT_EQ(BytesOf(mask), Bytes(4, 0));
}

TEST(SlopeImagesTest, SlopeOfExactlyTheInvalidDigitIsValid) {
  TImBufValid img, dst;
  TValidField mask;
  TRoi r = TRoi::Full();
  // -8192 digits at 0.001 over two pixels of 0.125: exactly -32768 thousandths.
  AllocWith(img, 5, 1, {8192, 0, 0, -1, 0});
  img.ScaleZ = 0.001;
  img.ScaleX = 0.125;
  ImBufSlopeX(&img, &dst, &r, &mask);
  EXPECT_EQ(DigitsOf(dst), (Digits{kSignedInvalid, kSignedInvalid, -4, 0, kSignedInvalid}));
  EXPECT_EQ(BytesOf(mask), (Bytes{0, 1, 1, 1, 0}));
  img.Data[0] = 8193;  // one digit more is out of range
  mask.Free();
  ImBufSlopeX(&img, &dst, &r, &mask);
  EXPECT_EQ(BytesOf(mask), (Bytes{0, 0, 1, 1, 0}));
}

TEST(SlopeImagesTest, FlatScalesGiveTheSameMagnitudes) {
  // At 0.0001 per digit over pixels of 0.05 and 0.01 the pairs of differences
  // that can occur are too many to keep; the magnitude is evaluated per pixel.
  TImBufValid img, dst;
  FillPlane(img, 4, 3, 3, 1);
  img.ScaleZ = 0.0001;
  img.ScaleX = 0.05;
  img.ScaleY = 0.01;
  TValidField mask;
  mask.Alloc(4, 3, 1);
  mask.Data[4 + 2] = 0;
  TRoi r = TRoi::Full();
  ImBufSlope(&img, &dst, &r, &mask);
  EXPECT_EQ(DigitsOf(dst), (Digits{-1, -1, -1, -1,
                                   -1, -1, -1, -1,  // (2, 1) invalid, (1, 1) its neighbour
                                   -1, -1, -1, -1}));
  FillPlane(img, 5, 3, 3, 1);
  img.ScaleZ = 0.0001;
  img.ScaleX = 0.05;
  img.ScaleY = 0.01;
  r = TRoi::Full();
  ImBufSlope(&img, &dst, &r, nullptr);  // sqrt(0.006^2 + 0.01^2) / 0.001 = 11.66
  EXPECT_EQ(DigitsOf(dst), (Digits{-1, -1, -1, -1, -1,
                                   -1, 11, 11, 11, -1,
                                   -1, -1, -1, -1, -1}));
}

TEST(SlopeImagesTest, DigitsAtOppositeEndsOfTheRangeDoNotWrapAround) {
  TImBufValid img, dst;
  TRoi r = TRoi::Full();
  // 32767 - (-32768) wraps to -1 in 16 bits; the slope of 65535 digits is far
  // beyond the range at 1.25 thousandths per digit, that of -1 digit is not.
  AllocWith(img, 4, 1, {-32768, 5, 32767, 4});
  img.ScaleZ = 0.001;
  img.ScaleX = 0.4;
  ImBufSlopeX(&img, &dst, &r, nullptr);
  EXPECT_EQ(DigitsOf(dst), (Digits{kSignedInvalid, kSignedInvalid, -1, kSignedInvalid}));
  // The magnitude over the same columns, at 250 thousandths per digit.
  AllocWith(img, 4, 3, {-32768, 5, 32767, 4,
                        -32768, 5, 32767, 4,
                        0, 5, -32768, 4});
  img.ScaleZ = 0.001;
  img.ScaleX = img.ScaleY = 0.002;
  r = TRoi::Full();
  ImBufSlope(&img, &dst, &r, nullptr);
  EXPECT_EQ(dst.At(1, 1), kMagnitudeInvalid);  // 65535 across, 0 down
  EXPECT_EQ(dst.At(2, 1), kMagnitudeInvalid);  // -1 across, -32768 - 32767 down
  AllocWith(img, 3, 3, {0, 0, 0,
                        -32768, 0, 0,
                        0, 0, 0});
  img.ScaleZ = 0.001;
  img.ScaleX = img.ScaleY = 0.002;
  r = TRoi::Full();
  ImBufSlope(&img, &dst, &r, nullptr);
  EXPECT_EQ(dst.At(1, 1), kMagnitudeInvalid);  // 0 - (-32768) does not wrap, but is far out
  img.Data[3] = -1;
  ImBufSlope(&img, &dst, &r, nullptr);
  EXPECT_EQ(dst.At(1, 1), 250);
  // At 0.25 thousandths per digit every difference is in range.
  AllocWith(img, 4, 1, {-32768, 5, 32767, 4});
  img.ScaleZ = 0.001;
  img.ScaleX = 2;
  r = TRoi::Full();
  ImBufSlopeX(&img, &dst, &r, nullptr);
  EXPECT_EQ(DigitsOf(dst), (Digits{kSignedInvalid, 16383, 0, kSignedInvalid}));
}

TEST(SlopeImagesTest, InvalidInputPixelTakesItsReadNeighboursWithIt) {
  struct Case {
    const char* name;
    void (*run)(TImBufValid& img, TValidField* mask);
    const char* mask;
  };
  const Case cases[] = {
      {"magnitude", [](TImBufValid& img, TValidField* m) { TRoi r = TRoi::Full(); ImBufSlope(&img, nullptr, &r, m); },
       "00000|00000|01010|00000"},
      {"x", [](TImBufValid& img, TValidField* m) { TRoi r = TRoi::Full(); ImBufSlopeX(&img, nullptr, &r, m); },
       "01110|00000|01110|01110"},
      {"y", [](TImBufValid& img, TValidField* m) { TRoi r = TRoi::Full(); ImBufSlopeY(&img, &r, m); },
       "00000|11011|11011|00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImBufValid img;
    FillPlane(img, 5, 4, 1, 1);
    TValidField mask;
    mask.Alloc(5, 4, 1);
    mask.Data[1 * 5 + 2] = 0;  // pixel (2, 1)
    c.run(img, &mask);
    EXPECT_EQ(MaskText(mask), c.mask);
    EXPECT_EQ(img.ScaleZ, 0.001);
  }
}

TEST(SlopeImagesTest, SeparateDestinationLeavesTheSourceAndAnnouncesTheScale) {
  TImBufValid src;
  FillPlane(src, 3, 3, 2, 0);
  ChangeSpy<TImBufValid> dst;
  TRoi r = TRoi::Full();
  ImBufSlopeX(&src, &dst, &r, nullptr);
  EXPECT_EQ(src.ScaleZ, 1);
  EXPECT_EQ(src.At(1, 1), 1002);
  EXPECT_EQ(dst.At(1, 1), 2000);
  EXPECT_FALSE(dst.MinMaxValid);
  ASSERT_GE(dst.calls.size(), 2u);
  EXPECT_EQ(dst.calls[dst.calls.size() - 2], 0x02u);
  EXPECT_EQ(dst.calls.back(), 0x80u);
  dst.calls.clear();
  ImBufSlopeX(&dst, nullptr, &r, nullptr);  // the scale is 0.001 already
  EXPECT_EQ(dst.calls, std::vector<unsigned>{0x80u});
}

TEST(SlopeImagesTest, FailuresLeaveImageAndMaskUnchanged) {
  TImBufValid img, empty;
  AllocWith(img, 3, 1, {1, 2, 3});
  TValidField mask;
  FillMask(mask, 2, 1, {1, 0});
  TRoi r = TRoi::Full();
  const TErr size = ErrorOf([&] { ImBufSlopeY(&img, &r, &mask); });
  EXPECT_EQ(size.Code, -117);
  EXPECT_EQ(size.Module, 9);
  EXPECT_EQ(DigitsOf(img), (Digits{1, 2, 3}));
  EXPECT_EQ(BytesOf(mask), (Bytes{1, 0}));
  EXPECT_EQ(img.ScaleZ, 1);
  EXPECT_EQ(CodeOf([&] { ImBufSlope(nullptr, &img, &r, nullptr); }), -103);
  EXPECT_EQ(CodeOf([&] { ImBufSlopeX(&empty, nullptr, &r, nullptr); }), -116);
  r = TRoi{2, 0, 1, 1};
  EXPECT_EQ(CodeOf([&] { ImBufSlope(&img, nullptr, &r, nullptr); }), -118);
}

}  // namespace
