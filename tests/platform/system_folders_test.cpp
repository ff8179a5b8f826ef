/*
 * Checks the lookups of the running program's path and of the application data folder. The
 * expected paths use backslashes on Linux as well, so one suffix check serves both platforms. The
 * data folder has a test per platform, and the Linux one sets the environment that decides the
 * result.
 */
#include "platform/system_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "support/scoped_variable.h"

namespace {

using namespace platform;

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(HostExecutablePath, NamesThisTestProgram) {
  const std::u16string path = HostExecutablePath();
#ifdef _WIN32
  // Adding 32 to A to Z folds the case, so the check does not depend on how the file name is
  // capitalised.
  std::u16string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  EXPECT_TRUE(EndsWith(lower, u"\\test_platform.exe")) << path.size();
#else
  EXPECT_TRUE(EndsWith(path, u"\\test_platform")) << path.size();
#endif
  EXPECT_TRUE(PathExists(path));
  EXPECT_FALSE(FolderExists(path));
}

#ifdef _WIN32
TEST(CommonAppDataFolder, IsAnExistingAbsoluteFolder) {
  const std::u16string folder = CommonAppDataFolder();
  // Fatal, because the checks below index into the string.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder[1], u':');
  EXPECT_NE(folder.back(), u'\\');
  EXPECT_TRUE(FolderExists(folder));
}
#else
TEST(CommonAppDataFolder, IsTheUsersDataFolderOnLinux) {
  ScopedVariable home("HOME", "/home/tester");
  {
    ScopedVariable data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(CommonAppDataFolder(), u"\\srv\\data");
  }
  // Relative, empty and null values all fall back to HOME. The cast gives the list one element
  // type.
  for (const char* ignored : {"relative/data", "", static_cast<const char*>(nullptr)}) {
    ScopedVariable data("XDG_DATA_HOME", ignored);
    EXPECT_EQ(CommonAppDataFolder(), u"\\home\\tester\\.local\\share");
  }
}
#endif

}  // namespace
