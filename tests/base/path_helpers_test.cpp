/*
 * Checks how paths are cut into drive, folder, name and extension and how the other helpers build
 * on these parts. The work is done on the text alone, so none of the paths has to exist. The
 * tables hold the expected parts beside each path, and paths that cannot be split have their own
 * cases.
 */
#include "base/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text_convert.h"

namespace {

struct SplitCase {
  std::u16string path, drive, folder, name, extension;
};

// In these cases the four parts joined together give the path again, so no character is lost. A
// dot counts only after the last separator: "dir.x\file" has no extension. A name that starts with
// its only dot is all extension, and a server path has no drive.
TEST(SplitPath, SplitsAtTheDriveTheLastSeparatorAndTheLastDot) {
  const SplitCase cases[] = {
      {u"C:\\data\\prog.mpr", u"C:", u"\\data\\", u"prog", u".mpr"},
      {u"C:/data/prog.mpr", u"C:", u"/data/", u"prog", u".mpr"},
      {u"a\\b/c.d.e", u"", u"a\\b/", u"c.d", u".e"},
      {u"dir.x\\file", u"", u"dir.x\\", u"file", u""},
      {u".hidden", u"", u"", u"", u".hidden"},
      {u"file.", u"", u"", u"file", u"."},
      {u"C:x", u"C:", u"", u"x", u""},
      {u"..\\x", u"", u"..\\", u"x", u""},
      {u"\\\\server\\share\\f.txt", u"", u"\\\\server\\share\\", u"f", u".txt"},
      {u"folder\\", u"", u"folder\\", u"", u""},
      {u"", u"", u"", u"", u""},
  };
  for (const SplitCase& c : cases) {
    // The question marks reveal an output that was never written, which matters where the expected
    // part is empty.
    std::u16string drive = u"?", folder = u"?", name = u"?", extension = u"?";
    EXPECT_TRUE(SplitPath(c.path, &drive, &folder, &name, &extension));
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
  }
}

TEST(SplitPath, FailsWithEmptyOutputsForAComponentBeyond255) {
  const std::u16string long255(255, u'a'), long256(256, u'a');
  std::u16string drive, folder, name, extension;
  // Each part is filled to exactly 255 with its separator or dot counted: the folder is 254
  // letters and a backslash, the extension a dot and 254 letters.
  EXPECT_TRUE(SplitPath(u"C:" + long255.substr(1) + u"\\" + long255 + u"." + long255.substr(1), &drive, &folder,
                        &name, &extension));
  EXPECT_EQ(folder.size(), 255u);
  EXPECT_EQ(name.size(), 255u);
  EXPECT_EQ(extension.size(), 255u);

  // One part is too long in each path: the folder with 257, the name with 256, the extension with
  // 257.
  for (const std::u16string& path : {long256 + u"\\x.y", u"C:\\" + long256 + u".y", u"x." + long256}) {
    drive = folder = name = extension = u"?";
    EXPECT_FALSE(SplitPath(path, &drive, &folder, &name, &extension));
    // All four outputs are emptied, even those whose own part would have fitted.
    EXPECT_EQ(drive + folder + name + extension, u"");
  }
  // Null is allowed for outputs the caller does not want.
  EXPECT_TRUE(SplitPath(u"a\\b.c", nullptr, nullptr, nullptr, nullptr));
}

TEST(PathParts, ExtractAndChangeThePartsOfAPath) {
  struct Case {
    std::u16string path, filePath, fileName, baseName, withIni;
  };
  const std::u16string tooLong = u"C:\\x\\" + std::u16string(256, u'n') + u".mpr";
  // A bare drive is the odd case: "C:prog" gives the folder "C:\" with a backslash added, while
  // changing the extension leaves the front of the path as it was. With an empty name the
  // extension is simply appended, as in "dir\.ini".
  const Case cases[] = {
      {u"C:\\data\\prog.mpr", u"C:\\data\\", u"prog.mpr", u"prog", u"C:\\data\\prog.ini"},
      {u"C:\\x\\SlopeX.dat", u"C:\\x\\", u"SlopeX.dat", u"SlopeX", u"C:\\x\\SlopeX.ini"},
      {u"a/b/c.txt", u"a/b/", u"c.txt", u"c", u"a/b/c.ini"},
      {u"Tool", u"", u"Tool", u"Tool", u"Tool.ini"},
      {u"C:prog", u"C:\\", u"prog", u"prog", u"C:prog.ini"},
      {u"dir\\", u"dir\\", u"", u"", u"dir\\.ini"},
      {tooLong, u"", u"", u"", tooLong},  // cannot be split: "" or the path unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFileBaseName(c.path), c.baseName);
    EXPECT_EQ(ChangeFileExt(c.path, u".ini"), c.withIni);
  }
}

TEST(ExtractFileName, NeverLeavesAFolderPartInANameFromOutside) {
  struct Case {
    std::u16string path, name;
  };
  // A name made up only of "." or ".." comes back empty, since appended to a folder it would mean
  // that folder or its parent. Dots beside other characters, as in "..x", are an ordinary name.
  const Case cases[] = {
      {u"..\\x", u"x"},   {u"../x", u"x"},   {u"C:x", u"x"},     {u"C:\\..\\..\\x.mpr", u"x.mpr"},
      {u"..", u""},       {u".", u""},       {u"a\\..", u""},    {u"a/.", u""},
      {u"D:..", u""},     {u"..x", u"..x"},  {u"x..", u"x.."},
  };
  for (const Case& c : cases) {
    const std::u16string name = ExtractFileName(c.path);
    EXPECT_EQ(name, c.name);
    // Without separators or a colon the result cannot lead out of the folder it is appended to.
    EXPECT_EQ(name.find_first_of(u"\\/:"), std::u16string::npos);
  }
  // The name rule of the program files: any folder and extension give Tool.mpr.
  EXPECT_EQ(WideToAnsi(ChangeFileExt(ExtractFileName(AnsiToWide("D:\\other\\Tool.ini")), u".mpr")), "Tool.mpr");
}

}  // namespace
