/*
 * Copies text unit by unit between portable 16-bit strings and wide Windows strings, and
 * recognises device paths by spelling alone, without asking the system. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "platform/windows/windows_path.h"

#include "platform/native_path.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is 16-bit on Windows");

namespace {

// Folding only ASCII letters is enough, since the reserved names hold no others, and keeps the
// result independent of the locale.
wchar_t FoldCase(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool IsPortDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

bool IsReservedName(std::wstring_view name) {
  for (const std::wstring_view reserved : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (SameName(name, reserved)) return true;
  }
  // The length test keeps name[3] in range and lets COM10 pass as an ordinary name.
  return name.size() == 4 && (SameName(name.substr(0, 3), L"COM") || SameName(name.substr(0, 3), L"LPT")) &&
         IsPortDigit(name[3]);
}

}  // namespace

std::optional<std::wstring> ToWindowsPath(std::u16string_view path) {
  std::wstring out;
  out.reserve(path.size());
  for (const char16_t c : path) {
    if (c == 0) return std::nullopt;
    out += IsPathSeparator(c) ? L'\\' : static_cast<wchar_t>(c);
  }
  return out;
}

bool IsDevicePath(std::wstring_view path) {
  if (path.size() >= 4 && path.substr(0, 4) == L"\\\\.\\") return true;
  // The colon counts as a separator so that C:NUL yields NUL.
  const size_t separator = path.find_last_of(L"\\/:");
  std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
  // Cutting at the first dot must precede the trimming: "nul .tar.gz" becomes "nul ", then "nul".
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  return IsReservedName(name);
}

std::u16string FromWindowsText(const wchar_t* text, size_t length) {
  std::u16string out(length, u'\0');
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(text[i]);
  return out;
}

}  // namespace platform
