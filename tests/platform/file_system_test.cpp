/*
 * Exercises the file functions on real temporary folders, with setup and checks done through the
 * standard library or system calls so that the functions are not judged by themselves. Reading
 * reports one of three outcomes: Read, Missing or Refused. Replacing a file is all or nothing: the
 * target holds either the old or the new content, and no helper file stays behind. The two ways of
 * writing treat links differently: ReplaceFileContents swaps the link for a new file, while
 * OpenFileForWriting refuses it on Linux. Platform-specific rules are tested under _WIN32 or its
 * opposite.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/no_waiting.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;
using namespace platform;

#ifdef _WIN32
// Narrows each unit to a char for failure messages, which is enough for the ASCII names used here.
std::string Printable(std::u16string_view text) { return std::string(text.begin(), text.end()); }
#endif

// Works on a copy, so a test can use both spellings of one path.
std::u16string WithSlashes(std::u16string path) {
  for (char16_t& c : path) c = c == u'\\' ? u'/' : c;
  return path;
}

TEST(PathTests, AreLiteralAndAcceptBothSeparators) {
  TempFolder temp;
  fs::create_directory(temp.Native(u"sub"));
  WriteBytes(temp.Native(u"ab.mpr"), "x");
  for (const std::u16string& root : {temp.Path(), WithSlashes(temp.Path())}) {
    EXPECT_TRUE(FolderExists(root + u"\\sub"));
    // A trailing separator does not change the answer for a folder.
    EXPECT_TRUE(FolderExists(root + u"/sub/"));
    EXPECT_TRUE(PathExists(root + u"/sub"));  // a folder counts as an entry
    EXPECT_TRUE(PathExists(root + u"\\ab.mpr"));
    EXPECT_FALSE(FolderExists(root + u"\\ab.mpr"));
    EXPECT_FALSE(PathExists(root + u"\\missing"));
  }
  // Patterns name no file, although ab.mpr would match them.
  EXPECT_FALSE(PathExists(temp.Child(u"*.mpr")));
  EXPECT_FALSE(PathExists(temp.Child(u"a?.mpr")));
  EXPECT_FALSE(FolderExists(temp.Path() + u"\\s*"));
  EXPECT_FALSE(PathExists(u""));
  // A function that passed the text on as a C string would stop at the zero character, see ab.mpr
  // and wrongly report that it exists.
  EXPECT_FALSE(PathExists(temp.Child(u"ab.mpr") + std::u16string(1, u'\0') + u"x"));
}

TEST(CreateFolderTree, CreatesEveryMissingParentAndAcceptsExistingFolders) {
  TempFolder temp;
  // Mixes both separators, doubles one and ends with one; the result must still be the plain chain
  // a, b, c.
  const std::u16string deep = temp.Path() + u"\\a/b\\\\c\\";
  EXPECT_TRUE(CreateFolderTree(deep));
  EXPECT_TRUE(fs::is_directory(temp.Native(u"a/b/c")));
  // Success means that the folder exists afterwards, not that this call created it, so callers may
  // repeat it.
  EXPECT_TRUE(CreateFolderTree(deep));  // already there
  EXPECT_TRUE(CreateFolderTree(temp.Path()));

  WriteBytes(temp.Native(u"file"), "x");
  // A file in the place of the last folder or of a parent makes the call fail.
  EXPECT_FALSE(CreateFolderTree(temp.Child(u"file")));
  EXPECT_FALSE(CreateFolderTree(temp.Child(u"file\\below")));
  EXPECT_FALSE(CreateFolderTree(u""));
}

#ifndef _WIN32
TEST(CreateFolderTree, MakesFoldersPrivateToTheUserOnLinux) {
  TempFolder temp;
  ASSERT_TRUE(CreateFolderTree(temp.Child(u"Pellwick\\Orvanta\\Debug")));
  // Each level is checked, because a parent created along the way could otherwise keep wider
  // permissions than the last folder.
  for (const char* folder : {"Pellwick", "Pellwick/Orvanta", "Pellwick/Orvanta/Debug"}) {
    struct stat info;
    ASSERT_EQ(::stat(temp.Native(u"").append(folder).c_str(), &info), 0);
    // The mask 0777 drops the file-type bits, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
}
#endif

TEST(ListFilesWithExtension, FindsFilesOfTheExtensionInAnyCaseSortedByName) {
  TempFolder temp;
  // The last four must not be found: .mpr is not at the end, is absent, is only the start of a
  // longer extension, or lacks its dot. The first three are created out of order to test the
  // sorting.
  for (const char16_t* name : {u"b.mpr", u"A.MPR", u"c.Mpr", u"d.mpr.bak", u"e.txt", u"x.mprx", u"mpr"}) {
    WriteBytes(temp.Native(name), "x");
  }
  // A folder is left out even when its name ends in the extension.
  fs::create_directory(temp.Native(u"folder.mpr"));
  const std::vector<std::u16string> expected = {u"A.MPR", u"b.mpr", u"c.Mpr"};
  EXPECT_EQ(ListFilesWithExtension(temp.Path(), u".mpr"), expected);
  EXPECT_EQ(ListFilesWithExtension(temp.Path() + u"\\", u".mpr"), expected);
  // The case of the requested extension does not matter either.
  EXPECT_EQ(ListFilesWithExtension(WithSlashes(temp.Path()) + u"/", u".MPR"), expected);
  // A missing folder gives an empty list, which the caller cannot tell from a folder without
  // matches.
  EXPECT_TRUE(ListFilesWithExtension(temp.Child(u"missing"), u".mpr").empty());
}

TEST(WholeFiles, ReadAndReplaceEveryByteValue) {
  TempFolder temp;
  std::string bytes;
  // The 256 values include zero, line feed, carriage return and 0x1A, which text mode or C-string
  // handling could change or cut off.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const std::u16string file = temp.Child(u"data.bin");
  EXPECT_EQ(ReadRegularFile(file).status, FileReadStatus::Missing);
  // A missing folder on the way counts as Missing too, the same as a missing file.
  EXPECT_EQ(ReadRegularFile(temp.Child(u"missing\\data.bin")).status, FileReadStatus::Missing);
  ASSERT_TRUE(ReplaceFileContents(file, bytes.data(), bytes.size()));
  EXPECT_EQ(ReadBytes(temp.Native(u"data.bin")), bytes);
  const TFileRead read = ReadRegularFile(file);
  EXPECT_EQ(read.status, FileReadStatus::Read);
  EXPECT_EQ(read.bytes, bytes);

  // The new content is shorter than the 256 bytes before it; none of the old tail may remain.
  ASSERT_TRUE(ReplaceFileContents(WithSlashes(file), "short", 5));
  EXPECT_EQ(ReadRegularFile(file).bytes, "short");
  // A null pointer is accepted together with size 0 and gives an empty file.
  ASSERT_TRUE(ReplaceFileContents(file, nullptr, 0));
  // An empty file is reported as Read, so callers must look at the status, not at the bytes, to
  // tell it from a missing one.
  EXPECT_EQ(ReadRegularFile(file).status, FileReadStatus::Read);
  EXPECT_EQ(ReadRegularFile(file).bytes, "");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Native()), fs::directory_iterator()), 1);

  EXPECT_FALSE(ReplaceFileContents(temp.Child(u"missing\\data.bin"), "x", 1));
  EXPECT_FALSE(ReplaceFileContents(temp.Path(), "x", 1));  // a folder
  // Something is there but is not a regular file, hence Refused and not Missing.
  EXPECT_EQ(ReadRegularFile(temp.Path()).status, FileReadStatus::Refused);
}

TEST(WholeFiles, AFileOverTheSizeLimitIsRefused) {
  TempFolder temp;
  WriteBytes(temp.Native(u"five"), "12345");
  // The limit is inclusive: 5 bytes pass a limit of 5 and fail a limit of 4.
  EXPECT_EQ(ReadRegularFile(temp.Child(u"five"), 5).bytes, "12345");
  const TFileRead read = ReadRegularFile(temp.Child(u"five"), 4);
  EXPECT_EQ(read.status, FileReadStatus::Refused);
  // A refused file yields no partial content.
  EXPECT_EQ(read.bytes, "");
}

// Read-only for root as well: the permission bits (the read-only attribute on
// Windows) count, not only what the caller may write.
TEST(WholeFiles, ReplacingAReadOnlyFileFailsAndKeepsIt) {
  TempFolder temp;
  WriteBytes(temp.Native(u"locked"), "old");
  fs::permissions(temp.Native(u"locked"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Replacing by a rename would succeed on Linux whatever the file's own permissions, so the
  // function has to look at them itself.
  EXPECT_FALSE(ReplaceFileContents(temp.Child(u"locked"), "new", 3));
  fs::permissions(temp.Native(u"locked"), fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(temp.Native(u"locked")), "old");
  // The failed attempt must leave no helper file beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Native()), fs::directory_iterator()), 1);
}

TEST(WholeFiles, ABareNameIsAFileOfTheCurrentFolder) {
  TempFolder temp;
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process. It is put back right after the two calls that
  // depend on it, and before the temporary folder is removed, which Windows would not allow for a
  // current folder.
  fs::current_path(temp.Native());
  const std::u16string absolute = AbsolutePath(u"bare.ini");
  const std::u16string relative = AbsolutePath(u"sub\\x.ini");
  fs::current_path(previous);
  EXPECT_EQ(fs::path(WithSlashes(absolute)), temp.Native(u"bare.ini"));
  EXPECT_EQ(fs::path(WithSlashes(relative)), temp.Native(u"sub/x.ini"));
  // A path that is already absolute comes back unchanged, with its backslashes.
  EXPECT_EQ(AbsolutePath(temp.Child(u"x.ini")), temp.Child(u"x.ini"));
  // Empty input stays empty and does not turn into the current folder.
  EXPECT_EQ(AbsolutePath(u""), u"");
}

#ifdef _WIN32
// Where the system lets a test make symbolic links (Wine, a developer mode).
TEST(WholeFiles, ALinkOutOfItsFolderIsNeitherReadNorWrittenThrough) {
  TempFolder temp, outside;
  WriteBytes(outside.Native(u"secret"), "secret");
  const std::u16string linkPath = temp.Child(u"link");
  const std::u16string targetPath = outside.Child(u"secret");
  // wchar_t has 16 bits on Windows, so copying unit by unit keeps the UTF-16 text intact.
  const std::wstring link(linkPath.begin(), linkPath.end());
  const std::wstring target(targetPath.begin(), targetPath.end());
  // Creating a link can need a privilege; without it the test is skipped, not failed.
  if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "no symbolic links here";
  }
  // The link exists, yet its target lies outside the folder, so it is reported as if nothing were
  // there.
  EXPECT_EQ(ReadRegularFile(temp.Child(u"link")).status, FileReadStatus::Missing);
  // The new file takes the place of the link, which is why the target outside keeps its content.
  ASSERT_TRUE(ReplaceFileContents(temp.Child(u"link"), "new", 3));
  EXPECT_EQ(ReadBytes(temp.Native(u"link")), "new");
  EXPECT_EQ(ReadBytes(outside.Native(u"secret")), "secret");
}

TEST(WholeFiles, ReservedDeviceNamesAreNoFiles) {
  TempFolder temp;
  // A device name counts in any case, with any extension and even with spaces before the dot.
  for (const char16_t* device : {u"NUL", u"nul.mpr", u"CON.txt", u"AUX", u"PRN", u"COM1.ini", u"LPT9", u"NUL  .x"}) {
    EXPECT_EQ(ReadRegularFile(temp.Child(device)).status, FileReadStatus::Refused) << Printable(device);
    EXPECT_FALSE(ReplaceFileContents(temp.Child(device), "x", 1));
    EXPECT_EQ(OpenFile(temp.Child(device), "rb"), nullptr);
  }
  EXPECT_EQ(ReadRegularFile(u"\\\\.\\NUL").status, FileReadStatus::Refused);
  // Names that only begin like a device are files.
  for (const char16_t* name : {u"NULL", u"CONSOLE.ini", u"COM10", u"xNUL"}) {
    // COM10 is an ordinary name because the reserved ones end in a single digit, and xNUL because
    // the device name must come first.
    ASSERT_TRUE(ReplaceFileContents(temp.Child(name), "x", 1));
    EXPECT_EQ(ReadRegularFile(temp.Child(name)).status, FileReadStatus::Read);
  }
}
#else
TEST(WholeFiles, AFailedWriteKeepsTheOldFileOnLinux) {
  TempFolder temp;
  WriteBytes(temp.Native(u"keep"), "old content");
  // A file-size limit makes the write of the new content fail part of the way.
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // privileges.
  rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string longer(100, 'n');
  // The result is stored and checked after the limit is lifted, since a failure report written to
  // a file would run into the limit as well.
  const bool replaced = ReplaceFileContents(temp.Child(u"keep"), longer.data(), longer.size());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(ReadBytes(temp.Native(u"keep")), "old content");
  // The partly written new content must be gone as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Native()), fs::directory_iterator()), 1);
}

// A link at the target is replaced by the new file: the file it named stays as it was.
TEST(WholeFiles, ReplacingASymbolicLinkReplacesTheLinkItself) {
  TempFolder temp, outside;
  WriteBytes(outside.Native(u"real"), "old");
  fs::create_symlink(outside.Native(u"real"), temp.Native(u"link"));
  ASSERT_TRUE(ReplaceFileContents(temp.Child(u"link"), "new", 3));
  // Reading through the link would also give "new", so this check is what proves that the link
  // itself was replaced.
  EXPECT_FALSE(fs::is_symlink(temp.Native(u"link")));
  EXPECT_EQ(ReadBytes(temp.Native(u"link")), "new");
  EXPECT_EQ(ReadBytes(outside.Native(u"real")), "old");
}

TEST(WholeFiles, ALinkIsReadOnlyToAFileOfItsOwnFolder) {
  TempFolder temp, outside;
  fs::create_directory(temp.Native(u"sub"));
  WriteBytes(outside.Native(u"secret"), "secret");
  WriteBytes(temp.Native(u"sub/own"), "own");
  fs::create_symlink(outside.Native(u"secret"), temp.Native(u"out"));
  // A relative target that leads to a file below the link's own folder is followed.
  fs::create_symlink("sub/own", temp.Native(u"below"));
  fs::create_symlink("../own", temp.Native(u"sub/up"));
  // A link to nothing is Missing, like an absent file.
  fs::create_symlink("nothing", temp.Native(u"dangling"));
  EXPECT_EQ(ReadRegularFile(temp.Child(u"out")).status, FileReadStatus::Missing);
  EXPECT_EQ(ReadRegularFile(temp.Child(u"below")).bytes, "own");
  EXPECT_EQ(ReadRegularFile(temp.Child(u"sub\\up")).status, FileReadStatus::Missing);
  EXPECT_EQ(ReadRegularFile(temp.Child(u"dangling")).status, FileReadStatus::Missing);
}

TEST(WholeFiles, FifosAndDevicesAreRefusedWithoutWaiting) {
  TempFolder temp;
  // Opening a FIFO for reading normally blocks until a writer appears, so a careless open would
  // hang here.
  ASSERT_EQ(::mkfifo(temp.Native(u"fifo").c_str(), 0600), 0);
  fs::create_symlink(temp.Native(u"fifo"), temp.Native(u"to_fifo"));
  ExpectNoWaiting([&] {
    // The chain is true only if every call refuses its path: the FIFO directly and through a link,
    // and a device that would deliver zeros without end.
    return ReadRegularFile(temp.Child(u"fifo")).status == FileReadStatus::Refused &&
           ReadRegularFile(temp.Child(u"to_fifo")).status == FileReadStatus::Refused &&
           ReadRegularFile(u"/dev/zero").status == FileReadStatus::Refused &&
           OpenFile(temp.Child(u"fifo"), "r+b") == nullptr && OpenFile(u"/dev/zero", "rb") == nullptr &&
           !ReplaceFileContents(temp.Child(u"fifo"), "x", 1);
  });
}
#endif

TEST(OpenFileForWriting, TruncatesOrKeepsAnExistingFile) {
  TempFolder temp;
  WriteBytes(temp.Native(u"dump"), "old content");
  // Keep means that an existing file is an error: the result is null and the content stays.
  EXPECT_EQ(OpenFileForWriting(temp.Child(u"dump"), WriteMode::Binary, ExistingFile::Keep), nullptr);
  EXPECT_EQ(ReadBytes(temp.Native(u"dump")), "old content");

  // Replace empties the file on opening; the caller owns the returned handle and must close it.
  std::FILE* file = OpenFileForWriting(temp.Child(u"dump"), WriteMode::Binary, ExistingFile::Replace);
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  std::fclose(file);
  EXPECT_EQ(ReadBytes(temp.Native(u"dump")), "new");

  // With Keep a file that does not exist yet is created.
  file = OpenFileForWriting(temp.Child(u"fresh"), WriteMode::Text, ExistingFile::Keep);
  ASSERT_NE(file, nullptr);
  std::fputs("a\n", file);
  std::fclose(file);
#ifdef _WIN32
  // Text mode turns the line feed into carriage return and line feed on Windows; elsewhere it is
  // written as it is.
  EXPECT_EQ(ReadBytes(temp.Native(u"fresh")), "a\r\n");
#else
  EXPECT_EQ(ReadBytes(temp.Native(u"fresh")), "a\n");
#endif
  EXPECT_EQ(OpenFileForWriting(temp.Path(), WriteMode::Binary, ExistingFile::Replace), nullptr);  // a folder
}

#ifndef _WIN32
TEST(OpenFileForWriting, NeverFollowsASymbolicLinkOnLinux) {
  TempFolder temp;
  WriteBytes(temp.Native(u"victim"), "precious");
  fs::create_symlink(temp.Native(u"victim"), temp.Native(u"dump"));
  // Both modes refuse the link: Replace must not empty the file behind it.
  for (const ExistingFile existing : {ExistingFile::Replace, ExistingFile::Keep}) {
    EXPECT_EQ(OpenFileForWriting(temp.Child(u"dump"), WriteMode::Binary, existing), nullptr);
  }
  EXPECT_EQ(ReadBytes(temp.Native(u"victim")), "precious");

  std::FILE* file = OpenFileForWriting(temp.Child(u"new"), WriteMode::Binary, ExistingFile::Replace);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  struct stat info;
  ASSERT_EQ(::stat(temp.Native(u"new").c_str(), &info), 0);
  // A newly created file can be read and written by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
#endif

}  // namespace
