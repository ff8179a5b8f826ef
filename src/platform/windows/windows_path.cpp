#include "platform/windows/windows_path.h"

#include "platform/native_path.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is 16-bit on Windows");

std::optional<std::wstring> ToWindowsPath(std::u16string_view path) {
  std::wstring out;
  out.reserve(path.size());
  for (const char16_t c : path) {
    if (c == 0) return std::nullopt;
    out += IsPathSeparator(c) ? L'\\' : static_cast<wchar_t>(c);
  }
  return out;
}

std::u16string FromWindowsText(const wchar_t* text, size_t length) {
  std::u16string out(length, u'\0');
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(text[i]);
  return out;
}

}  // namespace platform
