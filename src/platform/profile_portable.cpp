// Our profile functions: every call reads the file afresh (no cache), and a write
// replaces the whole file through a temporary one.

#include "platform/profile_portable.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/profile_document.h"

namespace platform::portable {
namespace {

using namespace platform::profile;

// The value of the key, when the file has one for it.
std::optional<std::u16string> FindValue(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view file) {
  section = RequestName(section);
  key = RequestName(key);
  if (section.empty() || key.empty()) return std::nullopt;
  const std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  const TProfileDocument document = DecodeProfile(*bytes);
  const TKeyPlace place = FindKey(document, section, key);
  if (!place.entry) return std::nullopt;
  const std::optional<std::u16string_view> value = ParseLine(document.lines[*place.entry]).value;
  if (!value) return std::nullopt;
  return std::u16string(*value);
}

std::u16string_view WithoutTrailingSpaces(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// One pair of equal quotes around the text is not part of it.
std::u16string_view WithoutQuotes(std::u16string_view text) {
  const bool quoted = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
  return quoted ? text.substr(1, text.size() - 2) : text;
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

uint32_t PrefixBase(char16_t c) {
  switch (c) {
    case u'x': return 16;
    case u'o': return 8;
    case u'b': return 2;
    default: return 0;
  }
}

// The number at the start of the text, as the Windows profile functions read one.
int32_t LeadingInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] <= u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == u'0' && PrefixBase(text[i + 1]) != 0) {
    base = PrefixBase(text[i + 1]);
    i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size() && static_cast<uint32_t>(DigitValue(text[i])) < base; ++i) {
    value = value * base + static_cast<uint32_t>(DigitValue(text[i]));  // wraps around as the system's does
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// A file to change: empty when it does not exist yet; nothing when it exists but
// cannot be read, so that it is never replaced by a file without its content.
std::optional<TProfileDocument> LoadForWriting(std::u16string_view file) {
  if (!PathExists(file)) return TProfileDocument{};
  const std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return DecodeProfile(*bytes);
}

std::u16string EntryLine(std::u16string_view key, std::u16string_view value) {
  return std::u16string(key).append(u"=").append(value);
}

}  // namespace

uint32_t ReadProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                           char16_t* buffer, uint32_t size, std::u16string_view file) {
  if (buffer == nullptr || size == 0) return 0;
  const std::optional<std::u16string> value = FindValue(section, key, file);
  const std::u16string_view text = WithoutQuotes(value ? std::u16string_view(*value) : WithoutTrailingSpaces(UpToNul(fallback)));
  const size_t count = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = u'\0';
  return static_cast<uint32_t>(count);
}

int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                       std::u16string_view file) {
  char16_t text[30];
  const uint32_t length = ReadProfileText(section, key, u"", text, 30, file);
  return length == 0 ? fallback : LeadingInteger(std::u16string_view(text, length));
}

bool WriteProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view file) {
  section = RequestName(section);
  key = RequestName(key);
  value = TrimLeadingBlanks(UpToNul(value));
  if (section.empty() || key.empty()) return false;
  std::optional<TProfileDocument> document = LoadForWriting(file);
  if (!document) return false;

  std::vector<std::u16string>& lines = document->lines;
  const TKeyPlace place = FindKey(*document, section, key);
  if (place.entry) {
    const TProfileLine entry = ParseLine(lines[*place.entry]);
    if (entry.value == value) return true;  // already so: the file stays untouched
    lines[*place.entry] = EntryLine(entry.name, value);
  } else if (place.section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd), EntryLine(key, value));
  } else {
    lines.push_back(u"[" + std::u16string(section) + u"]");
    lines.push_back(EntryLine(key, value));
  }
  const std::string bytes = EncodeProfile(*document);
  return ReplaceFileContents(file, bytes.data(), bytes.size());
}

}  // namespace platform::portable
