/*
 * Keeps an INI file in memory as its original lines, grouped by section, so that one value can
 * change while the other lines keep their text. Decode picks the encoding from the leading mark
 * and hands each line to AddLine; Encode writes the mark and the lines back. Lookups go through an
 * index of section names and, for each section, an index of keys built at its first search.
 * SetValue edits the lines and must keep both indexes and each section's end position in step with
 * them.
 */
#include "platform/profile_document.h"

#include <algorithm>
#include <cstdint>

#include "platform/profile.h"

namespace platform::profile {
namespace {

// Byte 0xE9 becomes 0xFFE9, whose low eight bits are the byte again, so decoding and encoding an
// untouched line loses nothing.
char16_t WidenByte(char byte) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(byte))); }

// Characters 0x80 to 0xFF do not fit: 0x00E9 written as byte 0xE9 would read back as 0xFFE9, a
// different character.
bool FitsOneByte(char16_t c) { return c < 0x80 || c >= 0xFF80; }

uint8_t ByteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// The marks that announce an encoding, tested in this order.
struct TMark {
  TextEncoding encoding;
  std::string_view bytes;
};
constexpr TMark kMarks[] = {
    {TextEncoding::Utf16LittleEndian, "\xFF\xFE"},
    {TextEncoding::Utf16BigEndian, "\xFE\xFF"},
    {TextEncoding::Utf8Marked, "\xEF\xBB\xBF"},
};

TextEncoding EncodingOf(std::string_view bytes) {
  for (const TMark& mark : kMarks) {
    // A file shorter than the mark gives a shorter piece here, which compares unequal, so an empty
    // file ends up as plain bytes.
    if (bytes.substr(0, mark.bytes.size()) == mark.bytes) return mark.encoding;
  }
  return TextEncoding::Bytes;
}

std::string_view MarkOf(TextEncoding encoding) {
  for (const TMark& mark : kMarks) {
    if (mark.encoding == encoding) return mark.bytes;
  }
  return {};
}

bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian;
}

// The characters after the mark; an odd last byte of UTF-16 text is dropped.
std::u16string DecodeText(std::string_view bytes, TextEncoding encoding) {
  // The encoding was found from these same bytes, so the mark is there to remove; plain bytes have
  // an empty mark and lose nothing.
  bytes.remove_prefix(MarkOf(encoding).size());
  if (!IsUtf16(encoding)) {
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), WidenByte);
    return text;
  }
  // Offset of the low byte in each pair. Big-endian 00 41 has it at 1, so the sum is 0x41 | 0x00
  // << 8 = 0x0041.
  const int low = encoding == TextEncoding::Utf16LittleEndian ? 0 : 1;
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(ByteAt(bytes, 2 * i + low) | ByteAt(bytes, 2 * i + 1 - low) << 8);
  }
  return text;
}

size_t BytesPerCharacter(TextEncoding encoding) { return IsUtf16(encoding) ? 2 : 1; }

// Writes the characters into the bytes from `at` on, which the caller has made room for.
void EncodeAt(std::string& bytes, size_t at, std::u16string_view text, TextEncoding encoding) {
  char* out = bytes.data() + at;
  if (!IsUtf16(encoding)) {
    for (const char16_t c : text) *out++ = FitsOneByte(c) ? static_cast<char>(c & 0xFF) : '?';
    return;
  }
  const bool littleEndian = encoding == TextEncoding::Utf16LittleEndian;
  for (const char16_t c : text) {
    const char low = static_cast<char>(c & 0xFF);
    const char high = static_cast<char>(c >> 8);
    *out++ = littleEndian ? low : high;
    *out++ = littleEndian ? high : low;
  }
}

// The kind of a line, without the names that ParseLine also finds.
LineKind KindOf(std::u16string_view line) {
  const std::u16string_view text = TrimBlanks(line);
  if (text.empty()) return LineKind::Blank;
  // Must agree with ParseLine on what a header is, since AddLine files the line by this answer and
  // FindEntry later goes by the other.
  return text.front() == u'[' && text.find(u']') != std::u16string_view::npos ? LineKind::Section : LineKind::Entry;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

std::u16string EntryLine(std::u16string_view key, std::u16string_view value) {
  return std::u16string(key).append(u"=").append(value);
}

}  // namespace

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x1A; }

