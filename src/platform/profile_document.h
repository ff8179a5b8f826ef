#pragma once
// The text of an INI file as our profile functions see it (rules in profile.h):
// its lines decoded from the file's bytes, what each line means, and where a key
// of a section stands. Not for use outside src/platform.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

enum class TextEncoding {
  Bytes,               // one character per byte
  Utf16LittleEndian,   // after the mark FF FE
};

struct TProfileDocument {
  TextEncoding encoding = TextEncoding::Bytes;
  std::vector<std::u16string> lines;  // without their line breaks
};

TProfileDocument DecodeProfile(std::string_view bytes);

// The document in its encoding, every line ended by CR LF. A character that one
// byte cannot hold (none of 0x00-0x7F and 0xFF80-0xFFFF) becomes "?".
std::string EncodeProfile(const TProfileDocument& document);

bool IsBlank(char16_t c);
std::u16string_view TrimBlanks(std::u16string_view text);
std::u16string_view TrimLeadingBlanks(std::u16string_view text);
// The text up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text);
// A section or key name as a caller passes it, in the form lines are compared
// with: up to its first NUL, without surrounding blanks.
std::u16string_view RequestName(std::u16string_view name);

enum class LineKind { Blank, Section, Entry };

struct TProfileLine {
  LineKind kind = LineKind::Blank;
  std::u16string_view name;                  // section name or key
  std::optional<std::u16string_view> value;  // an entry's text after "=", if it has one
};

// The meaning of one line; the views point into it.
TProfileLine ParseLine(std::u16string_view line);

struct TKeyPlace {
  std::optional<size_t> section;  // header line of the first section of the name
  std::optional<size_t> entry;    // first entry of the key in that section
  size_t sectionEnd = 0;          // one past the section's last line that is not blank
};

// Where the key stands; section and key in the form of RequestName.
TKeyPlace FindKey(const TProfileDocument& document, std::u16string_view section, std::u16string_view key);

}  // namespace platform::profile
