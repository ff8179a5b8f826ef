/*
 * Checks CIniFile against real files, comparing bytes on disk as well as values read back. Writes
 * and erases stay pending in the object, where its own reads already see them, until UpdateFile
 * puts them into the file. An object that goes away without UpdateFile leaves the file as it was.
 * Reads fall back to the caller's default, with rules that differ between integers, floats,
 * booleans and texts.
 */
#include "api/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"
#include "base/text_convert.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// One INI file in a fresh folder, written byte by byte (or absent).
class IniFileFixture {
 public:
  // Without an argument no file is created, whereas an empty text creates a file of zero bytes;
  // the erase tests need both.
  explicit IniFileFixture(std::optional<std::string_view> content = std::nullopt) {
    if (content) WriteBytes(Native(), *content);
  }
  std::u16string Path() const { return temp_.Child(u"test.ini"); }
  fs::path Native() const { return temp_.Native(u"test.ini"); }
  const TempFolder& Folder() const { return temp_; }
  // Returns nullopt for an absent file, so that a test can tell it from an empty one.
  std::optional<std::string> Content() const {
    if (!fs::exists(Native())) return std::nullopt;
    return ReadBytes(Native());
  }

 private:
  TempFolder temp_;
};

// Floats are written with six significant digits and no trailing zeros: 123456789.0 becomes
// 1.23457e+08 and -2.0 becomes -2. Sections and keys keep the order and the spelling of their
// first write, so the later write to "a" and "INT" only changes the value of the line "int" under
// [A].
TEST(CIniFileWrite, CreatesFileAndSectionsWithNumbersInTheirFormats) {
  const IniFileFixture fixture;
  CIniFile ini(fixture.Path());
  ini.WriteInteger(u"A", u"int", -5);
  ini.WriteFloat(u"A", u"milli", 0.001);
  ini.WriteFloat(u"A", u"whole", -2.0);
  ini.WriteFloat(u"A", u"small", 0.00001);
  ini.WriteFloat(u"A", u"large", 123456789.0);
  ini.WriteFloat(u"A", u"half", 2.5);
  ini.WriteBool(u"B", u"yes", true);
  ini.WriteBool(u"B", u"no", false);
  ini.WriteString(u"B", u"text", u"some text");
  EXPECT_TRUE(ini.WriteInteger(u"a", u"INT", 7));  // an existing key, in any case
  EXPECT_FALSE(fixture.Content().has_value());  // nothing reaches the file before UpdateFile
  // The pending value is read although the file does not exist yet.
  EXPECT_EQ(ini.ReadInteger(u"A", u"int", 0), 7);
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(fixture.Content(),
            "[A]\r\nint=7\r\nmilli=0.001\r\nwhole=-2\r\nsmall=1e-05\r\nlarge=1.23457e+08\r\nhalf=2.5\r\n"
            "[B]\r\nyes=1\r\nno=0\r\ntext=some text\r\n");
}

TEST(CIniFileWrite, EmptySectionOrKeyWritesNothing) {
  const IniFileFixture fixture;
  CIniFile ini(fixture.Path());
  // Each writer reports the refusal through its result. Nothing is left pending, so the update
  // below succeeds without creating a file.
  EXPECT_FALSE(ini.WriteString(u"", u"k", u"v"));
  EXPECT_FALSE(ini.WriteString(u"A", u"", u"v"));
  EXPECT_FALSE(ini.WriteInteger(u"", u"k", 1));
  EXPECT_FALSE(ini.WriteFloat(u"A", u"", 1.0));
  EXPECT_FALSE(ini.WriteBool(u"", u"", true));
  EXPECT_TRUE(ini.UpdateFile());  // nothing to write
  EXPECT_FALSE(fixture.Content().has_value());
}

TEST(CIniFileWrite, IntoAMissingFolderFailsWithoutCreatingIt) {
  const IniFileFixture fixture;
  const std::u16string path = fixture.Folder().Child(u"missing\\test.ini");
  CIniFile ini(path);
  ini.WriteString(u"A", u"k", u"v");  // taken or refused at once: the update fails either way
  ini.WriteInteger(u"A", u"n", 1);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_FALSE(fs::exists(fixture.Folder().Native(u"missing")));
  // A second object has no pending writes of its own, so the default shows that nothing was stored
  // at this path.
  EXPECT_EQ(CIniFile(path).ReadString(u"A", u"k", u"gone"), u"gone");
}

