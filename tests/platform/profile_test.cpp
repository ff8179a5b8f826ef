// One table of INI files, reads and writes, checked against our own profile
// functions on every build and, on the Windows build, against the system's, so the
// table shows that ours behave as those. Every read and every write of the table
// is a pass of its own, as one call of the Windows functions is; the writes are
// also made in one pass, which must leave the same file. Cases where Wine (the
// Windows test run) is known to differ from our rules stand apart at the end, for
// ours only.

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_portable.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include "support/no_waiting.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// The profile functions of one backend, each call a pass of its own.
struct ProfileFunctions {
  const char* name;
  std::unique_ptr<platform::TProfileFile> (*open)(std::u16string_view path);

  uint32_t readString(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                      char16_t* buffer, uint32_t size, std::u16string_view file) const {
    return open(file)->ReadText(section, key, fallback, buffer, size);
  }
  int32_t readInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                  std::u16string_view file) const {
    return open(file)->ReadInt(section, key, fallback);
  }
  bool writeString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                   std::u16string_view file) const {
    const auto pass = open(file);
    return pass->WriteText(section, key, value) && pass->Commit();
  }
};

void PrintTo(const ProfileFunctions& functions, std::ostream* out) { *out << functions.name; }

const ProfileFunctions kPortable{"portable", platform::portable::OpenProfile};
#ifdef _WIN32
const ProfileFunctions kSystem{"system", platform::OpenProfile};
#endif

std::string Printable(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
  return out;
}

const std::string kBigEndianFile = Utf16Bytes(u"[A]\r\nx=\u00e4\u0401\r\n[B]\r\ny=2\r\n", true);
const std::string kBigEndianBefore = Utf16Bytes(u"[A]\r\n", true);
const std::string kBigEndianAfter = Utf16Bytes(u"[A]\r\ny=\u00e4\u20ac\r\n", true);

// One INI file in a fresh folder; no file at all when the content is missing.
class IniFixture {
 public:
  explicit IniFixture(std::optional<std::string_view> content) {
    if (content) WriteBytes(Native(), *content);
  }
  std::u16string Path() const { return temp_.Child(u"test.ini"); }
  fs::path Native() const { return temp_.Native(u"test.ini"); }
  std::optional<std::string> Content() const {
    if (!fs::exists(Native())) return std::nullopt;
    return ReadBytes(Native());
  }

 private:
  TempFolder temp_;
};

// ---------------------------------------------------------------- reads of strings

struct StringRead {
  std::u16string_view section;
  std::u16string_view key;
  std::u16string_view fallback;
  uint32_t size;
  std::u16string_view expected;
};

struct StringReads {
  const char* what;
  std::optional<std::string_view> file;
  std::vector<StringRead> reads;
};

constexpr std::string_view kVariety =
    "; comment\r\n"
    "top=0\r\n"
    "[Main]\r\n"
    "Key=Value\r\n"
    "  Spaced  =  a b  \r\n"
    "Tabs\t=\tx\t\r\n"
    "Double=\"  q  \"\r\n"
    "Single='s'\r\n"
    "Lone=\"\r\n"
    "Mixed=\"m'\r\n"
    "Inner=\"a\"b\r\n"
    "Empty=\r\n"
    "EmptyQuotes=\"\"\r\n"
    "NoEquals\r\n"
    "Equals=a=b\r\n"
    "Key=second\r\n"
    "[ Other ]\r\n"
    "k=1\r\n"
    "[MAIN]\r\n"
    "Hidden=1\r\n"
    "[Trail]ignored=1\r\n"
    "Last=2";

