/*
 * Checks the file and folder helpers against a real temporary folder. Fixtures are made and read
 * back with the standard library or the byte helpers, so that a helper under test is not judged
 * only by its own counterpart. Failures show as false or -1, not as exceptions.
 */
#include "base/file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/path_helpers.h"
#include "platform/system_folders.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(DirectoryExists, AnswersTheSameWithAndWithoutATrailingSeparator) {
  TempFolder temp;
  fs::create_directory(temp.Native(u"sub"));
  WriteBytes(temp.Native(u"file"), "x");
  // A trailing separator must not change the answer either way: "sub\" is still a folder and
  // "file\" is still none.
  for (const char16_t* end : {u"", u"\\", u"/"}) {
    EXPECT_TRUE(DirectoryExists(temp.Child(u"sub") + end));
    EXPECT_FALSE(DirectoryExists(temp.Child(u"file") + end));
    EXPECT_FALSE(DirectoryExists(temp.Child(u"missing") + end));
  }
  EXPECT_FALSE(DirectoryExists(u""));
  // As a search pattern "s*" would match "sub", so false proves that the text is taken literally.
  EXPECT_FALSE(DirectoryExists(temp.Child(u"s*")));
}

TEST(ForceDirectory, CreatesTheFolderWithItsParents) {
  TempFolder temp;
  const std::u16string folder = temp.Child(u"Pellwick\\Orvanta\\Debug\\");
  EXPECT_TRUE(ForceDirectory(folder));
  EXPECT_TRUE(DirectoryExists(folder));
  // Asking again for a folder that exists is a success, so callers need no test of their own
  // beforehand.
  EXPECT_TRUE(ForceDirectory(folder));
  EXPECT_FALSE(ForceDirectory(u""));
}

TEST(FileExists, TestsTheLiteralPath) {
  TempFolder temp;
  WriteBytes(temp.Native(u"prog.mpr"), "x");
  EXPECT_TRUE(FileExists(temp.Child(u"prog.mpr")));
  EXPECT_TRUE(FileExists(temp.Path()));  // a folder counts
  // Both wildcard names would find prog.mpr if they reached a pattern search.
  EXPECT_FALSE(FileExists(temp.Child(u"*.mpr")));
  EXPECT_FALSE(FileExists(temp.Child(u"prog.mp?")));
  EXPECT_FALSE(FileExists(temp.Child(u"other.mpr")));
  EXPECT_FALSE(FileExists(u""));
}

TEST(FileData, LengthReadAndWrite) {
  TempFolder temp;
  const std::u16string file = temp.Child(u"data.bin");
  EXPECT_EQ(GetFileLength(file), -1);
  char buffer[16] = {};
  EXPECT_EQ(ReadFileData(file, buffer, 16), -1);

  // The zero byte would cut a text short, and the line end bytes would change under text mode
  // translation. Getting all 5 back shows that the data is handled as raw bytes.
  const char content[] = {'a', '\0', '\r', '\n', '\xFF'};
  EXPECT_EQ(WriteFileData(file, content, 5), 5);
  EXPECT_EQ(ReadBytes(temp.Native(u"data.bin")), std::string(content, 5));
  EXPECT_EQ(GetFileLength(file), 5);
  EXPECT_EQ(ReadFileData(file, buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), std::string(content, 5));
  // A buffer smaller than the file is filled and counts as a success; only a null buffer or a size
  // of 0 gives -1.
  EXPECT_EQ(ReadFileData(file, buffer, 2), 2);
  EXPECT_EQ(ReadFileData(file, nullptr, 2), -1);
  EXPECT_EQ(ReadFileData(file, buffer, 0), -1);

  EXPECT_EQ(WriteFileData(file, nullptr, 3), -1);
  EXPECT_EQ(WriteFileData(file, content, 0), -1);
  EXPECT_EQ(WriteFileData(file, "xy", 2), 2);  // replaces the longer content whole
  EXPECT_EQ(ReadBytes(temp.Native(u"data.bin")), "xy");
  // Writing does not create missing parent folders; that is left to ForceDirectory.
  EXPECT_EQ(WriteFileData(temp.Child(u"missing\\data.bin"), "xy", 2), -1);
  EXPECT_EQ(GetFileLength(temp.Path()), -1);  // a folder has no length
}

TEST(GetApplicationPath, IsTheFolderOfTheHostProgram) {
  const std::u16string folder = GetApplicationPath();
  // Stops the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == u'\\' || folder.back() == u'/');
  EXPECT_EQ(folder, ExtractFilePath(platform::HostExecutablePath()));
  EXPECT_TRUE(DirectoryExists(folder));
}

}  // namespace