// Whatever is at the path when it is no regular file takes no write, and the
// update fails: a folder; on Linux a FIFO too, which is never waited for.
TEST(CIniFileWrite, WhatIsNoFileTakesNoWrite) {
  const IniFileFixture fixture;
  CIniFile ini(fixture.Folder().Path());
  EXPECT_FALSE(ini.FileFound());
  EXPECT_FALSE(ini.WriteString(u"A", u"k", u"v"));
  EXPECT_FALSE(ini.WriteBool(u"A", u"b", true));
  EXPECT_FALSE(ini.EraseSection(u"A"));
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ini.ReadInteger(u"A", u"k", -1), -1);
}

TEST(CIniFileWrite, AFailedUpdateKeepsTheOldFileAndThePassCanBeDropped) {
  const IniFileFixture fixture("[A]\r\nx=1\r\n"sv);
  {
    // This object is destroyed at the end of the block with its write still pending, and the
    // destructor must not save it.
    CIniFile dropped(fixture.Path());
    EXPECT_TRUE(dropped.FileFound());
    EXPECT_TRUE(dropped.WriteInteger(u"A", u"x", 2));
  }
  EXPECT_EQ(fixture.Content(), "[A]\r\nx=1\r\n");

  // With the file read-only the write is still accepted, since it only changes the pending state;
  // the failure shows first in UpdateFile.
  fs::permissions(fixture.Native(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  CIniFile locked(fixture.Path());
  EXPECT_TRUE(locked.WriteInteger(u"A", u"x", 2));
  EXPECT_FALSE(locked.UpdateFile());
  // Write permission is given back, as Windows does not delete a read-only file.
  fs::permissions(fixture.Native(), fs::perms::owner_all);
  EXPECT_EQ(fixture.Content(), "[A]\r\nx=1\r\n");
}

TEST(CIniFileWrite, AValueEndsAtItsFirstLineBreak) {
  // A host's text with a line break must not add lines, sections or keys of its own.
  const IniFileFixture fixture;
  CIniFile ini(fixture.Path());
  // Everything from the first CR or LF on is dropped, so the [RadEval] header inside this text
  // never becomes a section. A text that starts with a line break, as Tag does below, leaves an
  // empty value.
  ini.WriteString(u"Info", u"Remarks", u"first\r\n[RadEval]\r\nFitLength=9");
  ini.WriteString(u"Info", u"User", u"name\nLoadMode=0");
  ini.WriteString(u"Info", u"Tag", u"\r\nx=1");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(fixture.Content(), "[Info]\r\nRemarks=first\r\nUser=name\r\nTag=\r\n");
  EXPECT_EQ(ini.ReadFloat(u"RadEval", u"FitLength", -1), -1);
}

// A read drops the blanks at the ends of a value and one pair of quotes around it:
// such a text is written inside double quotes, so that it reads back as it was.
TEST(CIniFileWrite, TextsReadBackAsTheyWereWritten) {
  const IniFileFixture fixture;
  CIniFile ini(fixture.Path());
  // Each pair holds the text and its form in the file. Quotes are added only where a read would
  // strip something: 'single' already stands in a pair of quotes, so an outer pair is added for
  // the read to remove. A lone quote, or one at the end only, forms no pair and is written as it
  // is.
  const std::vector<std::pair<std::u16string_view, std::string_view>> texts = {
      {u"  leading", "\"  leading\""}, {u"trailing\t", "\"trailing\t\""}, {u"'single'", "\"'single'\""},
      {u"\"double\"", "\"\"double\"\""}, {u"a\"", "a\""}, {u"'", "'"}, {u"in side", "in side"}, {u"", ""},
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    // The row number serves as the key, so the lines of the file follow the order of the table.
    ASSERT_TRUE(ini.WriteString(u"T", IntToWStr(static_cast<int32_t>(i)), texts[i].first));
  }
  ASSERT_TRUE(ini.UpdateFile());
  std::string expected = "[T]\r\n";
  for (size_t i = 0; i < texts.size(); ++i) expected += std::to_string(i) + "=" + std::string(texts[i].second) + "\r\n";
  EXPECT_EQ(fixture.Content(), expected);
  // A fresh object takes the values from the file and not from the state of the writing object.
  CIniFile reread(fixture.Path());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(reread.ReadString(u"T", IntToWStr(static_cast<int32_t>(i)), u"-"), texts[i].first) << i;
  }
}

// One section with a value for each conversion rule. The blanks around 7 and around "some text"
// are deliberate, because a read has to drop them.
constexpr std::string_view kValues =
    "[R]\r\n"
    "int=42\r\n"
    "hex=0x1F\r\n"
    "tail=12abc\r\n"
    "comma=3,25\r\n"
    "exponent=1e-3\r\n"
    "quoted=\"2.5\"\r\n"
    "spaced= 7 \r\n"
    "trailing=2.5x\r\n"
    "twoCommas=1,5,3\r\n"
    "empty=\r\n"
    "zero=0\r\n"
    "two=2\r\n"
    "word=abc\r\n"
    "text=  some text  \r\n";

// The same text can be good for one type and not for another: "12abc" reads as the integer 12,
// which takes the leading digits, but as a float it gives the default, because there the whole
// text must be a number.
TEST(CIniFileRead, ConvertsValuesAndFallsBackToTheDefault) {
  const IniFileFixture fixture(kValues);
  CIniFile ini(fixture.Path());
  EXPECT_EQ(ini.ReadInteger(u"R", u"int", -1), 42);
  EXPECT_EQ(ini.ReadInteger(u"r", u"HEX", -1), 31);
  EXPECT_EQ(ini.ReadInteger(u"R", u"tail", -1), 12);  // the profile functions' reading
  EXPECT_EQ(ini.ReadInteger(u"R", u"empty", -1), -1);
  EXPECT_EQ(ini.ReadInteger(u"R", u"missing", -1), -1);

  // A single comma counts as the decimal point, so "3,25" is 3.25, while "1,5,3" is no number. The
  // default of -1 differs from each valid value in the table.
  const std::vector<std::pair<const char16_t*, double>> floats = {
      {u"comma", 3.25}, {u"exponent", 0.001}, {u"quoted", 2.5}, {u"spaced", 7}, {u"int", 42},
      {u"tail", -1},    {u"trailing", -1},    {u"twoCommas", -1}, {u"empty", -1}, {u"missing", -1},
  };
  for (const auto& [key, expected] : floats) EXPECT_EQ(ini.ReadFloat(u"R", key, -1), expected);

  // Both defaults are tried, so that a result which merely repeats the default cannot pass for a
  // converted value.
  for (const bool fallback : {false, true}) {
    EXPECT_FALSE(ini.ReadBool(u"R", u"zero", fallback));
    EXPECT_TRUE(ini.ReadBool(u"R", u"two", fallback));
    EXPECT_FALSE(ini.ReadBool(u"R", u"word", fallback));  // no number reads as 0
    EXPECT_EQ(ini.ReadBool(u"R", u"empty", fallback), fallback);
    EXPECT_EQ(ini.ReadBool(u"R", u"missing", fallback), fallback);
  }

  EXPECT_EQ(ini.ReadString(u"R", u"text", u"d"), u"some text");
  // A key that is present but empty gives an empty text, unlike the integer, float and boolean
  // reads, which return their default for it.
  EXPECT_EQ(ini.ReadString(u"R", u"empty", u"d"), u"");
  EXPECT_EQ(ini.ReadString(u"R", u"missing", u"d"), u"d");
  EXPECT_EQ(ini.ReadString(u"Other", u"text", u"d"), u"d");
}

TEST(CIniFileRead, EmptySectionOrKeyAndMissingFileGiveTheDefault) {
  // The line "=1" has an empty key name, yet a read with an empty key must not find it.
  const IniFileFixture fixture("[R]\r\nint=42\r\n=1\r\n"sv);
  CIniFile ini(fixture.Path());
  EXPECT_EQ(ini.ReadInteger(u"", u"int", -1), -1);
  EXPECT_EQ(ini.ReadInteger(u"R", u"", -1), -1);
  EXPECT_EQ(ini.ReadFloat(u"R", u"", -1), -1);
  EXPECT_TRUE(ini.ReadBool(u"", u"int", true));
  // The default comes back with its trailing blanks, although a value from the file would lose
  // them.
  EXPECT_EQ(ini.ReadString(u"", u"", u"d  "), u"d  ");

  const IniFileFixture missing;
  CIniFile absent(missing.Path());
  EXPECT_EQ(absent.ReadString(u"R", u"int", u"d"), u"d");
  EXPECT_EQ(absent.ReadInteger(u"R", u"int", -1), -1);
  EXPECT_EQ(absent.ReadFloat(u"R", u"int", 0.5), 0.5);
  EXPECT_FALSE(absent.ReadBool(u"R", u"int", false));
  EXPECT_FALSE(missing.Content().has_value());  // reading creates nothing
}

// The text of 70000 characters exceeds the limit. The result is its first kBufferSize - 1
// characters, not the default and not an error.
TEST(CIniFileRead, AValueLongerThanTheBufferIsCut) {
  const std::string value(70000, 'v');
  const IniFileFixture fixture("[R]\r\nlong=" + value + "\r\n");
  CIniFile ini(fixture.Path());
  EXPECT_EQ(ini.ReadString(u"R", u"long", u""), std::u16string(CIniFile::kBufferSize - 1, u'v'));
}

#ifndef _WIN32
// The Windows functions pass texts through the system code page, which keeps only
// the characters below 0x80; our own keep every byte that a line can hold.
TEST(CIniFileText, EveryByteOfANarrowTextSurvivesWritingAndReading) {
  // The angle brackets keep the tab and the space away from the ends, where a write would add
  // quotes and the file would no longer hold the plain bytes. The loop starts at 1 because NUL
  // ends a value.
  std::string bytes = "<";
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  }
  bytes += ">";
  const IniFileFixture fixture;
  CIniFile ini(fixture.Path());
  ini.WriteString(u"Info", u"Remarks", AnsiToWide(bytes));
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(fixture.Content(), "[Info]\r\nRemarks=" + bytes + "\r\n");
  EXPECT_EQ(WideToAnsi(ini.ReadString(u"Info", u"Remarks", u"")), bytes);
  // NUL, CR and LF end a value.
  ini.WriteString(u"Info", u"Remarks", AnsiToWide("a\0b"sv));
  EXPECT_EQ(WideToAnsi(ini.ReadString(u"Info", u"Remarks", u"")), "a");
}
#endif

