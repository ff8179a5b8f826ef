/*
 * Checks that the conversion between bytes and 16-bit characters loses no byte, and pins down how
 * bytes from 0x80 up are widened.
 */
#include "base/text_convert.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiToWide, WidensEachByteAsSignedAndWideToAnsiGivesItBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::u16string wide = AnsiToWide(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[0x41], u'A');
  EXPECT_EQ(wide[0x7F], char16_t{0x7F});
  EXPECT_EQ(wide[0x80], char16_t{0xFF80});
  EXPECT_EQ(wide[0xFC], char16_t{0xFFFC});
  EXPECT_EQ(wide[0xFF], char16_t{0xFFFF});
  EXPECT_EQ(WideToAnsi(wide), all);
}

TEST(WideToAnsi, KeepsTheLowByteOfEachCharacter) {
  EXPECT_EQ(WideToAnsi(std::u16string{char16_t{0xFFFC}}), "\xFC");
  // The literal is split because b is a hex digit and would otherwise extend the escape.
  EXPECT_EQ(WideToAnsi(std::u16string{char16_t{0x1234}, u'b'}), "\x34" "b");
  EXPECT_EQ(WideToAnsi(std::u16string{char16_t{0x00FC}}), "\xFC");
  EXPECT_EQ(WideToAnsi(u""), "");
}

}  // namespace
