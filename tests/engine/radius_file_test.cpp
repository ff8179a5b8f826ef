/*
 * Tests loading and saving the radius table as a file, with real files in a temporary folder that
 * belongs to one test. Files are written and read back as raw bytes, so the layout is checked
 * independently of the code that produces it. Two pieces of state matter after each call: the
 * process-wide table and the remembered file name. A failed load can empty the table but keeps the
 * name of the last success, and a failed save leaves the old file, the name and the folder's
 * contents as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "radius_fixture.h"

namespace {

using namespace radius_test;
namespace fs = std::filesystem;

// Table A as it stands in a file, byte by byte.
const std::vector<uint8_t> TableAFileBytes = {
    'R', 'e', 's', ' ', 'r', 'a', 'd', ' ', 'V', '1', '.', '0', 0, 0, 0, 0, 0, 0, 0, 0,  // header
    2, 0, 0, 0,                                                                           // R
    2, 0, 0, 0,                                                                           // S
    0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f,                                       // 0.1
    0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xc9, 0x3f,                                       // 0.2
    0xfc, 0xa9, 0xf1, 0xd2, 0x4d, 0x62, 0x50, 0x3f,                                       // 0.001
    0xfc, 0xa9, 0xf1, 0xd2, 0x4d, 0x62, 0x60, 0x3f,                                       // 0.002
    0xb8, 0x1e, 0x85, 0xeb, 0x51, 0xb8, 0xbe, 0x3f,                                       // 0.12
    0xa4, 0x70, 0x3d, 0x0a, 0xd7, 0xa3, 0xc0, 0x3f,                                       // 0.13
    0x29, 0x5c, 0x8f, 0xc2, 0xf5, 0x28, 0xcc, 0x3f,                                       // 0.22
    0xb8, 0x1e, 0x85, 0xeb, 0x51, 0xb8, 0xce, 0x3f,                                       // 0.24
};

// Adds a folder of its own to the table fixture. The name comes from the running test, so tests do
// not see each other's files.
class RadiusFileTest : public RadiusTableTest {
 protected:
  // The base set-up comes first so the module counts as initialised before a test touches the
  // table. Removing the folder clears what an aborted earlier run may have left, which would upset
  // the file counts.
  void SetUp() override {
    RadiusTableTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("sarvels_radius_") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // Permissions are given back before the removal because one test takes write access away, and
  // Windows does not delete read-only files. The error_code overloads keep a failed clean-up from
  // throwing, so the base tear-down still runs.
  void TearDown() override {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder_, error);
    RadiusTableTest::TearDown();
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // Binary mode stops Windows from turning a byte 0x0A into two. The stream closes on return,
  // before the caller opens the path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return PathOf(name);
  }

  // A file that cannot be opened reads as an empty vector, so a comparison with expected bytes
  // then fails.
  std::vector<uint8_t> Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Lists one level only and counts subfolders as entries too.
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

TEST_F(RadiusFileTest, FileWrittenOutByteByByteLoadsAndSavesIdentically) {
  const std::string path = Write("Radius.sys", TableAFileBytes);
  CE::LoadRadiusCorrTable(path, [] {});
  EXPECT_EQ(ReferencesOf(Table()), (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(ResolutionsOf(Table()), (std::vector<double>{0.001, 0.002}));
  EXPECT_EQ(ValuesOf(Table()), (std::vector<double>{0.12, 0.13, 0.22, 0.24}));
  EXPECT_EQ(CE::GetRadiusCorrTableFilename(), path);
  const std::string copy = PathOf("Copy.sys");
  CE::SaveRadiusCorrTable(copy);
  EXPECT_EQ(Read(copy), TableAFileBytes);
  EXPECT_EQ(CE::GetRadiusCorrTableFilename(), copy);
  // No temporary file stays behind.
  EXPECT_EQ(FilesInFolder().size(), 2u);
}

// The file holds table A with both axes reversed. Loading keeps 0.2 before 0.1; saving has to move
// rows and columns together to arrive at the bytes of table A.
TEST_F(RadiusFileTest, LoadKeepsTheStoredOrderAndSaveSortsBothAxes) {
  const std::string path = Write("Unsorted.sys", TImageBytes()
                                                     .Header("Res rad V1.0")
                                                     .Counts(2, 2)
                                                     .Doubles({0.2, 0.1, 0.002, 0.001, 0.24, 0.22, 0.13, 0.12})
                                                     .bytes);
  LoadRadiusCorrTable(path);
  EXPECT_EQ(ReferencesOf(Table()), (std::vector<double>{0.2, 0.1}));
  SaveRadiusCorrTable(path);
  EXPECT_EQ(Read(path), TableAFileBytes);
}

TEST_F(RadiusFileTest, HeaderBytesAfterTheTextAndTrailingBytesAreKeptAndIgnored) {
  std::vector<uint8_t> bytes = TableAFileBytes;
  // The text takes bytes 0 to 11 and its NUL byte 12, so byte 15 is padding: it does not affect
  // the header check, yet it comes back unchanged on saving.
  bytes[15] = 0x7F;
  bytes.insert(bytes.end(), {1, 2, 3});
  LoadRadiusCorrTable(Write("Trailing.sys", bytes));
  EXPECT_EQ(Table().ValueCount(), 4);
  const std::string copy = PathOf("Copy.sys");
  SaveRadiusCorrTable(copy);
  // The three extra bytes are not part of the table, so the copy ends after 92 bytes.
  bytes.resize(TableAFileBytes.size());
  EXPECT_EQ(Read(copy), bytes);
}

// A file may have an empty axis and then carries no values, only the entries of the other axis.
// Saving still sorts those, 0.3, 0.1 to 0.1, 0.3, and an empty table is written as header and two
// zero counts, 28 bytes.
TEST_F(RadiusFileTest, EmptyAxesLoadAndSave) {
  const std::vector<uint8_t> onlyReferences =
      TImageBytes().Header("Res rad V1.0").Counts(2, 0).Doubles({0.3, 0.1}).bytes;
  LoadRadiusCorrTable(Write("Refs.sys", onlyReferences));
  EXPECT_EQ(ReferencesOf(Table()), (std::vector<double>{0.3, 0.1}));
  EXPECT_EQ(Table().ValueCount(), 0);
  const std::string copy = PathOf("Copy.sys");
  SaveRadiusCorrTable(copy);
  EXPECT_EQ(Read(copy), TImageBytes().Header("Res rad V1.0").Counts(2, 0).Doubles({0.1, 0.3}).bytes);
  InitRadiusCorrection();
  SaveRadiusCorrTable(copy);
  EXPECT_EQ(Read(copy), TImageBytes().Header("Res rad V1.0").Counts(0, 0).bytes);
}

// Code -11 stands for a complete header field with the wrong content, -147 for a file that is too
// short or whose counts do not fit. The 19-byte file gives -147 because its header field is
// incomplete.
TEST_F(RadiusFileTest, MalformedFilesAreRefusedAndLeaveAnEmptyTable) {
  const std::vector<uint8_t>& a = TableAFileBytes;
  std::vector<uint8_t> noNul(a.begin(), a.end());
  // Fills the rest of the 20-byte field, so the right text is there but no NUL ends it.
  std::fill(noNul.begin() + 12, noNul.begin() + 20, 'X');
  std::vector<uint8_t> wrongHeader = a;
  wrongHeader[11] = '1';  // "Res rad V1.1"
  const auto header = [] { return TImageBytes().Header("Res rad V1.0"); };
  // The last rows aim at the size arithmetic: 46341 x 46341 = 2147488281 is just above 2147483647,
  // and 65536 x 65537 wraps to a harmless-looking 65536 in 32 bits.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t code;
  } cases[] = {
      {"empty file", {}, -147},
      {"19 bytes", std::vector<uint8_t>(a.begin(), a.begin() + 19), -147},
      {"wrong header", wrongHeader, -11},
      {"header without NUL", noNul, -11},
      {"27 bytes", std::vector<uint8_t>(a.begin(), a.begin() + 27), -147},
      {"negative S", header().Counts(2, -1).Doubles({0.1, 0.2}).bytes, -147},
      {"negative R", header().Counts(-2, 0).bytes, -147},
      {"truncated values", std::vector<uint8_t>(a.begin(), a.end() - 1), -147},
      {"huge R", header().Counts(std::numeric_limits<int32_t>::max(), 0).Doubles({0.1}).bytes, -147},
      {"huge R and S", header().Counts(std::numeric_limits<int32_t>::max(), 2).bytes, -147},
      {"R x S overflowing int32", header().Counts(65536, 65536).Doubles({1, 2, 3}).bytes, -147},
      {"R x S wrapping to 65536", header().Counts(65536, 65537).Doubles({1, 2, 3}).bytes, -147},
      {"R x S just above INT32_MAX", header().Counts(46341, 46341).bytes, -147},
  };
  const std::string good = Write("Good.sys", a);
  for (const auto& c : cases) {
    // Reloading a good table for each case proves that the failed load emptied it, and gives the
    // name check a known value.
    LoadRadiusCorrTable(good);
    EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(Write("Bad.sys", c.bytes)); }), c.code) << c.what;
    EXPECT_TRUE(Table().IsInitialised()) << c.what;
    EXPECT_EQ(Table().RefCount(), 0) << c.what;
    EXPECT_EQ(Table().ResCount(), 0) << c.what;
    EXPECT_EQ(Table().ValueCount(), 0) << c.what;
    EXPECT_EQ(RadiusCorrTableFilename(), good) << c.what;
  }
}

// A missing file and a folder both give -148, an empty name -140. The missing file also costs the
// table its contents, but the remembered name stays.
TEST_F(RadiusFileTest, FilesThatCannotBeOpenedForUpdate) {
  const std::string good = Write("Good.sys", TableAFileBytes);
  LoadRadiusCorrTable(good);
  EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(PathOf("Missing.sys")); }), -148);
  EXPECT_EQ(Table().ValueCount(), 0);
  fs::create_directory(folder_ / "Folder.sys");
  EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(PathOf("Folder.sys")); }), -148);
  EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(""); }), -140);
  EXPECT_EQ(RadiusCorrTableFilename(), good);
}

#ifndef _WIN32
// Reading a pipe that has no writer can wait forever, so a load that tried it would hang the test
// run. The expected code is -147, as for malformed content, not the -148 of a failed open.
TEST_F(RadiusFileTest, PipeInPlaceOfTheFileIsRefusedWithoutBlocking) {
  const std::string path = PathOf("Pipe.sys");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(path); }), -147);
  EXPECT_TRUE(Table().IsInitialised());
}

// A file put in place of another would normally get default permissions; the save has to carry
// over the old ones, here read and write for the owner and read for the group.
TEST_F(RadiusFileTest, ReplacedFileKeepsItsPermissions) {
  const std::string path = Write("Radius.sys", TableAFileBytes);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  LoadImage(TableBImage());
  SaveRadiusCorrTable(path);
  EXPECT_EQ(Read(path), TableBImage());
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

TEST_F(RadiusFileTest, ReadOnlyFileIsNeitherLoadedNorReplaced) {
  const std::string path = Write("ReadOnly.sys", TableAFileBytes);
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Some users, such as root, can write despite the missing permission, and the expected codes
  // would not appear. Opening with in and out together does not truncate the file.
  if (std::fstream(path, std::ios::in | std::ios::out).is_open())
    GTEST_SKIP() << "this user may write read-only files";
  EXPECT_EQ(CodeOf([&] { LoadRadiusCorrTable(path); }), -148);
  LoadImage(TableBImage());
  EXPECT_EQ(CodeOf([&] { SaveRadiusCorrTable(path); }), -160);
  EXPECT_EQ(Read(path), TableAFileBytes);
  // The refused save must not leave a temporary file next to the original.
  EXPECT_EQ(FilesInFolder().size(), 1u);
}

TEST_F(RadiusFileTest, FailedSaveKeepsTheOldFileAndTheName) {
  const std::string good = Write("Good.sys", TableAFileBytes);
  LoadRadiusCorrTable(good);
  // Puts table B in memory without changing the remembered name, so a wrongly written Good.sys
  // would differ from table A.
  LoadImage(TableBImage());
  EXPECT_EQ(CodeOf([&] { SaveRadiusCorrTable(PathOf("Missing folder/Radius.sys")); }), -160);
  fs::create_directory(folder_ / "Folder.sys");
  EXPECT_EQ(CodeOf([&] { SaveRadiusCorrTable(PathOf("Folder.sys")); }), -160);
  EXPECT_EQ(CodeOf([&] { SaveRadiusCorrTable(""); }), -140);
  EXPECT_EQ(RadiusCorrTableFilename(), good);
  EXPECT_EQ(Read(good), TableAFileBytes);
  // Good.sys and Folder.sys, nothing else.
  EXPECT_EQ(FilesInFolder().size(), 2u);
  // A save over an existing file replaces it whole.
  SaveRadiusCorrTable(good);
  // Table B takes 52 bytes and table A 92, so leftovers of the longer file would show here.
  EXPECT_EQ(Read(good), TableBImage());
}

// Outside Windows a backslash is an ordinary character in a file name, so the calls have to
// convert it to reach the subfolder. Reading through a path built by the library confirms where
// the file landed, while the remembered name keeps the caller's spelling.
TEST_F(RadiusFileTest, BackslashSeparatedNamesWork) {
  fs::create_directory(folder_ / "sub");
  const std::string name = folder_.string() + "\\sub\\Radius.sys";
  LoadImage(TableAImage());
  SaveRadiusCorrTable(name);
  EXPECT_EQ(Read((folder_ / "sub" / "Radius.sys").string()), TableAFileBytes);
  InitRadiusCorrection();
  LoadRadiusCorrTable(name);
  EXPECT_EQ(Table().ValueCount(), 4);
  EXPECT_EQ(RadiusCorrTableFilename(), name);
}

// Unlike a failed load, a drop also clears the file name and leaves the header text empty.
TEST_F(RadiusFileTest, DropEmptiesTableAndName) {
  LoadRadiusCorrTable(Write("Good.sys", TableAFileBytes));
  CE::DropRadiusCorrTable([] {});
  EXPECT_EQ(Table().ValueCount(), 0);
  EXPECT_EQ(Table().Header()[0], '\0');
  EXPECT_EQ(CE::GetRadiusCorrTableFilename(), "");
}

}  // namespace