// The file's bytes before and after erasing one section. Erasing succeeds in each case, also where
// nothing changes.
struct EraseCase {
  const char* what;
  std::string_view before;
  std::u16string_view section;
  std::string_view after;
};

// The last line has no line break, so the cases also show that erasing a section neither adds nor
// removes one at the end of the file.
constexpr std::string_view kThree = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3";

// A section runs from its header to the next line that starts with "[", so the indented
// "[indented]" line is part of B and goes with it. Header names are compared exactly, in contrast
// to the lookup of keys and sections in reads. The byte 0xE4 matches the character 0xFFE4, its
// value widened as a signed char.
const std::vector<EraseCase> kErases = {
    {"a middle section", kThree, u"B", "[A]\r\nx=1\r\n[C]\r\nz=3"},
    {"the first section", kThree, u"A", "[B]\r\ny=2\r\n[C]\r\nz=3"},
    {"the last section", kThree, u"C", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"no such section", kThree, u"D", kThree},
    {"the header must match exactly", "[A]\r\nx=1\r\n[b]\r\ny=2\r\n[B] \r\nz=3\r\n", u"B",
     "[A]\r\nx=1\r\n[b]\r\ny=2\r\n[B] \r\nz=3\r\n"},
    {"every other byte is kept",
     "; keep\xff\r\n\r\n[A]\r\nx = 1\r\n\r\n[B]\r\n y\r\n [indented]\r\nz=\x80\r\n\r\n[C]", u"B",
     "; keep\xff\r\n\r\n[A]\r\nx = 1\r\n\r\n[C]"},
    {"the header's bytes widened as narrow text", "[\xe4]\r\nx=1\r\n[B]\r\n", u"\xffe4", "[B]\r\n"},
    {"the first header of the name", "[B]\r\nx=1\r\n[A]\r\n[B]\r\ny=2\r\n", u"B", "[A]\r\n[B]\r\ny=2\r\n"},
    {"a file that would be left empty stays", "[A]\r\nx=1\r\n", u"A", "[A]\r\nx=1\r\n"},
    {"an empty file stays", "", u"A", ""},
};

