/*
 * Dumps a 3 x 2 image through WriteDebugImage and WriteDebugImageValid and checks what lands on
 * disk. On Windows the one test only looks for files, with the switch held off. On other platforms
 * a DebugDumpSandbox opens each test, its argument turning dumps on or off, and has to exist
 * before the first write. Written files are read back by ReadFd3 and compared with a record built
 * by DumpOf, while refused writes must leave no file.
 */
#include "imaging/debug_image_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/debug_dump.h"
#include "support/debug_dump_sandbox.h"
#include "support/fd3_reader.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A 3 x 2 image whose digits tell their position.
const std::vector<int16_t> kDigits = {-32768, -1, 0, 11, 12, 32767};
// Zero marks a pixel invalid and a non-zero byte, 255 included, marks it valid, so the digits -1
// and 11 are the invalid ones.
const std::vector<uint8_t> kValid = {1, 0, 255, 0, 1, 1};

#ifdef _WIN32
// The dump folder here is the machine's: the tests only look and never switch on.
TEST(DebugImageDumps, CreateNothingWhileOff) {
  ScopedDebugSwitch off(false);
  WriteDebugImage("SarvelsTestNeverWritten", kDigits.data(), 3, 2, 1, 1, 1);
  WriteDebugImageValid("SarvelsTestNeverWritten", kValid.data(), kDigits.data(), 3, 2, 1, 1, 1);
  EXPECT_FALSE(fs::exists(fs::path(GetDebugFileName("SarvelsTestNeverWritten"))));
}
#else

// What a dump of the digits must read back as: no mask, whatever the image had.
Fd3File DumpOf(const std::vector<int16_t>& digits, uint16_t width, uint16_t height, float scaleX, float scaleY,
               float scaleZ) {
  // The last value is 32 plus two bytes per digit, so six digits give 44 and four give 40.
  return Fd3File{"FD3V", 1, 32, width, height, scaleX, scaleY, scaleZ, 0, digits, {}, 32 + 2 * digits.size()};
}

TEST(DebugImageDumps, CreateNothingWhileOff) {
  DebugDumpSandbox sandbox(false);
  WriteDebugImage("SlopeX", kDigits.data(), 3, 2, 1, 1, 1);
  WriteDebugImageValid("SlopeXValid", kValid.data(), kDigits.data(), 3, 2, 1, 1, 1);
  // The whole data folder must stay empty, so creating even a bare dump folder while off would
  // fail here.
  EXPECT_TRUE(fs::is_empty(sandbox.Data().Native()));
}

TEST(WriteDebugImage, WritesTheDigitsWithoutAMask) {
  DebugDumpSandbox sandbox(true);
  // The folder part and the extension of the name are dropped, backslashes included: this dump
  // ends up as SlopeX.fd3.
  WriteDebugImage("C:\\x\\SlopeX.dat", kDigits.data(), 3, 2, 0.5f, 0.25f, 0.001f);
  EXPECT_EQ(ReadFd3(sandbox.Native(u"SlopeX.fd3")), DumpOf(kDigits, 3, 2, 0.5f, 0.25f, 0.001f));
}

TEST(WriteDebugImage, ReplacesAnEarlierDumpOfTheSameName) {
  DebugDumpSandbox sandbox(true);
  WriteDebugImage("Levelling", kDigits.data(), 3, 2, 1, 1, 1);
  // The second image is the shorter one: its record must show 2 x 2, the first four digits and a
  // total of 40, with nothing kept of the earlier 44.
  WriteDebugImage("Levelling", kDigits.data(), 2, 2, 1, 1, 1);
  const std::vector<int16_t> first4(kDigits.begin(), kDigits.begin() + 4);
  EXPECT_EQ(ReadFd3(sandbox.Native(u"Levelling.fd3")), DumpOf(first4, 2, 2, 1, 1, 1));
}

// One argument each that the writers must refuse.
struct Refused {
  const char* what;
  const int16_t* digits;
  int16_t width, height;
  float scaleX, scaleY, scaleZ;
};

TEST(DebugImageDumps, RefuseUnusableImagesAndScales) {
  DebugDumpSandbox sandbox(true);
  const int16_t* d = kDigits.data();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Refused cases[] = {
      {"no digits", nullptr, 3, 2, 1, 1, 1},     {"width 1", d, 1, 2, 1, 1, 1},
      {"height 1", d, 3, 1, 1, 1, 1},            {"negative width", d, -3, 2, 1, 1, 1},
      {"scale X 1e-11", d, 3, 2, 1e-11f, 1, 1},  {"scale Y 1e-11", d, 3, 2, 1, 1e-11f, 1},
      {"scale Z 1e-11", d, 3, 2, 1, 1, 1e-11f},  {"negative scale", d, 3, 2, -1, 1, 1},
      {"scale NaN", d, 3, 2, 1, 1, nan},
  };
  for (const Refused& c : cases) {
    WriteDebugImage("Refused", c.digits, c.width, c.height, c.scaleX, c.scaleY, c.scaleZ);
    WriteDebugImageValid("RefusedValid", kValid.data(), c.digits, c.width, c.height, c.scaleX, c.scaleY, c.scaleZ);
    EXPECT_FALSE(fs::exists(sandbox.Native(u"Refused.fd3"))) << c.what;
    EXPECT_FALSE(fs::exists(sandbox.Native(u"RefusedValid.fd3"))) << c.what;
  }
  // Only the masked writer takes a mask, so its null case stands outside the table, with an image
  // and scales that would pass.
  WriteDebugImageValid("RefusedValid", nullptr, d, 3, 2, 1, 1, 1);
  EXPECT_FALSE(fs::exists(sandbox.Native(u"RefusedValid.fd3"))) << "no mask";
  // The smallest scale that passes.
  WriteDebugImage("Smallest", d, 2, 2, 1e-10f, 1e-10f, 1e-10f);
  EXPECT_EQ(ReadFd3(sandbox.Native(u"Smallest.fd3")).scaleZ, 1e-10f);
}

TEST(WriteDebugImageValid, WritesInvalidDigitsAsZeroAndLeavesTheImageAlone) {
  DebugDumpSandbox sandbox(true);
  const std::vector<int16_t> before = kDigits;
  WriteDebugImageValid("SlopeXValid", kValid.data(), kDigits.data(), 3, 2, 0.5f, 0.25f, 0.001f);
  // Positions 1 and 3 (-1 and 11) have mask byte 0 and become 0; the 0 at position 2 is the digit
  // itself, valid through byte 255.
  const std::vector<int16_t> masked = {-32768, 0, 0, 0, 12, 32767};
  EXPECT_EQ(ReadFd3(sandbox.Native(u"SlopeXValid.fd3")), DumpOf(masked, 3, 2, 0.5f, 0.25f, 0.001f));
  EXPECT_EQ(kDigits, before);
}

TEST(WriteDebugImage, NeverWritesThroughASymbolicLink) {
  DebugDumpSandbox sandbox(true);
  // Called for its side effect, with the result dropped: the dump folder must exist before a link
  // can be created in it.
  GetDebugFileName("make-the-folder");
  WriteBytes(sandbox.Data().Native(u"victim"), "precious");
  fs::create_symlink(sandbox.Data().Native(u"victim"), sandbox.Native(u"SlopeX.fd3"));
  WriteDebugImage("SlopeX", kDigits.data(), 3, 2, 1, 1, 1);
  WriteDebugImageValid("SlopeX", kValid.data(), kDigits.data(), 3, 2, 1, 1, 1);
  EXPECT_EQ(ReadBytes(sandbox.Data().Native(u"victim")), "precious");
}
#endif

}  // namespace
