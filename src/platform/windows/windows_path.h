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

}  // namespace platform
