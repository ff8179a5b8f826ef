#include "api/ini_file.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "base/file_helpers.h"
#include "base/number_text.h"
#include "base/text_convert.h"
#include "platform/profile.h"

namespace {

bool NamesGiven(std::u16string_view section, std::u16string_view key) { return !section.empty() && !key.empty(); }

std::u16string_view UpToLineBreak(std::u16string_view text) { return text.substr(0, text.find_first_of(u"\r\n")); }

// The whole file, when it exists, is not empty and could be read completely.
std::optional<std::string> ReadFileBytes(std::u16string_view path) {
  const int32_t length = GetFileLength(path);
  if (length <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  if (ReadFileData(path, bytes.data(), length) != length) return std::nullopt;
  return bytes;
}

struct TByteRange {
  size_t begin = 0;
  size_t end = 0;
};

// The lines of the section whose header line is exactly the given text, up to the
// next line that begins with "[" or the end of the file. Lines end with CR LF.
std::optional<TByteRange> FindSectionLines(std::string_view bytes, std::u16string_view header) {
  std::optional<TByteRange> section;
  for (size_t begin = 0; begin < bytes.size();) {
    const size_t lineBreak = bytes.find("\r\n", begin);
    const size_t end = lineBreak == std::string_view::npos ? bytes.size() : lineBreak;
    if (section) {
      if (bytes[begin] == '[') break;
    } else if (AnsiToWide(bytes.substr(begin, end - begin)) == header) {
      section = TByteRange{begin, bytes.size()};
    }
    begin = lineBreak == std::string_view::npos ? bytes.size() : lineBreak + 2;
    if (section) section->end = begin;
  }
  return section;
}

}  // namespace

CIniFile::CIniFile(std::u16string fileName)
    : fileName_(std::move(fileName)), buffer_(new (std::nothrow) char16_t[kBufferSize]) {}

CIniFile::~CIniFile() = default;

std::u16string CIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) {
  if (!NamesGiven(section, key) || !HasBuffer()) return std::u16string(fallback);
  const uint32_t length = platform::ReadProfileText(section, key, fallback, buffer_.get(), kBufferSize, fileName_);
  return std::u16string(buffer_.get(), std::min(length, kBufferSize));
}

int32_t CIniFile::ReadInteger(std::u16string_view section, std::u16string_view key, int32_t fallback) {
  if (!NamesGiven(section, key)) return fallback;
  return platform::ReadProfileInt(section, key, fallback, fileName_);
}

double CIniFile::ReadFloat(std::u16string_view section, std::u16string_view key, double fallback) {
  double value = 0;
  return StrToFloat(ReadString(section, key, u""), &value) ? value : fallback;
}

bool CIniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool fallback) {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void CIniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  if (!NamesGiven(section, key)) return;
  platform::WriteProfileText(section, key, UpToLineBreak(value), fileName_);
}

void CIniFile::WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value) {
  if (HasBuffer()) WriteString(section, key, IntToWStr(value));
}

void CIniFile::WriteFloat(std::u16string_view section, std::u16string_view key, double value) {
  if (HasBuffer()) WriteString(section, key, FloatToWStr(value, FloatFormat::General));
}

void CIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  WriteInteger(section, key, value ? 1 : 0);
}

void CIniFile::EraseSection(std::u16string_view section) {
  const std::optional<std::string> bytes = ReadFileBytes(fileName_);
  if (!bytes) return;
  const std::optional<TByteRange> lines = FindSectionLines(*bytes, u"[" + std::u16string(section) + u"]");
  if (!lines) return;
  const std::string kept = bytes->substr(0, lines->begin) + bytes->substr(lines->end);
  if (kept.empty()) return;
  WriteFileData(fileName_, kept.data(), static_cast<int32_t>(kept.size()));
}
