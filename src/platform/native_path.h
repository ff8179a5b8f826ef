#pragma once
// The library's paths are 16-bit texts in which both '\' and '/' separate folders
// (and "X:" starts a drive). This unit turns them into the byte paths of Linux and
// back; the Windows backend hands them to the wide Windows functions.
//
// Byte mapping on Linux: the library's narrow texts reach it widened byte by byte
// (bytes 0x80-0xFF as 0xFF80-0xFFFF), so those characters go back to their bytes;
// any other character from 0x80 up is written in UTF-8. A path read from Linux is
// widened byte by byte, so narrowing it again gives the bytes the system named.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The byte path for Linux calls: '\' becomes '/'. No path when the text holds a NUL
// (it would cut the path short) or an unpaired surrogate.
std::optional<std::string> ToPosixPath(std::u16string_view path);

// A path or name from Linux in the library's form: '/' becomes '\', every other
// byte is widened as a signed 8-bit value.
std::u16string FromPosixPath(std::string_view bytes);

}  // namespace platform
