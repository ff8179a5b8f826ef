#include "platform/profile_document.h"

#include <algorithm>
#include <cstdint>

namespace platform::profile {
namespace {

char16_t WidenByte(char byte) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(byte))); }

char NarrowChar(char16_t c) { return c < 0x80 || c >= 0xFF80 ? static_cast<char>(c & 0xFF) : '?'; }

uint8_t ByteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.size() >= 2 && ByteAt(bytes, 0) == 0xFF && ByteAt(bytes, 1) == 0xFE;
}

// CR LF, a lone CR and a lone LF each end a line; the last line needs no break.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace

TProfileDocument DecodeProfile(std::string_view bytes) {
  TProfileDocument document;
  std::u16string text;
  if (StartsWithUtf16Mark(bytes)) {
    document.encoding = TextEncoding::Utf16LittleEndian;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(ByteAt(bytes, i) | ByteAt(bytes, i + 1) << 8);
    }
  } else {
    text.reserve(bytes.size());
    for (const char byte : bytes) text += WidenByte(byte);
  }
  document.lines = SplitLines(text);
  return document;
}

std::string EncodeProfile(const TProfileDocument& document) {
  std::u16string text;
  for (const std::u16string& line : document.lines) text.append(line).append(u"\r\n");
  std::string bytes;
  if (document.encoding == TextEncoding::Utf16LittleEndian) {
    bytes.reserve(2 + 2 * text.size());
    bytes += "\xFF\xFE";
    for (const char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else {
    bytes.reserve(text.size());
    for (const char16_t c : text) bytes += NarrowChar(c);
  }
  return bytes;
}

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

std::u16string_view RequestName(std::u16string_view name) { return TrimBlanks(UpToNul(name)); }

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
  return {LineKind::Entry, UpToNul(TrimBlanks(text.substr(0, equals))), UpToNul(TrimBlanks(text.substr(equals + 1)))};
}

TKeyPlace FindKey(const TProfileDocument& document, std::u16string_view section, std::u16string_view key) {
  TKeyPlace place;
  for (size_t i = 0; i < document.lines.size(); ++i) {
    const TProfileLine line = ParseLine(document.lines[i]);
    if (line.kind == LineKind::Section) {
      if (place.section) break;  // the first section of the name ends here
      if (SameName(line.name, section)) {
        place.section = i;
        place.sectionEnd = i + 1;
      }
    } else if (place.section && line.kind == LineKind::Entry) {
      place.sectionEnd = i + 1;
      if (SameName(line.name, key)) {
        place.entry = i;
        break;
      }
    }
  }
  return place;
}

}  // namespace platform::profile