const std::vector<StringReads> kStringReads = {
    {"names, blanks, quotes and first matches", kVariety,
     {
         {u"Main", u"Key", u"D", 64, u"Value"},
         {u"mAIN", u"KEY", u"D", 64, u"Value"},    // case does not count
         {u" Main\t", u" Key ", u"D", 64, u"Value"},  // nor blanks around the names asked for
         {u"Main\0junk"sv, u"Key\0junk"sv, u"D", 64, u"Value"},  // names end at a NUL
         {u"Main", u"Spaced", u"D", 64, u"a b"},
         {u"Main", u"Tabs", u"D", 64, u"x"},
         {u"Main", u"Double", u"D", 64, u"  q  "},  // quotes keep the blanks inside
         {u"Main", u"Single", u"D", 64, u"s"},
         {u"Main", u"Lone", u"D", 64, u"\""},
         {u"Main", u"Mixed", u"D", 64, u"\"m'"},
         {u"Main", u"Inner", u"D", 64, u"\"a\"b"},
         {u"Main", u"Empty", u"D", 64, u""},  // an empty value is a value
         {u"Main", u"EmptyQuotes", u"D", 64, u""},
         {u"Main", u"NoEquals", u"D", 64, u"D"},  // a key without "=" has no value
         {u"Main", u"Equals", u"D", 64, u"a=b"},  // the first "=" ends the key
         {u"Main", u"top", u"D", 64, u"D"},  // lines above the first section are in none
         {u"Other", u"k", u"D", 64, u"1"},   // blanks inside the brackets do not count
         {u"Main", u"Hidden", u"D", 64, u"D"},  // only the first section of a name is seen
         {u"Trail", u"ignored", u"D", 64, u"D"},  // text after "]" is no entry
         {u"Trail", u"Last", u"D", 64, u"2"},  // the last line needs no line break
         {u"Missing", u"Key", u"D", 64, u"D"},
         {u"Main", u"Missing", u"D", 64, u"D"},
     }},
    {"fallbacks and buffer sizes", kVariety,
     {
         {u"Main", u"Missing", u"dflt  ", 64, u"dflt"},  // trailing spaces of the fallback go
         {u"Main", u"Missing", u"  d", 64, u"  d"},
         {u"Main", u"Missing", u"\"q\"", 64, u"q"},
         {u"Main", u"Missing", u"fb\0junk"sv, 64, u"fb"},
         {u"Main", u"Missing", u"", 64, u""},
         {u"Main", u"Key", u"D", 3, u"Va"},  // size - 1 characters and the NUL
         {u"Main", u"Key", u"D", 1, u""},
         {u"Main", u"Key", u"D", 0, u""},  // nothing written at all
         {u"Main", u"Double", u"D", 4, u"  q"},
         {u"Main", u"Missing", u"abcdef", 4, u"abc"},
     }},
    {"missing file", std::nullopt,
     {
         {u"Main", u"Key", u"x  ", 64, u"x"},
         {u"Main", u"Key", u"'q'", 64, u"q"},
     }},
    {"line breaks CR LF, CR, LF", "[A]\nx=1\n[B]\ry=2\r[C]\r\n\r\n\nz=3\n\r",
     {
         {u"A", u"x", u"D", 64, u"1"},
         {u"B", u"y", u"D", 64, u"2"},
         {u"C", u"z", u"D", 64, u"3"},
     }},
    {"NUL characters end names and values", "[A]\r\nv=a\0b\r\n[B\0x]\r\nw=1\r\n"sv,
     {
         {u"A", u"v", u"D", 64, u"a"},
         {u"B", u"w", u"D", 64, u"1"},
     }},
    {"blanks: tab, VT, FF, 0x1A", "\x1a[F]\r\nt=7\x1a\r\nk\t=\v\f8\v\f\r\n",
     {
         {u"F", u"t", u"D", 64, u"7"},
         {u"F", u"k", u"D", 64, u"8"},
     }},
    {"UTF-16 file", "\xff\xfe[\0A\0]\0\r\0\n\0x\0=\0\xe4\0\x01\x04\r\0\n\0"sv,
     {
         {u"A", u"x", u"D", 64, u"\u00e4\u0401"},
     }},
    {"UTF-16 big-endian file", kBigEndianFile,
     {
         {u"A", u"x", u"D", 64, u"\u00e4\u0401"},
         {u"B", u"y", u"D", 64, u"2"},
     }},
    {"the UTF-8 mark hides no section", "\xEF\xBB\xBF[Info]\r\nTag=7\r\n[B]\r\ny=2\r\n",
     {
         {u"Info", u"Tag", u"D", 64, u"7"},
         {u"B", u"y", u"D", 64, u"2"},
     }},
};

class ProfileTable : public testing::TestWithParam<ProfileFunctions> {};

