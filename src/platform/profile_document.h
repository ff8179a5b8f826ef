#pragma once
// The text of an INI file as our profile functions see it (rules in profile.h),
// parsed once: its lines decoded from the file's bytes and grouped by section, with
// indexes that find a section and a key without reading the file again. Not for
// use outside src/platform.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::profile {

enum class TextEncoding {
  Bytes,              // one character per byte
  Utf8Marked,         // the mark EF BB BF, then one character per byte
  Utf16LittleEndian,  // the mark FF FE, then pairs of bytes, low byte first
  Utf16BigEndian,     // the mark FE FF, then pairs of bytes, high byte first
};

bool IsBlank(char16_t c);
std::u16string_view TrimBlanks(std::u16string_view text);
std::u16string_view TrimLeadingBlanks(std::u16string_view text);
// The text up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text);
// A section or key name as a caller passes it, in the form lines are compared
// with: up to its first NUL, without surrounding blanks.
std::u16string_view RequestName(std::u16string_view name);
// True when one pair of equal quotes (" or ') stands around the text, which a read
// removes.
bool IsQuoted(std::u16string_view text);

enum class LineKind { Blank, Section, Entry };

struct TProfileLine {
  LineKind kind = LineKind::Blank;
  std::u16string_view name;                  // section name or key
  std::optional<std::u16string_view> value;  // an entry's text after "=", if it has one
};

// The meaning of one line; the views point into it.
TProfileLine ParseLine(std::u16string_view line);

class TProfileDocument {
 public:
  // The bytes of a file: the encoding from its first bytes, lines ended by CR LF, a
  // lone CR or a lone LF (the last line needs no break).
  static TProfileDocument Decode(std::string_view bytes);
  // The document in its encoding, every line ended by CR LF. In the byte encodings
  // a character that one byte cannot hold (none of 0x00-0x7F and 0xFF80-0xFFFF)
  // becomes "?".
  std::string Encode() const;

  TextEncoding Encoding() const { return encoding_; }

  // The value of the first entry of the key in the first section of the name, both
  // names in the form of RequestName; nothing when the section, the key or its value
  // is missing. The view lasts until the document changes.
  std::optional<std::u16string_view> Value(std::u16string_view section, std::u16string_view key) const;

  // Gives the key that value (leading blanks and the text from a NUL on already
  // dropped), as WriteProfileText places it: the first entry replaced, a new key
  // after the last line that is not blank of the first section of the name, a new
  // section at the end. What is stored is what a write of the document and a new
  // read would give. False, changing nothing, when the key already has the value.
  bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);

 private:
  // Names compared as the profile functions compare them (A-Z as a-z), looked up
  // by view without building a string.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const;
  };
  struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };
  using TNameIndex = std::unordered_map<std::u16string, size_t, TNameHash, TNameEqual>;  // name -> first position

  struct TSection {
    std::u16string header;
    std::vector<std::u16string> lines;
    size_t end = 0;                     // one past the last line that is not blank
    mutable std::optional<TNameIndex> keys;  // built when the section is first asked
  };

  void AddLine(std::u16string line);
  // Calls visit(line) for every line in file order, section headers included.
  template <class Visit>
  void ForEachLine(Visit&& visit) const {
    for (const std::u16string& line : prefix_) visit(line);
    for (const TSection& section : sections_) {
      visit(section.header);
      for (const std::u16string& line : section.lines) visit(line);
    }
  }
  const TSection* FindSection(std::u16string_view section) const;
  std::optional<size_t> FindEntry(const TSection& section, std::u16string_view key) const;
  std::u16string Storable(std::u16string text) const;

  TextEncoding encoding_ = TextEncoding::Bytes;
  std::vector<std::u16string> prefix_;  // the lines above the first section
  std::vector<TSection> sections_;
  TNameIndex firstSections_;
};

}  // namespace platform::profile
