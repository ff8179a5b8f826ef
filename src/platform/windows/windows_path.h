#pragma once
// Paths for the wide Windows functions: the 16-bit text passes unchanged, with
// '/' turned into '\' (some shell functions accept only '\').

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// No path when the text holds a NUL, which would cut it short.
std::optional<std::wstring> ToWindowsPath(std::u16string_view path);

std::u16string FromWindowsText(const wchar_t* text, size_t length);

// True when the path names a device rather than a file: its last component is a
// reserved device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, also with the
// superscript digits 1-3, CONIN$, CONOUT$), in any case, with any extension and
// trailing spaces, or the path lies in the device namespace "\\.\".
bool IsDevicePath(std::wstring_view path);

}  // namespace platform
