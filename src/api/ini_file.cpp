/*
 * Turns section and key requests into typed values on top of one profile object, which is opened
 * in the constructor and serves every read and write. The numeric and boolean writers format their
 * value and end in WriteString, so its name check and line-break cut hold for them too.
 * EraseSection works on the raw bytes instead and hands the shortened content back to the same
 * profile object. Changes gather there until UpdateFile commits them.
 */
#include "api/ini_file.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "base/number_text.h"
#include "base/text_convert.h"
#include "platform/profile.h"

namespace {

bool NamesGiven(std::u16string_view section, std::u16string_view key) { return !section.empty() && !key.empty(); }

// Without a line break find_first_of gives npos, and substr then keeps the whole text.
std::u16string_view UpToLineBreak(std::u16string_view text) { return text.substr(0, text.find_first_of(u"\r\n")); }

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
      // Tested before any header comparison, so a second header of the same name also ends the
      // section.
      if (bytes[begin] == '[') break;
    } else if (AnsiToWide(bytes.substr(begin, end - begin)) == header) {
      section = TByteRange{begin, bytes.size()};
    }
    begin = lineBreak == std::string_view::npos ? bytes.size() : lineBreak + 2;
    // The end moves only after a line has proved to belong to the section, so the break above
    // leaves it at the next header.
    if (section) section->end = begin;
  }
  return section;
}

}  // namespace

CIniFile::CIniFile(std::u16string fileName)
    : fileName_(std::move(fileName)),
      profile_(platform::OpenProfile(fileName_)),
      buffer_(new (std::nothrow) char16_t[kBufferSize]) {}

// Defined here because the header only forward-declares the profile type, which unique_ptr needs
// complete to delete.
CIniFile::~CIniFile() = default;

bool CIniFile::FileFound() const { return profile_->Status() == platform::ProfileFileStatus::Read; }

std::u16string CIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) {
  if (!NamesGiven(section, key) || !HasBuffer()) return std::u16string(fallback);
  const uint32_t length = profile_->ReadText(section, key, fallback, buffer_.get(), kBufferSize);
  // The length is capped so that the copy can't run past the buffer.
  return std::u16string(buffer_.get(), std::min(length, kBufferSize));
}

int32_t CIniFile::ReadInteger(std::u16string_view section, std::u16string_view key, int32_t fallback) {
  if (!NamesGiven(section, key)) return fallback;
  return profile_->ReadInt(section, key, fallback);
}

double CIniFile::ReadFloat(std::u16string_view section, std::u16string_view key, double fallback) {
  double value = 0;
  return StrToFloat(ReadString(section, key, u""), &value) ? value : fallback;
}

bool CIniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool fallback) {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool CIniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  return NamesGiven(section, key) && profile_->WriteText(section, key, platform::ReadableForm(UpToLineBreak(value)));
}

bool CIniFile::WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value) {
  return HasBuffer() && WriteString(section, key, IntToWStr(value));
}

bool CIniFile::WriteFloat(std::u16string_view section, std::u16string_view key, double value) {
  return HasBuffer() && WriteString(section, key, FloatToWStr(value, FloatFormat::General));
}

bool CIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  return WriteInteger(section, key, value ? 1 : 0);
}

bool CIniFile::EraseSection(std::u16string_view section) {
  if (profile_->Status() == platform::ProfileFileStatus::Refused) return false;
  const std::optional<std::string> bytes = profile_->Content();
  if (!bytes || bytes->empty()) return true;
  const std::optional<TByteRange> lines = FindSectionLines(*bytes, u"[" + std::u16string(section) + u"]");
  if (!lines) return true;
  // Both cuts fall on line starts, so the remaining lines join without a stray or missing line
  // break.
  const std::string kept = bytes->substr(0, lines->begin) + bytes->substr(lines->end);
  return kept.empty() || profile_->SetContent(kept);
}

bool CIniFile::UpdateFile() { return profile_->Commit(); }
