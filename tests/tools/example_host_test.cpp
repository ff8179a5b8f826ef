// The example host reads the height images that the library's debug switch dumps,
// so that a dumped image can be evaluated again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "height_file.h"
#include "imaging/debug_image_dump.h"
#include "support/debug_dump_sandbox.h"
#include "support/temp_folder.h"

namespace {

#ifndef _WIN32
TEST(ExampleHostTest, ReadsADumpOfTheLibrary) {
  const DebugDumpSandbox dumps(true);
  // Three columns by two rows; the mask's only zero is at index 2, the last pixel of the first
  // row, whose digit is 30.
  const std::vector<int16_t> digits = {10, -20, 30, 40, 50, 60};
  const std::vector<uint8_t> valid = {1, 1, 0, 1, 1, 1};
  WriteDebugImage("Raw", digits.data(), 3, 2, 0.5f, 0.25f, 0.125f);
  WriteDebugImageValid("RawValid", valid.data(), digits.data(), 3, 2, 0.5f, 0.25f, 0.125f);
  THeightImage image;
  std::string error;
  ASSERT_TRUE(ReadHeightFile(dumps.Native(u"Raw.fd3").string(), &image, &error)) << error;
  EXPECT_EQ(image.SizeX, 3);
  EXPECT_EQ(image.SizeY, 2);
  // The three scales are powers of two, so they pass through the file's float32 unchanged and can
  // be compared exactly.
  EXPECT_EQ(image.ScaleX, 0.5);
  EXPECT_EQ(image.ScaleY, 0.25);
  EXPECT_EQ(image.ScaleZ, 0.125);
  EXPECT_EQ(image.Digits, digits);
  // The valid dump writes an invalid pixel's digit as 0.
  ASSERT_TRUE(ReadHeightFile(dumps.Native(u"RawValid.fd3").string(), &image, &error)) << error;
  // A mask byte of 0 in the file would make the reader return -32768 here; index 3 shows that the
  // neighbouring pixel keeps its digit.
  EXPECT_EQ(image.Digits[2], 0);
  EXPECT_EQ(image.Digits[3], 40);
}
#endif

TEST(ExampleHostTest, RefusesWhatIsNoHeightImage) {
  TempFolder folder;
  // The length 12 is given because the literal contains zero bytes, at which a plain C string
  // would end. It says version 1, header size 32 and 4 x 4 pixels; the 20 zero bytes complete the
  // header and leave the mask flag off.
  const std::string header32 = std::string("FD3V\x01\x00\x20\x00\x04\x00\x04\x00", 12) + std::string(20, '\0');
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"other magic", "XXXX" + header32.substr(4)},
      {"too short for its digits", header32 + std::string(31, '\0')},
  };
  for (const auto& [what, bytes] : files) {
    WriteBytes(folder.Native(u"image.fd3"), bytes);
    THeightImage image;
    std::string error;
    EXPECT_FALSE(ReadHeightFile(folder.Native(u"image.fd3").string(), &image, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  THeightImage image;
  std::string error;
  EXPECT_FALSE(ReadHeightFile(folder.Native(u"missing.fd3").string(), &image, &error));
  // 16 pixels need 32 digit bytes, so this file is exactly long enough, while the refused one
  // above has 31.
  WriteBytes(folder.Native(u"image.fd3"), header32 + std::string(32, '\0'));
  EXPECT_TRUE(ReadHeightFile(folder.Native(u"image.fd3").string(), &image, &error)) << error;
  EXPECT_EQ(image.Digits.size(), 16u);
}

TEST(ExampleHostTest, TheBuiltInEdgeIsAValidatedImage) {
  const THeightImage edge = BuiltInEdge();
  ASSERT_EQ(edge.Digits.size(), static_cast<size_t>(edge.SizeX) * edge.SizeY);
  EXPECT_EQ(edge.SizeX, 800);
  EXPECT_GT(edge.ScaleZ, 0);
}

}  // namespace
