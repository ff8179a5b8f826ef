/*
 * Checks the conversions between numbers and text in their narrow and wide forms. Parsing is
 * driven by tables whose texts go through both forms and must give the same answer and the same
 * value. Formatting is compared with the texts of the C formats, and a last test repeats samples
 * of both under a locale with a decimal comma, which must change nothing.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/text_convert.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// The value is what the output must hold after the call; for a refused text that is 0.
struct IntCase {
  const char* text;
  bool ok;
  int32_t value;
};
// The prefix picks the base: 0x for 16, a leading 0 for 8. "08" is refused because 8 is no octal
// digit and so is left over. White space is accepted in front but not behind. Out-of-range numbers
// are clamped: -0xFFFFFFFF is -4294967295 and becomes the minimum.
constexpr IntCase kIntCases[] = {
    {"0x1F", true, 31},           {"0X7fffffff", true, kIntMax}, {"017", true, 15},
    {" 12", true, 12},            {"\t\n-12", true, -12},        {"+7", true, 7},
    {"0", true, 0},               {"-0", true, 0},               {"-2147483648", true, kIntMin},
    {"2147483648", true, kIntMax},  // clamped, still a success
    {"-2147483649", true, kIntMin}, {"99999999999999999999999", true, kIntMax},
    {"-0xFFFFFFFF", true, kIntMin}, {"12 ", false, 0},           {"", false, 0},
    {" ", false, 0},              {"08", false, 0},              {"0x", false, 0},
    {"0xG", false, 0},            {"-", false, 0},               {"- 1", false, 0},
    {"1 2", false, 0},            {"12abc", false, 0},           {"1.5", false, 0},
};

TEST(StrToInt, ParsesWholeTextsWithTheBaseTheyName) {
  for (const IntCase& c : kIntCases) {
    // Starting at 77 shows that a refused text sets the output to 0 and does not just leave it
    // alone.
    int32_t narrow = 77, wide = 77;
    EXPECT_EQ(StrToInt(c.text, &narrow), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(narrow, c.value) << '"' << c.text << '"';
    EXPECT_EQ(StrToInt(AnsiToWide(c.text), &wide), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(wide, c.value) << '"' << c.text << '"';
  }
}

TEST(StrToInt, RefusesWideCharactersWhoseLowByteIsADigit) {
  int32_t value = 77;
  // Cutting each character down to its low byte would turn this text into "12" and accept it.
  EXPECT_FALSE(StrToInt(std::u16string{u'1', char16_t{0xFF32}}, &value));  // low byte '2'
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(StrToInt(u"\uFF11", &value));  // a full-width digit one
}

struct FloatCase {
  const char* text;
  bool ok;
  double value;
};
// Only the first comma turns into a point: "1,5,3" becomes "1.5,3" and the rest ",3" makes it
// fail. Too large a number is refused, while one too small gives 0 and succeeds. The words inf and
// nan and the hexadecimal form, which strtod would take, are refused.
const FloatCase kFloatCases[] = {
    {"3,25", true, 3.25},         {"2,5", true, 2.5},          {"1e-3", true, 0.001},
    {"  -2.5", true, -2.5},       {"+.5", true, 0.5},          {"1.", true, 1.0},
    {"1.5E3", true, 1500.0},      {"-0", true, -0.0},          {"1e-999", true, 0.0},  // too small: 0
    {"4.9e-324", true, 4.9e-324}, {"1,5,3", false, 0},         {"1,5.3", false, 0},
    {"1e999", false, 0},          {"-1e999", false, 0},        {"", false, 0},
    {".", false, 0},              {"1e", false, 0},            {"1e+", false, 0},
    {"1.5 ", false, 0},           {"inf", false, 0},           {"nan", false, 0},
    {"0x1p3", false, 0},          {"1.2.3", false, 0},         {"- 1", false, 0},
};

TEST(StrToFloat, ParsesWholeDecimalTextsWithTheFirstCommaAsPoint) {
  for (const FloatCase& c : kFloatCases) {
    double narrow = 77, wide = 77;
    EXPECT_EQ(StrToFloat(c.text, &narrow), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(narrow, c.value) << '"' << c.text << '"';
    // The comparison above cannot tell -0.0 from 0.0, as the two are equal; only the sign bit
    // shows that "-0" keeps its sign.
    EXPECT_EQ(std::signbit(narrow), std::signbit(c.value)) << '"' << c.text << '"';
    EXPECT_EQ(StrToFloat(AnsiToWide(c.text), &wide), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(wide, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberFormatting, WritesTheCFormats) {
  EXPECT_EQ(IntToStr(kIntMin), "-2147483648");
  EXPECT_EQ(IntToStr(42), "42");
  EXPECT_EQ(IntToWStr(-5), u"-5");
  EXPECT_EQ(UIntToStr(4294967295u), "4294967295");

  struct Case {
    double value;
    const char* general;  // what "%g" writes
  };
  // "%g" keeps six significant digits and changes to an exponent below 0.0001 and once the number
  // needs more than six digits before the point. So 123456 stays as it is, and 1234567 becomes
  // 1.23457e+06.
  const Case cases[] = {
      {0.001, "0.001"},  {-2.0, "-2"},         {0.0001, "0.0001"},    {0.00001, "1e-05"},
      {123456, "123456"}, {1234567, "1.23457e+06"}, {2.5, "2.5"}, {0.0, "0"},
      {-1.5e-300, "-1.5e-300"}, {1e300, "1e+300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStr(c.value, FloatFormat::General), c.general);
    EXPECT_EQ(FloatToWStr(c.value, FloatFormat::General), AnsiToWide(c.general));
  }
  EXPECT_EQ(FloatToStr(-2.5, FloatFormat::Fixed), "-2.500000");
}

TEST(NumberFormatting, SizesTheTextToTheValue) {
  // "%f" of 1e300 needs 308 characters, far more than a fixed buffer of 50.
  const std::string text = FloatToStr(1e300, FloatFormat::Fixed);
  // 1e300 has 301 digits before the point; the point and six decimals add 7.
  ASSERT_EQ(text.size(), 301u + 7u);
  // Only the leading digits are compared, because the double nearest to 1e300 is not exactly that
  // power of ten and other digits follow further on.
  EXPECT_EQ(text.substr(0, 17), "10000000000000000");
  EXPECT_EQ(text.substr(text.size() - 7), ".000000");
  EXPECT_EQ(FloatToStr(-1e308, FloatFormat::Fixed).size(), 1u + 309u + 7u);
}

// Switches LC_NUMERIC to a German locale (decimal comma) for one test, when the
// system has one.
class GermanNumericLocale : public ::testing::Test {
 protected:
  // A locale that can be set is not enough: the probe must really print a comma, or the test would
  // pass without testing anything. If no name works, "C" is put back before the skip, since an
  // earlier try may have left another locale in place.
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany", "German"}) {
      if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
      char probe[16];
      std::snprintf(probe, sizeof probe, "%.1f", 2.5);
      if (std::string(probe) == "2,5") return;
    }
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no German locale installed";
  }
  // The locale belongs to the whole process, so without this later tests would format and parse
  // with a comma.
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(GermanNumericLocale, LeavesParsingAndFormattingUnchanged) {
  double value = 0;
  EXPECT_TRUE(StrToFloat("2.5", &value));
  EXPECT_EQ(value, 2.5);
  EXPECT_TRUE(StrToFloat(u"-1,25e2", &value));
  EXPECT_EQ(value, -125.0);
  // A point is not taken as a thousands separator: after the comma is replaced the text reads
  // "1.000.5", which has one point too many.
  EXPECT_FALSE(StrToFloat("1.000,5", &value));
  int32_t number = 0;
  EXPECT_TRUE(StrToInt(" -0x10", &number));
  EXPECT_EQ(number, -16);
  EXPECT_EQ(FloatToStr(2.5, FloatFormat::General), "2.5");
  EXPECT_EQ(FloatToWStr(0.001, FloatFormat::General), u"0.001");
  EXPECT_EQ(FloatToStr(1234567.0, FloatFormat::General), "1.23457e+06");
}

}  // namespace