std::u16string_view TrimLeadingBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  text = TrimLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

// The cut comes first, so blanks just before the NUL become trailing ones and are trimmed too.
std::u16string_view RequestName(std::u16string_view name) { return TrimBlanks(UpToNul(name)); }

bool IsQuoted(std::u16string_view text) {
  return text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
}

// The names and values are taken as views into the line, so use them before the line is changed or
// moved. "[a]b]" is a section named "a]b", while "[x=1" has no "]" and is an entry with the key
// "[x".
TProfileLine ParseLine(std::u16string_view line) {
  const std::u16string_view text = TrimBlanks(line);
  if (text.empty()) return {};
  if (text.front() == u'[') {
    const size_t close = text.rfind(u']');
    if (close != std::u16string_view::npos) {
      return {LineKind::Section, UpToNul(TrimBlanks(text.substr(1, close - 1))), std::nullopt};
    }
  }
  const size_t equals = text.find(u'=');
  if (equals == std::u16string_view::npos) return {LineKind::Entry, UpToNul(text), std::nullopt};
  // Only the first "=" divides the line: "a = b=c" gives the key "a" and the value "b=c".
  return {LineKind::Entry, UpToNul(TrimBlanks(text.substr(0, equals))), UpToNul(TrimBlanks(text.substr(equals + 1)))};
}

size_t TProfileDocument::TNameHash::operator()(std::u16string_view name) const {
  size_t hash = 14695981039346656037u;  // FNV-1a over the folded characters
  // Folds case exactly as TNameEqual does; names that compare equal must hash alike, or the index
  // would miss them.
  for (const char16_t c : name) hash = (hash ^ FoldAscii(c)) * 1099511628211u;
  return hash;
}

bool TProfileDocument::TNameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

TProfileDocument TProfileDocument::Decode(std::string_view bytes) {
  TProfileDocument document;
  document.encoding_ = EncodingOf(bytes);
  const std::u16string text = DecodeText(bytes, document.encoding_);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    document.AddLine(text.substr(start, i - start));
    // CR LF counts as one break. In "a\r\nb" the CR at 1 moves i to 2, and the next line starts at
    // 3 instead of after an empty line.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Only a last line without a break is left here; text that ends with a break gains no empty
  // line.
  if (start < text.size()) document.AddLine(text.substr(start));
  return document;
}

// A header line starts a section; any other line belongs to the last one, or to
// none above the first.
void TProfileDocument::AddLine(std::u16string line) {
  const LineKind kind = KindOf(line);
  if (kind == LineKind::Section) {
    // emplace leaves an existing name alone, so the first section of a name stays the one found.
    // The size before the push is the new section's position, and the name is read before the line
    // is moved away.
    firstSections_.emplace(ParseLine(line).name, sections_.size());
    sections_.push_back({std::move(line), {}, 0, std::nullopt});
    return;
  }
  if (sections_.empty()) {
    prefix_.push_back(std::move(line));
    return;
  }
  TSection& section = sections_.back();
  section.lines.push_back(std::move(line));
  // One past the last line that is not blank: blank lines at the section's end stay behind this
  // point, and new keys go in before them.
  if (kind == LineKind::Entry) section.end = section.lines.size();
}

std::string TProfileDocument::Encode() const {
  size_t characters = 0;
  const auto count = [&](std::u16string_view line) { characters += line.size() + 2; };
  const std::string_view mark = MarkOf(encoding_);
  std::string bytes;
  size_t at = mark.size();
  const auto append = [&](std::u16string_view line) {
    for (const std::u16string_view text : {line, std::u16string_view(u"\r\n")}) {
      EncodeAt(bytes, at, text, encoding_);
      at += text.size() * BytesPerCharacter(encoding_);
    }
  };
  // The first pass counts and the second writes, so both must visit the same lines. In UTF-16
  // "a=1" takes (3 + 2) * 2 = 10 bytes with its CR LF.
  ForEachLine(count);
  bytes.resize(mark.size() + characters * BytesPerCharacter(encoding_));
  std::copy(mark.begin(), mark.end(), bytes.begin());
  ForEachLine(append);
  return bytes;
}

