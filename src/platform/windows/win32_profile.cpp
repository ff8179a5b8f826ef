// Windows backend of the profile functions: the system's own.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/profile.h"
#include "platform/profile_document.h"
#include "platform/profile_portable.h"
#include "platform/windows/windows_path.h"

namespace platform {
namespace {

// The text as the system's C strings see it: up to its first NUL.
std::wstring CText(std::u16string_view text) {
  const std::u16string_view used = profile::UpToNul(text);
  return std::wstring(used.begin(), used.end());
}

// Calls the system cannot answer as profile.h says: an empty section or key name
// (which the system would take for the keys above the first section, or for a
// line "=value"), and a file name the system cannot name. Such reads behave as for
// a missing file, and such writes fail, as in our implementation.
bool SystemCanAnswer(std::u16string_view section, std::u16string_view key, const std::optional<std::wstring>& path) {
  return path && !path->empty() && !profile::RequestName(section).empty() && !profile::RequestName(key).empty();
}

}  // namespace

uint32_t ReadProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                           char16_t* buffer, uint32_t size, std::u16string_view file) {
  const auto path = ToWindowsPath(file);
  if (!SystemCanAnswer(section, key, path)) return portable::ReadProfileText(u"", u"", fallback, buffer, size, u"");
  if (buffer == nullptr || size == 0) return 0;
  return ::GetPrivateProfileStringW(CText(section).c_str(), CText(key).c_str(), CText(fallback).c_str(),
                                    reinterpret_cast<wchar_t*>(buffer), size, path->c_str());
}

int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                       std::u16string_view file) {
  const auto path = ToWindowsPath(file);
  if (!SystemCanAnswer(section, key, path)) return fallback;
  return static_cast<int32_t>(::GetPrivateProfileIntW(CText(section).c_str(), CText(key).c_str(), fallback,
                                                      path->c_str()));
}

bool WriteProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view file) {
  const auto path = ToWindowsPath(file);
  if (!SystemCanAnswer(section, key, path)) return false;
  return ::WritePrivateProfileStringW(CText(section).c_str(), CText(key).c_str(), CText(value).c_str(),
                                      path->c_str()) != FALSE;
}

}  // namespace platform
