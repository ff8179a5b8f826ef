/*
 * Converts between the library's 16-bit path text and Linux byte paths, one character at a time.
 * The way out narrows widened bytes and encodes other characters as UTF-8. The way back only
 * widens bytes, so a UTF-8 name returns as one character per byte.
 */
#include "platform/native_path.h"

#include <cstdint>

namespace platform {
namespace {

// Has no one-byte form, so the code must be 0x80 or more, as both calls ensure.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<std::string> ToPosixPath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c == 0) return std::nullopt;
    if (c == u'\\') {
      out += '/';
    } else if (c < 0x80 || c >= 0xFF80) {
      out += static_cast<char>(c & 0xFF);  // a widened byte goes back to its byte
    } else if (IsHighSurrogate(c) && i + 1 < path.size() && IsLowSurrogate(path[i + 1])) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as four bytes; the
      // step after it skips the low half.
      AppendUtf8(out, 0x10000 + ((uint32_t{c} - 0xD800) << 10) + (uint32_t{path[i + 1]} - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return std::nullopt;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::u16string FromPosixPath(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    out += b == '/' ? u'\\' : static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(b)));
  }
  return out;
}

}  // namespace platform
