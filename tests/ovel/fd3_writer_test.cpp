/*
 * Runs the FD3 writer on files in a temporary folder and reads them back, so writer and reader
 * must agree on the layout: a 32-byte header, the 16-bit digits, then the mask if one was given.
 * One look at the raw bytes catches a byte-order mistake that writer and reader might share.
 * Refusals are checked twice, by the return value and by what is on disk afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_convert.h"
#include "ovel/ovel.h"
#include "support/fd3_reader.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The string is returned by value, so a c_str() taken inside a call's argument list stays valid
// until that call returns.
std::string NarrowPath(const TempFolder& temp, const char16_t* name) { return WideToAnsi(temp.Child(name)); }

TEST(WriteDataFileFD3Valid, WritesTheHeaderAndTheDigitsRowByRow) {
  TempFolder temp;
  // Both ends of the int16_t range, and 258 = 0x0102, whose two bytes differ, so that swapped
  // bytes would show.
  const std::vector<int16_t> digits = {-32768, -1, 0, 1, 258, 32767};
  ASSERT_TRUE(Ovel_WriteDataFileFD3Valid(NarrowPath(temp, u"img.fd3").c_str(), digits.data(), nullptr, 3, 2, 0.5f,
                                         0.25f, 0.001f, 1));
  const Fd3File f = ReadFd3(temp.Native(u"img.fd3"));
  // 3 x 2 digits of 2 bytes are 12 bytes after the header; a null mask adds none.
  EXPECT_EQ(f.size, 32u + 12u);
  EXPECT_EQ(f.magic, "FD3V");
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.headerSize, 32);
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.scaleX, 0.5f);
  EXPECT_EQ(f.scaleY, 0.25f);
  EXPECT_EQ(f.scaleZ, 0.001f);
  EXPECT_EQ(f.hasMask, 0);
  EXPECT_EQ(f.digits, digits);
  EXPECT_TRUE(f.mask.empty());
  // The first digit, -32768, is the bytes 00 80.
  const std::string bytes = ReadBytes(temp.Native(u"img.fd3"));
  // The length 4 is passed because the literal starts with a zero byte, which would otherwise end
  // the string at once.
  EXPECT_EQ(bytes.substr(32, 4), std::string("\x00\x80\xFF\xFF", 4));
}

TEST(WriteDataFileFD3Valid, AppendsAGivenMask) {
  TempFolder temp;
  const std::vector<int16_t> digits = {1, 2, 3, 4};
  const std::vector<uint8_t> mask = {1, 0, 0, 1};
  ASSERT_TRUE(Ovel_WriteDataFileFD3Valid(NarrowPath(temp, u"m.fd3").c_str(), digits.data(), mask.data(), 2, 2, 1, 1,
                                         1, 1));
  const Fd3File f = ReadFd3(temp.Native(u"m.fd3"));
  EXPECT_EQ(f.hasMask, 1);
  EXPECT_EQ(f.digits, digits);
  EXPECT_EQ(f.mask, mask);
}

TEST(WriteDataFileFD3Valid, OverwritesOnlyWhenAsked) {
  TempFolder temp;
  WriteBytes(temp.Native(u"old.fd3"), "old");
  const std::string name = NarrowPath(temp, u"old.fd3");
  const int16_t digits[4] = {9, 9, 9, 9};
  // The last argument is the overwrite flag: with 0 an existing file makes the call fail and keeps
  // its content.
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(name.c_str(), digits, nullptr, 2, 2, 1, 1, 1, 0));
  EXPECT_EQ(ReadBytes(temp.Native(u"old.fd3")), "old");
  EXPECT_TRUE(Ovel_WriteDataFileFD3Valid(name.c_str(), digits, nullptr, 2, 2, 1, 1, 1, 1));
  EXPECT_EQ(ReadFd3(temp.Native(u"old.fd3")).digits, std::vector<int16_t>(4, 9));
}

TEST(WriteDataFileFD3Valid, RefusesMissingDataAndWritesNothing) {
  TempFolder temp;
  const std::string name = NarrowPath(temp, u"none.fd3");
  const int16_t digits[4] = {};
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(name.c_str(), nullptr, nullptr, 2, 2, 1, 1, 1, 1));
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(name.c_str(), digits, nullptr, 0, 2, 1, 1, 1, 1));
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(nullptr, digits, nullptr, 2, 2, 1, 1, 1, 1));
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid("", digits, nullptr, 2, 2, 1, 1, 1, 1));
  // Two of the refused calls carried this valid name, so the arguments must be checked before the
  // file is created.
  EXPECT_FALSE(fs::exists(temp.Native(u"none.fd3")));
  // The writer does not create a missing parent folder.
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(NarrowPath(temp, u"missing\\x.fd3").c_str(), digits, nullptr, 2, 2, 1, 1,
                                          1, 1));
}

#ifndef _WIN32
TEST(WriteDataFileFD3Valid, NeverWritesThroughASymbolicLink) {
  TempFolder temp;
  WriteBytes(temp.Native(u"victim"), "precious");
  fs::create_symlink(temp.Native(u"victim"), temp.Native(u"dump.fd3"));
  const int16_t digits[4] = {};
  // Refused although the overwrite flag is 1: permission to overwrite does not extend to the
  // target of a link.
  EXPECT_FALSE(Ovel_WriteDataFileFD3Valid(NarrowPath(temp, u"dump.fd3").c_str(), digits, nullptr, 2, 2, 1, 1, 1, 1));
  EXPECT_EQ(ReadBytes(temp.Native(u"victim")), "precious");
}
#endif

}  // namespace
