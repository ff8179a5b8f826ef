/*
 * Checks the debug dump writer by what it leaves on disk. On Windows the tests ask for a name and
 * try one write with the switch off, then confirm that no file appeared. Elsewhere the tests that
 * call the writer build a DebugDumpSandbox first, on or off by its argument, then call
 * GetDebugFileName or WriteDebugLine and compare raw bytes or folder contents below the sandbox.
 */
#include "base/debug_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/debug_dump_sandbox.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// No sandbox or switch is set here, so this holds only while tests run earlier in the same process
// leave the switch off.
TEST(DebugDumpEnabled, IsOffAtLoad) { EXPECT_FALSE(DebugDumpEnabled()); }

#ifdef _WIN32
// The size test must come first: with a text shorter than the ending the unsigned subtraction
// would wrap, and compare would throw out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The dump folder here is the machine's: the tests only look and never switch on.
TEST(DebugDumps, CreateNothingWhileOff) {
  ScopedDebugSwitch off(false);
  const std::string name = GetDebugFileName("C:\\x\\SarvelsTestNeverWritten.dat");
  EXPECT_TRUE(EndsWith(name, "\\Pellwick\\Orvanta\\Debug\\SarvelsTestNeverWritten.fd3")) << name;
  // A colon at index 1 means the name begins with a drive letter, whichever drive the machine
  // uses.
  EXPECT_EQ(name[1], ':');
  const double values[] = {1.5, -2};
  WriteDebugLine("SarvelsTestNeverWritten.fd3", values, 2);
  EXPECT_FALSE(fs::exists(fs::path(name)));
}
#else

// Asking for a name still gives the full answer while off, but neither call may create even the
// folder, so the data folder must stay empty.
TEST(DebugDumps, CreateNothingWhileOff) {
  DebugDumpSandbox sandbox(false);
  const double values[] = {1.5, -2};
  WriteDebugLine("Profile", values, 2);
  EXPECT_EQ(GetDebugFileName("SlopeX"), sandbox.Folder() + "SlopeX.fd3");
  EXPECT_TRUE(fs::is_empty(sandbox.Data().Native()));
}

