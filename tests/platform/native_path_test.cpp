#include "platform/native_path.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::FromPosixPath;
using platform::ToPosixPath;

TEST(ToPosixPath, TurnsBackslashesAndEncodesWideCharacters) {
  struct Case {
    std::u16string wide;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {u"\\data\\MPr\\x.mpr", "/data/MPr/x.mpr"},
      {u"a/b\\c", "a/b/c"},
      {u"", ""},
      {std::u16string{u'd', char16_t{0xFFFC}}, "d\xFC"},                       // a widened byte: the byte again
      {u"\u00FC", "\xC3\xBC"},                                                // any other character: UTF-8
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                                   // a surrogate pair
      {std::u16string{u'a', u'\0', u'b'}, std::nullopt},                       // a NUL would cut the path
      {std::u16string{u'a', char16_t{0xD800}}, std::nullopt},                  // an unpaired surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(ToPosixPath(c.wide), c.bytes) << c.bytes.value_or("(none)");
}

TEST(FromPosixPath, WidensBytesSoThatEveryByteButTheBackslashComesBack) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const std::u16string wide = FromPosixPath(bytes);
  ASSERT_EQ(wide.size(), bytes.size());
  EXPECT_EQ(wide['/' - 1], u'\\');
  EXPECT_EQ(wide[0xFC - 1], char16_t{0xFFFC});
  // '\\' separates folders in the library's paths, so it reaches Linux as '/'.
  std::string expected = bytes;
  expected['\\' - 1] = '/';
  EXPECT_EQ(ToPosixPath(wide), expected);
}

}  // namespace