const TProfileDocument::TSection* TProfileDocument::FindSection(std::u16string_view section) const {
  const auto found = firstSections_.find(section);
  return found == firstSections_.end() ? nullptr : &sections_[found->second];
}

std::optional<size_t> TProfileDocument::FindEntry(const TSection& section, std::u16string_view key) const {
  // Built once, at the first search of the section; from then on SetValue has to keep it right. A
  // repeated key keeps its first line, as emplace does not overwrite.
  if (!section.keys) {
    section.keys.emplace();
    for (size_t i = 0; i < section.lines.size(); ++i) {
      const TProfileLine line = ParseLine(section.lines[i]);
      if (line.kind == LineKind::Entry) section.keys->emplace(line.name, i);
    }
  }
  const auto found = section.keys->find(key);
  if (found == section.keys->end()) return std::nullopt;
  return found->second;
}

std::optional<std::u16string_view> TProfileDocument::Value(std::u16string_view section,
                                                           std::u16string_view key) const {
  const TSection* place = FindSection(section);
  if (place == nullptr) return std::nullopt;
  const std::optional<size_t> entry = FindEntry(*place, key);
  if (!entry) return std::nullopt;
  // The result points into the stored line, so a later SetValue may invalidate it. A key without
  // "=" has no value and reads as missing.
  return ParseLine(place->lines[*entry]).value;
}

// The text as the file will hold it: in the byte encodings a character that no
// byte stands for turns into "?" on writing, so it is stored so at once.
std::u16string TProfileDocument::Storable(std::u16string text) const {
  if (!IsUtf16(encoding_)) std::replace_if(text.begin(), text.end(), [](char16_t c) { return !FitsOneByte(c); }, u'?');
  return text;
}

bool TProfileDocument::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const TSection* found = FindSection(section);
  std::u16string line;
  if (found != nullptr) {
    // Turns the read-only pointer into an index, which gives a writable reference without a second
    // lookup.
    TSection& place = sections_[static_cast<size_t>(found - sections_.data())];
    if (const std::optional<size_t> entry = FindEntry(place, key)) {
      const TProfileLine old = ParseLine(place.lines[*entry]);
      // An equal value leaves the line and its spacing untouched. A key without "=" has no value,
      // which differs even from an empty one, so "key" becomes "key=".
      if (old.value == value) return false;
      line = Storable(EntryLine(old.name, value));  // the same name, so the index stays
      place.lines[*entry] = line;
    } else {
      // Only blank lines follow the new line, so no indexed entry moves.
      const size_t at = place.end++;
      line = Storable(EntryLine(key, value));
      // With the lines "a=1" and "" the end is 1: the new entry goes to 1, the blank line moves to
      // 2 and the end becomes 2.
      place.lines.insert(place.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
      // The index exists by now because FindEntry above built it. The name is taken from the
      // stored line, as a rebuilt index would take it.
      place.keys->emplace(ParseLine(line).name, at);
    }
  } else {
    // The header must be added first, because AddLine puts an entry into the last section.
    AddLine(Storable(u"[" + std::u16string(section) + u"]"));
    line = Storable(EntryLine(key, value));
    AddLine(line);
  }
  // A line break splits the line in the file, and "[" ... "]" before the "=" makes
  // it a section header there: such a document is read again as the file would be.
  const bool readsAsWritten = !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
                              ParseLine(line).kind == LineKind::Entry;
  // The key "[a" with the value "b]" makes the line "[a=b]", a header. Decoding the encoded text
  // rebuilds the sections and indexes to match.
  if (!readsAsWritten) *this = Decode(Encode());
  return true;
}

}  // namespace platform::profile

namespace platform {

std::u16string ReadableForm(std::u16string_view value) {
  using profile::IsBlank;
  // The empty test guards front() and back(); an empty value needs no quotes.
  const bool blankEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  if (!blankEnd && !profile::IsQuoted(value)) return std::u16string(value);
  // The value 'x' in single quotes gets double quotes around it; a read removes just that outer
  // pair and gives back the single-quoted text.
  return u"\"" + std::u16string(value) + u"\"";
}

}  // namespace platform