void CheckStringReads(const ProfileFunctions& functions, const StringReads& group) {
  SCOPED_TRACE(group.what);
  const IniFixture ini(group.file);
  for (const StringRead& read : group.reads) {
    SCOPED_TRACE("[" + Printable(read.section) + "] " + Printable(read.key) + " size " + std::to_string(read.size));
    std::vector<char16_t> buffer(read.size + 1, u'#');
    const uint32_t length =
        functions.readString(read.section, read.key, read.fallback, buffer.data(), read.size, ini.Path());
    ASSERT_LE(length, read.size);
    EXPECT_EQ(std::u16string(buffer.data(), length), read.expected);
    EXPECT_EQ(buffer[length], read.size > 0 ? u'\0' : u'#');
  }
  EXPECT_EQ(ini.Content(), group.file);  // reads leave the file as it was
}

TEST_P(ProfileTable, ReadStrings) {
  for (const StringReads& group : kStringReads) CheckStringReads(GetParam(), group);
}

// ---------------------------------------------------------------- reads of integers

constexpr std::string_view kNumbers =
    "[N]\r\n"
    "dec=12\r\n"
    "neg=-5\r\n"
    "plus=+3\r\n"
    "spaced= 7 \r\n"
    "hex=0x1F\r\n"
    "upperHex=0X1F\r\n"
    "oct=0o17\r\n"
    "bin=0b101\r\n"
    "leadingZero=017\r\n"
    "tail=12abc\r\n"
    "frac=12.7\r\n"
    "gap=- 5\r\n"
    "word=abc\r\n"
    "prefixOnly=0x\r\n"
    "empty=\r\n"
    "quoted=\"42\"\r\n"
    "control=\x01 5\r\n"
    "wrap=4294967297\r\n"
    "high=2147483648\r\n"
    "low=-2147483649\r\n"
    "ones=0xFFFFFFFF\r\n"
    "hexNeg=-0x10\r\n"
    "long=000000000000000000000000000000012\r\n";  // 33 characters: only 29 are read

struct IntRead {
  const char16_t* key;
  int32_t expected;
};

const std::vector<IntRead> kIntReads = {
    {u"dec", 12},  {u"neg", -5},           {u"plus", 3},      {u"spaced", 7},   {u"hex", 31},
    {u"upperHex", 0}, {u"oct", 15},        {u"bin", 5},       {u"leadingZero", 17}, {u"tail", 12},
    {u"frac", 12}, {u"gap", 0},            {u"word", 0},      {u"prefixOnly", 0}, {u"empty", -7},
    {u"quoted", 42}, {u"control", 5},      {u"wrap", 1},      {u"high", INT_MIN}, {u"low", INT_MAX},
    {u"ones", -1}, {u"hexNeg", -16},       {u"long", 0},      {u"missing", -7},
};

TEST_P(ProfileTable, ReadIntegers) {
  const IniFixture ini(kNumbers);
  for (const IntRead& read : kIntReads) {
    EXPECT_EQ(GetParam().readInt(u"N", read.key, -7, ini.Path()), read.expected) << Printable(read.key);
  }
  EXPECT_EQ(GetParam().readInt(u"Other", u"dec", -7, ini.Path()), -7);
  const IniFixture missing(std::nullopt);
  EXPECT_EQ(GetParam().readInt(u"N", u"dec", 9, missing.Path()), 9);
}

// ---------------------------------------------------------------- writes

struct Write {
  std::u16string_view section;
  std::u16string_view key;
  std::u16string_view value;
};

struct WriteCase {
  const char* what;
  std::optional<std::string_view> before;
  std::vector<Write> writes;
  std::string_view after;
};

