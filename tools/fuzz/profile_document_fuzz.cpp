// Fuzzes the parsed INI document (platform/profile_document.h) with arbitrary file
// contents, against a plain model of the profile functions: a flat list of lines,
// searched from the top for every read and write, the file encoded and decoded
// again after every write, as calls of the functions one by one would see it.
//
// For every input: the names of the file's sections and keys (and of sections and
// keys it lacks) are read in both; then a series of writes, whose values are taken
// from the file's own lines, goes to both, and after each the encoded documents and
// the read of the key written must agree, at the end every read. A document encoded
// and decoded again encodes the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/profile_document.h"

namespace {

using namespace platform::profile;

// ---- The model ---------------------------------------------------------------------

struct TModel {
  TextEncoding encoding = TextEncoding::Bytes;
  std::vector<std::u16string> lines;
};

bool Starts(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

TModel DecodeModel(std::string_view bytes) {
  TModel model;
  std::u16string text;
  if (Starts(bytes, "\xFF\xFE") || Starts(bytes, "\xFE\xFF")) {
    const bool little = Starts(bytes, "\xFF\xFE");
    model.encoding = little ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<uint8_t>(bytes[i]);
      const auto second = static_cast<uint8_t>(bytes[i + 1]);
      text += static_cast<char16_t>(little ? first | second << 8 : second | first << 8);
    }
  } else {
    if (Starts(bytes, "\xEF\xBB\xBF")) {
      model.encoding = TextEncoding::Utf8Marked;
      bytes.remove_prefix(3);
    }
    for (const char b : bytes) text += static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(b)));
  }
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    model.lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) model.lines.push_back(text.substr(start));
  return model;
}

std::string EncodeModel(const TModel& model) {
  std::string bytes;
  const bool utf16 = model.encoding == TextEncoding::Utf16LittleEndian || model.encoding == TextEncoding::Utf16BigEndian;
  if (model.encoding == TextEncoding::Utf16LittleEndian) bytes = "\xFF\xFE";
  if (model.encoding == TextEncoding::Utf16BigEndian) bytes = "\xFE\xFF";
  if (model.encoding == TextEncoding::Utf8Marked) bytes = "\xEF\xBB\xBF";
  for (const std::u16string& line : model.lines) {
    for (const char16_t c : line + u"\r\n") {
      if (!utf16) {
        bytes += c < 0x80 || c >= 0xFF80 ? static_cast<char>(c & 0xFF) : '?';
      } else if (model.encoding == TextEncoding::Utf16LittleEndian) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
      } else {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
      }
    }
  }
  return bytes;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

struct TPlace {
  std::optional<size_t> section;
  std::optional<size_t> entry;
  size_t sectionEnd = 0;
};

TPlace FindInModel(const TModel& model, std::u16string_view section, std::u16string_view key) {
  TPlace place;
  for (size_t i = 0; i < model.lines.size(); ++i) {
    const TProfileLine line = ParseLine(model.lines[i]);
    if (line.kind == LineKind::Section) {
      if (place.section) break;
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

std::optional<std::u16string> ModelValue(const TModel& model, std::u16string_view section, std::u16string_view key) {
  const TPlace place = FindInModel(model, section, key);
  if (!place.entry) return std::nullopt;
  const std::optional<std::u16string_view> value = ParseLine(model.lines[*place.entry]).value;
  if (!value) return std::nullopt;
  return std::u16string(*value);
}

bool SetInModel(TModel& model, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const TPlace place = FindInModel(model, section, key);
  if (place.entry) {
    const TProfileLine entry = ParseLine(model.lines[*place.entry]);
    if (entry.value == value) return false;
    model.lines[*place.entry] = std::u16string(entry.name) + u"=" + std::u16string(value);
  } else if (place.section) {
    model.lines.insert(model.lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd),
                       std::u16string(key) + u"=" + std::u16string(value));
  } else {
    model.lines.push_back(u"[" + std::u16string(section) + u"]");
    model.lines.push_back(std::u16string(key) + u"=" + std::u16string(value));
  }
  model = DecodeModel(EncodeModel(model));  // written, then read again
  return true;
}

// ---- The comparison ------------------------------------------------------------------

struct TName {
  std::u16string section;
  std::u16string key;
};

// Names to ask for: those of the file (some in upper case), and some it lacks.
std::vector<TName> NamesToAsk(const TModel& model) {
  std::vector<std::u16string> sections = {u"Info", u"New Section"};
  std::vector<std::u16string> keys = {u"Tag", u"NewKey"};
  for (const std::u16string& text : model.lines) {
    const TProfileLine line = ParseLine(text);
    if (line.name.empty()) continue;
    std::vector<std::u16string>& names = line.kind == LineKind::Section ? sections : keys;
    if (names.size() >= 8) continue;
    std::u16string name(RequestName(line.name));
    if (name.empty()) continue;
    if (names.size() % 3 == 0) {
      for (char16_t& c : name) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
    names.push_back(std::move(name));
  }
  std::vector<TName> pairs;
  for (const std::u16string& section : sections) {
    for (const std::u16string& key : keys) pairs.push_back({section, key});
  }
  return pairs;
}

void CheckReads(const TProfileDocument& document, const TModel& model, const std::vector<TName>& names) {
  for (const TName& name : names) {
    const std::optional<std::u16string_view> got = document.Value(name.section, name.key);
    const std::optional<std::u16string> want = ModelValue(model, name.section, name.key);
    FUZZ_CHECK(got.has_value() == want.has_value());
    if (got) FUZZ_CHECK(*got == *want);
  }
}

// A value for the i-th write, as a write passes it: the text of a line of the file;
// one with a line break and a section header in it, one with a character that one
// byte cannot hold.
std::u16string ValueFor(const TModel& model, size_t i) {
  std::u16string value = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  if (!model.lines.empty()) value = model.lines[(i * 7) % model.lines.size()];
  if (i == 3) value += u"\r\n[Injected]\r\nk=1";
  if (i == 5) value += u"\u20ac";
  return std::u16string(TrimLeadingBlanks(UpToNul(value)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TProfileDocument document = TProfileDocument::Decode(bytes);
  TModel model = DecodeModel(bytes);
  FUZZ_CHECK(document.Encoding() == model.encoding);
  FUZZ_CHECK(document.Encode() == EncodeModel(model));
  const std::vector<TName> names = NamesToAsk(model);
  CheckReads(document, model, names);

  for (size_t i = 0; i < 8 && i < names.size(); ++i) {
    const TName& name = names[(i * 5) % names.size()];
    const std::u16string value = ValueFor(model, i);
    FUZZ_CHECK(document.SetValue(name.section, name.key, value) == SetInModel(model, name.section, name.key, value));
    FUZZ_CHECK(document.Encode() == EncodeModel(model));
    CheckReads(document, model, {name});
  }
  CheckReads(document, model, names);
  const std::string encoded = document.Encode();
  FUZZ_CHECK(TProfileDocument::Decode(encoded).Encode() == encoded);
  return 0;
}
