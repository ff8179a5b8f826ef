/*
 * Converts element by element, so the result has the length of the input and embedded zeros
 * survive.
 */
#include "base/text_convert.h"

#include <cstdint>

std::u16string AnsiToWide(std::string_view text) {
  std::u16string wide(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Byte 0xE4 is -28 as a signed value, hence 0xFFE4 here.
    wide[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
  }
  return wide;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string narrow(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
  return narrow;
}