const std::vector<WriteCase> kWrites = {
    {"a missing file is created", std::nullopt, {{u"A", u"x", u"1"}}, "[A]\r\nx=1\r\n"},
    {"new sections go to the end, new keys to their section", std::nullopt,
     {{u"A", u"x", u"1"}, {u"B", u"y", u"2"}, {u"a", u"Z", u"3"}},
     "[A]\r\nx=1\r\nZ=3\r\n[B]\r\ny=2\r\n"},
    {"a key keeps the file's spelling", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", {{u"a", u"X", u"3"}},
     "[A]\r\nx=3\r\n[B]\r\ny=2\r\n"},
    {"the same value leaves the file untouched", "[A]\n  x = 1 \n", {{u"A", u"x", u"1"}}, "[A]\n  x = 1 \n"},
    {"leading blanks of the value are dropped", "[A]\r\n", {{u"A", u"x", u"  v  "}}, "[A]\r\nx=v  \r\n"},
    {"an empty value", "[A]\r\nx=1\r\n", {{u"A", u"x", u""}}, "[A]\r\nx=\r\n"},
    {"a replaced entry is written plainly", "[A]\r\n  x = 1  \r\n", {{u"A", u"X", u"2"}}, "[A]\r\nx=2\r\n"},
    {"the first section of a name takes the key", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n", {{u"A", u"y", u"3"}},
     "[A]\r\nx=1\r\ny=3\r\n[A]\r\ny=2\r\n"},
    {"the first entry of a key is replaced", "[A]\r\nx=1\r\nx=2\r\n", {{u"A", u"x", u"3"}}, "[A]\r\nx=3\r\nx=2\r\n"},
    {"a key without value gets one", "[A]\r\nnoeq\r\n", {{u"A", u"noeq", u"v"}}, "[A]\r\nnoeq=v\r\n"},
    {"an unended last line is ended", "[A]\r\nx=1", {{u"B", u"z", u"5"}}, "[A]\r\nx=1\r\n[B]\r\nz=5\r\n"},
    {"a key after a header on the last line", "[A]\r\nx=1\r\n[B]", {{u"B", u"y", u"2"}},
     "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"comments stay, a new key follows the section's last line", "; head\r\n[A]\r\nx=1\r\n; note\r\n[B]\r\ny=2\r\n",
     {{u"A", u"w", u"9"}},
     "; head\r\n[A]\r\nx=1\r\n; note\r\nw=9\r\n[B]\r\ny=2\r\n"},
    {"lines above the first section are in none", "top=1\r\n[A]\r\nx=1\r\n", {{u"A", u"top", u"2"}},
     "top=1\r\n[A]\r\nx=1\r\ntop=2\r\n"},
    {"line ends become CR LF", "[A]\nx=1\n[B]\ny=2\n", {{u"B", u"z", u"3"}}, "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
    {"an empty file", "", {{u"B", u"z", u"5"}}, "[B]\r\nz=5\r\n"},
    {"a line break in the value is written as it is", std::nullopt, {{u"C", u"k", u"line\r\nbreak"}},
     "[C]\r\nk=line\r\nbreak\r\n"},
    {"texts end at a NUL", std::nullopt, {{u"A\0junk"sv, u"x\0junk"sv, u"a\0b"sv}}, "[A]\r\nx=a\r\n"},
    {"a UTF-16 file stays UTF-16", "\xff\xfe[\0A\0]\0\r\0\n\0"sv, {{u"A", u"y", u"\u00e4\u20ac"}},
     "\xff\xfe[\0A\0]\0\r\0\n\0y\0=\0\xe4\0\xac\x20\r\0\n\0"sv},
    {"a UTF-16 big-endian file stays so", kBigEndianBefore, {{u"A", u"y", u"\u00e4\u20ac"}}, kBigEndianAfter},
    {"a UTF-8 marked file keeps its mark", "\xEF\xBB\xBF[Info]\r\nTag=7\r\n", {{u"Info", u"User", u"me"}},
     "\xEF\xBB\xBF[Info]\r\nTag=7\r\nUser=me\r\n"},
};

// The writes a pass each, and then all in one pass, which leaves the file as it was
// until its commit: both give the same file.
void CheckWrites(const ProfileFunctions& functions, const WriteCase& test) {
  SCOPED_TRACE(test.what);
  {
    const IniFixture ini(test.before);
    for (const Write& write : test.writes) {
      EXPECT_TRUE(functions.writeString(write.section, write.key, write.value, ini.Path())) << Printable(write.key);
    }
    EXPECT_EQ(ini.Content(), std::string(test.after));
  }
  SCOPED_TRACE("in one pass");
  const IniFixture ini(test.before);
  const auto pass = functions.open(ini.Path());
  for (const Write& write : test.writes) {
    EXPECT_TRUE(pass->WriteText(write.section, write.key, write.value)) << Printable(write.key);
  }
  EXPECT_EQ(ini.Content(), test.before ? std::optional<std::string>(*test.before) : std::nullopt);
  EXPECT_TRUE(pass->Commit());
  EXPECT_EQ(ini.Content(), std::string(test.after));
}

TEST_P(ProfileTable, WriteStrings) {
  for (const WriteCase& test : kWrites) CheckWrites(GetParam(), test);
}

TEST_P(ProfileTable, WrittenValuesReadBack) {
  const IniFixture ini(std::nullopt);
  ASSERT_TRUE(GetParam().writeString(u"Sec", u"Key", u"\"  quoted  \"", ini.Path()));
  ASSERT_TRUE(GetParam().writeString(u"Sec", u"Number", u"-12", ini.Path()));
  char16_t buffer[64];
  const uint32_t length = GetParam().readString(u"sec", u"key", u"", buffer, 64, ini.Path());
  EXPECT_EQ(std::u16string(buffer, length), u"  quoted  ");
  EXPECT_EQ(GetParam().readInt(u"SEC", u"NUMBER", 0, ini.Path()), -12);
}

TEST_P(ProfileTable, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
  TempFolder temp;
  EXPECT_FALSE(GetParam().writeString(u"A", u"x", u"1", temp.Child(u"missing\\test.ini")));
  EXPECT_FALSE(fs::exists(temp.Native(u"missing")));
  EXPECT_FALSE(GetParam().writeString(u"A", u"x", u"1", temp.Path()));  // a folder is no file
  char16_t buffer[8];
  EXPECT_EQ(GetParam().readString(u"A", u"x", u"D", buffer, 8, temp.Path()), 1u);
  EXPECT_EQ(buffer[0], u'D');
}

TEST_P(ProfileTable, APassSeesItsWritesAndChangesTheFileOnlyAtItsCommit) {
  const IniFixture ini("[A]\r\nx=1\r\n"sv);
  char16_t buffer[16];
  {
    const auto pass = GetParam().open(ini.Path());
    EXPECT_EQ(pass->Status(), platform::ProfileFileStatus::Read);
    ASSERT_TRUE(pass->WriteText(u"A", u"x", u"2"));
    ASSERT_TRUE(pass->WriteText(u"B", u"y", u"3"));
    EXPECT_EQ(pass->ReadInt(u"a", u"X", 0), 2);
    EXPECT_EQ(pass->ReadInt(u"B", u"y", 0), 3);
    EXPECT_EQ(std::u16string(buffer, pass->ReadText(u"B", u"y", u"", buffer, 16)), u"3");
    EXPECT_EQ(ini.Content(), "[A]\r\nx=1\r\n");
  }  // no commit: the writes are dropped
  EXPECT_EQ(ini.Content(), "[A]\r\nx=1\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.Native().parent_path()), fs::directory_iterator()), 1);

  const auto pass = GetParam().open(ini.Path());
  ASSERT_TRUE(pass->WriteText(u"A", u"x", u"2"));
  EXPECT_TRUE(pass->Commit());
  EXPECT_EQ(ini.Content(), "[A]\r\nx=2\r\n");
  EXPECT_TRUE(pass->Commit());  // nothing new
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.Native().parent_path()), fs::directory_iterator()), 1);

  const IniFixture missing(std::nullopt);
  EXPECT_EQ(GetParam().open(missing.Path())->Status(), platform::ProfileFileStatus::Missing);
  EXPECT_TRUE(GetParam().open(missing.Path())->Commit());
  EXPECT_FALSE(missing.Content().has_value());
}