// Both kinds of slash end the folder part here, and an extension is replaced, not kept. Nothing is
// dumped in this test, so the folders checked below come from asking for the names.
TEST(GetDebugFileName, KeepsTheBaseNameInAPrivateDumpFolder) {
  DebugDumpSandbox sandbox(true);
  EXPECT_EQ(GetDebugFileName("C:\\x\\SlopeX.dat"), sandbox.Folder() + "SlopeX.fd3");
  EXPECT_EQ(GetDebugFileName("a/b/Levelling"), sandbox.Folder() + "Levelling.fd3");
  // Every folder made for the dumps is the user's alone.
  for (const fs::path& folder : {sandbox.Data().Native() / "Pellwick", sandbox.Data().Native() / "Pellwick" / "Orvanta",
                                 sandbox.Native()}) {
    // An assertion, not an expectation, because reading the permissions of a folder that is
    // missing makes no sense.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    // The mask drops the set-id and sticky bits, leaving the nine access bits. Only 0700 passes; a
    // folder made with 0755 would fail.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
}

// A row is index, tab, value, tab, newline. The index goes through the same fixed format as the
// value, so the second row starts with 1.000000.
TEST(WriteDebugLine, WritesIndexAndValueInTwelveCharactersEach) {
  DebugDumpSandbox sandbox(true);
  const double values[] = {1.5, -2};
  WriteDebugLine("C:\\data\\ProfileDataPre.txt", values, 2);
  EXPECT_EQ(ReadBytes(sandbox.Native(u"ProfileDataPre.txt")),
            "    0.000000\t    1.500000\t\n"
            "    1.000000\t   -2.000000\t\n");
}

// "%12.6f" as printf gives it: the exact binary value rounded to six decimals, ties
// to even; no padding once the text is 12 characters or longer.
struct FixedCase {
  // Passed both to snprintf and to the writer, so the two are judged on the same binary number.
  double value;
  const char* text;
};
constexpr FixedCase kFixedCases[] = {
    {0, "    0.000000"},
    {-2, "   -2.000000"},
    {0.0078125, "    0.007812"},    // exactly halfway: to the even digit
    {0.0234375, "    0.023438"},    // exactly halfway: to the even digit
    {-0.0078125, "   -0.007812"},
    {0.1234565, "    0.123456"},    // stored just below the half
    {1.0000005, "    1.000001"},    // stored just above the half
    {-1e-7, "   -0.000000"},
    {1e-300, "    0.000000"},
    {99999.9999995, "99999.999999"},
    {-99999.9999995, "-99999.999999"},
    {123456.5, "123456.500000"},
    {1e20, "100000000000000000000.000000"},
};

TEST(WriteDebugLine, FormatsLikePrintfInTheCLocale) {
  DebugDumpSandbox sandbox(true);
  std::vector<double> values;
  std::string expected;
  for (const FixedCase& c : kFixedCases) {
    // The longest row is that of 1e20: 12 for the index, 28 for the value, two tabs and a newline
    // make 43 characters, which fits with the terminator.
    char reference[64];
    std::snprintf(reference, sizeof reference, "%12.6f", c.value);  // the program runs in the "C" locale
    // The table is held against this platform's printf first, so a wrong expectation is told apart
    // from a wrong dump.
    EXPECT_STREQ(reference, c.text) << "the table itself is wrong";
    // The size is read before the push below, so it is the index of this row.
    std::snprintf(reference, sizeof reference, "%12.6f\t%s\t\n", static_cast<double>(values.size()), c.text);
    expected += reference;
    values.push_back(c.value);
  }
  WriteDebugLine("Table", values.data(), static_cast<int32_t>(values.size()));
  EXPECT_EQ(ReadBytes(sandbox.Native(u"Table")), expected);
}

TEST(WriteDebugLine, ReplacesAnEarlierDumpOfTheSameName) {
  DebugDumpSandbox sandbox(true);
  const double values[] = {1, 2, 3};
  WriteDebugLine("CutLine_Raw_Index_0", values, 3);
  // The second dump is shorter on purpose: rows left over from the first would show up after its
  // single row. The index starts again at 0 although the pointer is moved by two.
  WriteDebugLine("CutLine_Raw_Index_0", values + 2, 1);
  EXPECT_EQ(ReadBytes(sandbox.Native(u"CutLine_Raw_Index_0")), "    0.000000\t    3.000000\t\n");
}

TEST(WriteDebugLine, WritesNothingWithoutANameOrValues) {
  DebugDumpSandbox sandbox(true);
  const double values[] = {1};
  // These names are empty after the last separator or consist of dots alone, so they name no file.
  for (const char* name : {"", "folder\\", "..", "x\\."}) WriteDebugLine(name, values, 1);
  WriteDebugLine("Profile", nullptr, 1);
  // An empty data folder shows that refused calls do not create the dump folder either.
  EXPECT_TRUE(fs::is_empty(sandbox.Data().Native()));
}

TEST(WriteDebugLine, NeverWritesThroughASymbolicLink) {
  DebugDumpSandbox sandbox(true);
  // Called for its side effect: the dump folder has to exist before a link can be placed in it.
  GetDebugFileName("make-the-folder");
  WriteBytes(sandbox.Data().Native(u"victim"), "precious");
  fs::create_symlink(sandbox.Data().Native(u"victim"), sandbox.Native(u"Profile"));
  const double values[] = {1};
  WriteDebugLine("Profile", values, 1);
  EXPECT_EQ(ReadBytes(sandbox.Data().Native(u"victim")), "precious");
  // The link must survive as a link, so the writer may neither follow it nor replace it with a
  // regular file.
  EXPECT_TRUE(fs::is_symlink(sandbox.Native(u"Profile")));
}
#endif

}  // namespace