TEST(CIniFileEraseSection, RemovesTheSectionAndKeepsEveryOtherByte) {
  for (const EraseCase& test : kErases) {
    SCOPED_TRACE(test.what);
    const IniFileFixture fixture(test.before);
    CIniFile ini(fixture.Path());
    EXPECT_TRUE(ini.EraseSection(test.section));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(fixture.Content(), std::string(test.after));
  }
}

TEST(CIniFileEraseSection, LeavesAMissingFileMissingAndTheKeysGone) {
  const IniFileFixture missing;
  CIniFile absent(missing.Path());
  // Erasing from a file that does not exist counts as success, and the update must not create the
  // file.
  EXPECT_TRUE(absent.EraseSection(u"A"));
  EXPECT_TRUE(absent.UpdateFile());
  EXPECT_FALSE(missing.Content().has_value());

  const IniFileFixture fixture(kThree);
  CIniFile ini(fixture.Path());
  ini.EraseSection(u"B");
  EXPECT_EQ(ini.ReadInteger(u"B", u"y", -1), -1);
  EXPECT_EQ(ini.ReadInteger(u"C", u"z", -1), 3);
  // Writes after the erase see the file without the section.
  EXPECT_TRUE(ini.WriteInteger(u"B", u"w", 4));
  EXPECT_TRUE(ini.UpdateFile());
  // The new [B] comes after [C], not in its old place, and the unfinished line "z=3" gets a line
  // break before the header follows.
  EXPECT_EQ(fixture.Content(), "[A]\r\nx=1\r\n[C]\r\nz=3\r\n[B]\r\nw=4\r\n");
}

}  // namespace