// Names that are no files of their own: a folder everywhere, a device on Windows.
// They read as empty, take no write and are never waited for.
TEST_P(ProfileTable, WhatIsNoRegularFileIsRefused) {
  TempFolder temp;
  std::vector<std::u16string> paths = {temp.Path(), temp.Path() + u"\\"};
#ifdef _WIN32
  for (const char16_t* device : {u"NUL", u"nul.ini", u"CON", u"AUX.mpr", u"COM1", u"lpt2.txt", u"NUL .ini"}) {
    paths.push_back(temp.Child(device));
  }
#endif
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(Printable(path));
    const auto pass = GetParam().open(path);
    EXPECT_EQ(pass->Status(), platform::ProfileFileStatus::Refused);
    char16_t buffer[8];
    EXPECT_EQ(pass->ReadText(u"A", u"x", u"D", buffer, 8), 1u);
    EXPECT_EQ(pass->ReadInt(u"A", u"x", -3), -3);
    EXPECT_FALSE(pass->WriteText(u"A", u"x", u"1"));
    EXPECT_FALSE(pass->SetContent("[A]\r\n"));
    EXPECT_FALSE(pass->Commit());
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Native()), fs::directory_iterator()), 0);
}

// A bare name names a file of the current folder, for reads and writes alike (the
// Windows functions alone would take the Windows folder).
TEST_P(ProfileTable, ABareNameIsAFileOfTheCurrentFolder) {
  TempFolder temp;
  const fs::path previous = fs::current_path();
  fs::current_path(temp.Native());
  const bool written = GetParam().writeString(u"A", u"x", u"5", u"bare.ini");
  const int32_t read = GetParam().readInt(u"A", u"x", 0, u"bare.ini");
  const int32_t readRelative = GetParam().readInt(u"A", u"x", 0, u".\\bare.ini");
  fs::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadBytes(temp.Native(u"bare.ini")), "[A]\r\nx=5\r\n");
  EXPECT_EQ(read, 5);
  EXPECT_EQ(readRelative, 5);
}

