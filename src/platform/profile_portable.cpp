// Our profile functions: one pass reads and parses the file once, and a commit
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

// Takes off spaces alone, so a tab at the end stays. ReadFallback needs this before WithoutQuotes:
// a space behind the closing quote would hide the pair.
std::u16string_view WithoutTrailingSpaces(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// One pair of equal quotes around the text is not part of it.
std::u16string_view WithoutQuotes(std::u16string_view text) {
  return IsQuoted(text) ? text.substr(1, text.size() - 2) : text;
}

// The size counts characters including the NUL: "abcdef" with size 4 stores "abc" and a NUL and
// returns 3.
uint32_t CopyToBuffer(std::u16string_view text, char16_t* buffer, uint32_t size) {
  // Size 0 has to leave here, because size - 1 below would wrap around to a huge count.
  if (buffer == nullptr || size == 0) return 0;
  const size_t count = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = u'\0';
  return static_cast<uint32_t>(count);
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // Above each base in use, so any other character ends the number in LeadingInteger.
  return 99;
}

// Only small letters count: in "0X1F" the base stays 10, the X ends the number and the result is
// 0.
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
  // Takes one sign at most, ahead of a base prefix: "-0x10" gives -16, while "--5" gives 0.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == u'0' && PrefixBase(text[i + 1]) != 0) {
    base = PrefixBase(text[i + 1]);
    i += 2;
  }
  uint32_t value = 0;
  // Stops at the first character that is no digit of the base: "12abc" gives 12. "4294967295" ends
  // as -1 after the final cast.
  for (; i < text.size() && static_cast<uint32_t>(DigitValue(text[i])) < base; ++i) {
    value = value * base + static_cast<uint32_t>(DigitValue(text[i]));  // wraps around as the system's does
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Reads and writes go to document_, while bytes_ keeps the exact content for Content and Commit. A
// change through WriteText drops bytes_, and SetContent replaces both. A Refused status is final:
// reads then give the fallback, and writes and commits fail.
class TPortableProfileFile final : public TProfileFile {
 public:
  // The path is made absolute once, so that Commit replaces the file read here even if the current
  // folder changes in between.
  explicit TPortableProfileFile(std::u16string_view path) : path_(AbsolutePath(path)) {
    if (path_.empty()) return;
    TFileRead read = ReadRegularFile(path_);
    if (read.status == FileReadStatus::Missing) {
      status_ = ProfileFileStatus::Missing;
    } else if (read.status == FileReadStatus::Read) {
      status_ = ProfileFileStatus::Read;
      // Has to come before the move below, which takes the bytes away; the document holds its own
      // strings.
      document_ = TProfileDocument::Decode(read.bytes);
      bytes_ = std::move(read.bytes);
    }
  }

  ProfileFileStatus Status() const override { return status_; }

  uint32_t ReadText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                    char16_t* buffer, uint32_t size) override {
    if (buffer == nullptr || size == 0) return 0;
    const std::optional<std::u16string_view> value = FindValue(section, key);
    // Tests for a missing value, not an empty one: an empty value is copied as 0 characters and
    // the fallback stays unused.
    if (!value) return ReadFallback(fallback, buffer, size);
    return CopyToBuffer(WithoutQuotes(*value), buffer, size);
  }

  int32_t ReadInt(std::u16string_view section, std::u16string_view key, int32_t fallback) override {
    char16_t text[30];
    const uint32_t length = ReadText(section, key, u"", text, 30);
    // The fallback serves a missing or empty value only; text without a number, such as "abc",
    // gives 0. Characters after the 29th were cut off by the buffer.
    return length == 0 ? fallback : LeadingInteger(std::u16string_view(text, length));
  }

  bool WriteText(std::u16string_view section, std::u16string_view key, std::u16string_view value) override {
    section = RequestName(section);
    key = RequestName(key);
    if (status_ == ProfileFileStatus::Refused || section.empty() || key.empty()) return false;
    if (document_.SetValue(section, key, TrimLeadingBlanks(UpToNul(value)))) {
      changed_ = true;
      // The old bytes no longer match the document, and Content and Commit would prefer them to
      // encoding it. A write that changes nothing keeps them and leaves changed_ as it was.
      bytes_.reset();
    }
    return true;
  }

  std::optional<std::string> Content() const override {
    if (bytes_) return bytes_;
    if (changed_) return document_.Encode();
    return std::nullopt;
  }

  bool SetContent(std::string_view bytes) override {
    if (status_ == ProfileFileStatus::Refused) return false;
    document_ = TProfileDocument::Decode(bytes);
    // Kept so that Commit writes these bytes as given; encoding the document would end every line
    // with CR LF.
    bytes_ = std::string(bytes);
    changed_ = true;
    return true;
  }

  bool Commit() override {
    if (status_ == ProfileFileStatus::Refused) return false;
    if (!changed_) return true;
    if (!bytes_) bytes_ = document_.Encode();
    // On failure changed_ stays true, so a later Commit tries again with the bytes already
    // encoded.
    if (!ReplaceFileContents(path_, bytes_->data(), bytes_->size())) return false;
    changed_ = false;
    status_ = ProfileFileStatus::Read;
    return true;
  }

 private:
  // The value of the key, when the document has one for it.
  std::optional<std::u16string_view> FindValue(std::u16string_view section, std::u16string_view key) const {
    section = RequestName(section);
    key = RequestName(key);
    if (status_ == ProfileFileStatus::Refused || section.empty() || key.empty()) return std::nullopt;
    return document_.Value(section, key);
  }

  std::u16string path_;
  ProfileFileStatus status_ = ProfileFileStatus::Refused;
  TProfileDocument document_;
  std::optional<std::string> bytes_;  // the content's exact bytes while they are known
  bool changed_ = false;              // written to since the file was read or committed
};

}  // namespace

uint32_t ReadFallback(std::u16string_view fallback, char16_t* buffer, uint32_t size) {
  return CopyToBuffer(WithoutQuotes(WithoutTrailingSpaces(UpToNul(fallback))), buffer, size);
}

// Returns an object even when the file is missing or refused; Status tells which.
std::unique_ptr<TProfileFile> OpenProfile(std::u16string_view path) {
  return std::make_unique<TPortableProfileFile>(path);
}

}  // namespace platform::portable
