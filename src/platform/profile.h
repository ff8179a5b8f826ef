#pragma once
// INI files ("profiles"): sections in square brackets, each followed by lines of a
// key, "=" and its value. The three functions behave as the wide Windows profile
// functions GetPrivateProfileStringW, GetPrivateProfileIntW and
// WritePrivateProfileStringW for one key of one section. The Windows build calls
// those; every other build uses our own implementation (profile_portable.h), which
// follows the rules below.
//
// Reading a file:
// - A line break is CR LF, CR or LF. Blanks (space, tab, CR, LF, VT, FF and the
//   DOS end mark 0x1A) around a line, a section name, a key and a value do not
//   count.
// - A line whose text begins with "[" and holds a "]" starts a section, named by
//   the text between "[" and the last "]". Any other line that is not blank is an
//   entry of the section above it: the key is the text before its first "=", the
//   value the text after it; a line without "=" is a key without a value, which
//   reads as missing. Lines above the first section belong to no named section.
//   Comment lines (";...") need no rule of their own: their key begins with ";".
// - Sections and keys are compared without regard to the case of A-Z; names and
//   values end at a NUL character. The first section of a name counts (the keys
//   of a later one of the same name are not seen), and in it the first entry of
//   the key.
// - A file that is missing or cannot be read reads as empty.
// Texts passed in end at their first NUL, as the C strings of the Windows functions.
//
// Encodings (our implementation): a file that begins with the UTF-16 mark FF FE is
// UTF-16 little-endian and stays so when written; any other file is read one
// character per byte, the byte widened as a signed 8-bit value (0x80-0xFF become
// 0xFF80-0xFFFF, as by AnsiToWide), and written back byte by byte, so every byte
// of an unchanged line survives; a character no byte stands for is written as "?".
// The Windows functions convert such files through
// the system code page instead, so only characters below 0x80 mean the same to both.
//
// The file name should be a full path: the Windows functions look for a bare file
// name in the Windows folder, ours in the current one.

#include <cstdint>
#include <string_view>

namespace platform {

// The value of the key in the section, or the fallback when the file, the section,
// the key or its value is missing, or the section or key name is empty. Trailing
// spaces of the fallback do not count; one pair of equal quotes (" or ') around the
// result is removed. At most size - 1 characters go to the buffer, followed by a
// NUL; the result is their number. Nothing is written when size is 0.
uint32_t ReadProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                           char16_t* buffer, uint32_t size, std::u16string_view file);

// The value read as ReadProfileText does (its first 29 characters) as an integer;
// the fallback when that text is empty. The text is read as far as it forms a
// number: leading characters from 0x00 to the space skipped, one sign, a prefix
// "0x" (hexadecimal), "0o" (octal) or "0b" (binary) in lower case, digits of the
// base; no digit gives 0, and the value wraps around modulo 2^32 ("4294967295" is
// -1). A leading 0 alone means no octal number: "017" is 17.
int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                       std::u16string_view file);

// Sets the key of the section to the value: the value's leading blanks are dropped
// (a read drops the trailing ones), the first entry of the key is replaced by
// "key=value" (the key as the file spells it), a new key goes after the last line
// that is not blank of the first section of the name, and a new section
// "[section]" with its key goes to the end of the file. A missing file is created, but not its folder.
// A value with a line break is written as it is and splits the line. When the key
// already has the value, the file is not touched. False when the section or key
// name is empty or the file cannot be read or written.
//
// Our implementation keeps every other line as it stands (blank lines, comments,
// spacing); it ends every line with CR LF. The file is written to a temporary file
// beside it and renamed over it, so a failed write leaves the old file intact.
bool WriteProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view file);

}  // namespace platform