TEST_P(ProfileTable, AReadOnlyFileIsNotReplaced) {
  const IniFixture ini("[A]\r\nx=1\r\n"sv);
  fs::permissions(ini.Native(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto pass = GetParam().open(ini.Path());
  EXPECT_EQ(pass->ReadInt(u"A", u"x", 0), 1);
  pass->WriteText(u"A", u"x", u"2");
  EXPECT_FALSE(pass->Commit());
  fs::permissions(ini.Native(), fs::perms::owner_all);
  EXPECT_EQ(ini.Content(), "[A]\r\nx=1\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.Native().parent_path()), fs::directory_iterator()), 1);
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Backends, ProfileTable, testing::Values(kPortable, kSystem),
                         [](const testing::TestParamInfo<ProfileFunctions>& info) { return info.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(Backends, ProfileTable, testing::Values(kPortable),
                         [](const testing::TestParamInfo<ProfileFunctions>& info) { return info.param.name; });
#endif

// ---------------------------------------------------------------- our rules alone
// Wine rewrites the whole file in its own form (blank lines dropped, every entry as
// "key=value"), keeps the trailing blanks of the names it writes, keeps one space of
// an all-blank fallback, converts bytes through the code page and drops the last
// character of a quoted value that fills the buffer exactly. Ours keep the lines
// they do not change as they stand, and follow the rules of profile.h.

TEST(PortableProfile, KeepsTheLinesItDoesNotChange) {
  const std::vector<WriteCase> cases = {
      {"a new key goes before the blank lines ending the section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
       {{u"A", u"z", u"3"}},
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"untouched lines keep their spacing", "[A]\r\n  x = 1  \r\n;c\r\n", {{u"A", u"y", u"2"}},
       "[A]\r\n  x = 1  \r\n;c\r\ny=2\r\n"},
      {"names are written without their blanks", std::nullopt, {{u" B ", u"\ty ", u"2"}}, "[B]\r\ny=2\r\n"},
  };
  for (const WriteCase& test : cases) CheckWrites(kPortable, test);
}

TEST(PortableProfile, FallbacksAndQuotedValuesFollowTheDocumentedRules) {
  const StringReads group = {"", "[A]\r\nq=\"abc\"\r\n",
                             {
                                 {u"A", u"missing", u"   ", 64, u""},
                                 {u"A", u"q", u"D", 4, u"abc"},
                                 {u"A", u"q", u"D", 3, u"ab"},
                             }};
  CheckStringReads(kPortable, group);
}

TEST(PortableProfile, EmptyNamesReadTheFallbackAndAreNeverWritten) {
  const IniFixture ini("top=1\r\n=2\r\n[]\r\nk=3\r\n"sv);
  char16_t buffer[8];
  const std::vector<std::pair<std::u16string_view, std::u16string_view>> names = {
      {u"", u"top"}, {u"  ", u"k"}, {u"A", u""}, {u"[]", u" "}};
  for (const auto& [section, key] : names) {
    EXPECT_EQ(kPortable.readString(section, key, u"D", buffer, 8, ini.Path()), 1u);
    EXPECT_EQ(kPortable.readInt(section, key, -1, ini.Path()), -1);
    EXPECT_FALSE(kPortable.writeString(section, key, u"v", ini.Path()));
  }
  EXPECT_EQ(ini.Content(), "top=1\r\n=2\r\n[]\r\nk=3\r\n");
  const IniFixture missing(std::nullopt);
  EXPECT_FALSE(kPortable.writeString(u"", u"k", u"v", missing.Path()));
  EXPECT_FALSE(missing.Content().has_value());
}

TEST(PortableProfile, KeepsEveryByteOfAnAnsiFile) {
  // Every byte that a line can hold, between two markers so that none is trimmed.
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  }
  std::u16string widened;
  for (const char b : bytes) widened += static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(b)));
  const std::string line = "v=<" + bytes + ">\r\n";

  const IniFixture ini("[\xE4]\r\n" + line);
  std::vector<char16_t> buffer(1024);
  const uint32_t length = kPortable.readString(u"\xFFE4", u"v", u"", buffer.data(), 1024, ini.Path());
  EXPECT_EQ(std::u16string(buffer.data(), length), u"<" + widened + u">");

  ASSERT_TRUE(kPortable.writeString(u"\xFFE4", u"w", u"<" + widened + u">", ini.Path()));
  EXPECT_EQ(ini.Content(), "[\xE4]\r\n" + line + "w=<" + bytes + ">\r\n");

  // A character no byte stands for becomes "?", as the Windows functions write it.
  ASSERT_TRUE(kPortable.writeString(u"\xFFE4", u"u", u"\u0100\u00e4\u20ac", ini.Path()));
  EXPECT_EQ(ini.Content()->substr(ini.Content()->size() - 7), "u=???\r\n");
}

TEST(PortableProfile, ReadsTheFileAfreshEveryTime) {
  const IniFixture ini("[A]\r\nx=1\r\n"sv);
  EXPECT_EQ(kPortable.readInt(u"A", u"x", 0, ini.Path()), 1);
  WriteBytes(ini.Native(), "[A]\r\nx=2\r\n");
  EXPECT_EQ(kPortable.readInt(u"A", u"x", 0, ini.Path()), 2);
  ASSERT_TRUE(kPortable.writeString(u"A", u"y", u"3", ini.Path()));
  WriteBytes(ini.Native(), "[A]\r\nx=4\r\n");
  ASSERT_TRUE(kPortable.writeString(u"A", u"z", u"5", ini.Path()));
  EXPECT_EQ(ini.Content(), "[A]\r\nx=4\r\nz=5\r\n");
}

#ifndef _WIN32
TEST(PortableProfile, AFifoIsRefusedWithoutWaiting) {
  TempFolder temp;
  ASSERT_EQ(::mkfifo(temp.Native(u"fifo.ini").c_str(), 0600), 0);
  ExpectNoWaiting([&] {
    const auto pass = kPortable.open(temp.Child(u"fifo.ini"));
    return pass->Status() == platform::ProfileFileStatus::Refused && !pass->WriteText(u"A", u"x", u"1") &&
           !pass->Commit();
  });
}

// A link is read only when it names a file of its own folder; a commit replaces
// the link itself, so no file elsewhere is ever written.
TEST(PortableProfile, ALinkIsFollowedWithinItsFolderOnlyAndNeverWrittenThrough) {
  TempFolder outside, temp;
  WriteBytes(outside.Native(u"victim.ini"), "[A]\r\nx=1\r\n");
  fs::create_symlink(outside.Native(u"victim.ini"), temp.Native(u"out.ini"));
  WriteBytes(temp.Native(u"real.ini"), "[A]\r\nx=1\r\n");
  fs::create_symlink("real.ini", temp.Native(u"in.ini"));

  const auto out = kPortable.open(temp.Child(u"out.ini"));
  EXPECT_EQ(out->Status(), platform::ProfileFileStatus::Missing);
  EXPECT_EQ(out->ReadInt(u"A", u"x", -1), -1);
  ASSERT_TRUE(out->WriteText(u"A", u"y", u"2"));
  EXPECT_TRUE(out->Commit());
  EXPECT_FALSE(fs::is_symlink(temp.Native(u"out.ini")));
  EXPECT_EQ(ReadBytes(temp.Native(u"out.ini")), "[A]\r\ny=2\r\n");
  EXPECT_EQ(ReadBytes(outside.Native(u"victim.ini")), "[A]\r\nx=1\r\n");

  const auto in = kPortable.open(temp.Child(u"in.ini"));
  EXPECT_EQ(in->ReadInt(u"A", u"x", -1), 1);
  ASSERT_TRUE(in->WriteText(u"A", u"y", u"2"));
  EXPECT_TRUE(in->Commit());
  EXPECT_FALSE(fs::is_symlink(temp.Native(u"in.ini")));
  EXPECT_EQ(ReadBytes(temp.Native(u"in.ini")), "[A]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(ReadBytes(temp.Native(u"real.ini")), "[A]\r\nx=1\r\n");
}
#endif

}  // namespace
