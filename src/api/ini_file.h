#pragma once
// Keys of the library's INI files (measurement programs, the fixed-parameter file)
// read and written through the platform's profile functions (platform/profile.h),
// with values converted to and from text. One object is made per file access: it
// reads the file once, when it is made, and its writes reach the file together,
// in one replacement, at UpdateFile. Until then a write changes only what this
// object reads; an object destroyed without UpdateFile leaves the file as it was,
// so a pass that stops half-way never leaves half a file.
//
// A read that finds nothing gives its default. An empty section or key reads as its
// default and is never written. Only a regular file is read or written: anything
// else at the path (a folder, a FIFO, a device, a link that leaves its folder)
// reads as empty and takes no write.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class TProfileFile;
}

class CIniFile {
 public:
  // Characters of the read buffer: a longer value is cut to one less.
  static constexpr uint32_t kBufferSize = 65535;

  // Reads the file; a relative name is taken against the current folder.
  explicit CIniFile(std::u16string fileName);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  virtual ~CIniFile();

  const std::u16string& FileName() const { return fileName_; }
  // True when the file was there and was read.
  bool FileFound() const;

  std::u16string ReadString(std::u16string_view section, std::u16string_view key, std::u16string_view fallback);
  // The profile functions' integer reading: "12abc" gives 12, "0x1F" 31.
  int32_t ReadInteger(std::u16string_view section, std::u16string_view key, int32_t fallback);
  // The whole value as a number ("," may be the decimal point); the default when
  // the key is missing or its value is empty or not wholly a number.
  double ReadFloat(std::u16string_view section, std::u16string_view key, double fallback);
  // ReadInteger with 1 or 0 for the default; true when not 0.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool fallback);

  // Writes the value up to its first line break: a line break would end the entry
  // and turn the rest of the text into lines of the file of their own. A value with
  // blanks at an end or a pair of equal quotes around it is written inside double
  // quotes, so that ReadString gives it back as it was. Each write
  // is true when it was taken; false, writing nothing, for an empty section or key,
  // a file that takes no writes, and (the number forms) without a read buffer.
  bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool WriteInteger(std::u16string_view section, std::u16string_view key, int32_t value);  // "%d"
  bool WriteFloat(std::u16string_view section, std::u16string_view key, double value);     // "%g"
  bool WriteBool(std::u16string_view section, std::u16string_view key, bool value);        // "1" or "0"

  // Removes the section "[section]" (its header line exactly so) with all its lines
  // up to the next line that begins with "[", keeping every other byte of the
  // file. Nothing happens when the file is missing or empty, holds no such header
  // line, or would be left empty. False only for a file that takes no writes.
  bool EraseSection(std::u16string_view section);

  // Replaces the file with everything written, at once. True when the file holds it
  // (also when nothing changed: the file is then not touched); false when it could
  // not be replaced (a missing folder, a read-only file, a full disk, a file that
  // takes no writes), which leaves the old file as it was.
  bool UpdateFile();

 private:
  bool HasBuffer() const { return buffer_ != nullptr; }

  std::u16string fileName_;
  std::unique_ptr<platform::TProfileFile> profile_;
  std::unique_ptr<char16_t[]> buffer_;  // kBufferSize characters; null when it could not be allocated
};
