#pragma once
// INI files ("profiles"): sections in square brackets, each followed by lines of a
// key, "=" and its value. A TProfileFile is one pass of reads and writes over one
// file: its reads and writes behave as the wide Windows profile functions
// GetPrivateProfileStringW, GetPrivateProfileIntW and WritePrivateProfileStringW
// for one key of one section, and its changes reach the file together, in one
// replacement, when they are committed. The Windows build calls those functions;
// every other build uses our own implementation (profile_portable.h), which follows
// the rules below.
//
// Reading a file:
// - A line break is CR LF, CR or LF. Blanks (space, tab, CR, LF, VT, FF and the
//   DOS end mark 0x1A) around a line, a section name, a key and a value do not
//   count.
// - A line whose text begins with "[" and holds a "]" starts a section, named by
//   the text between "[" and the last "]". Any other line that is not blank is an
//   entry of the section above it: the key is the text before its first "=", the
//   value the text after it; a line without "=" is a key without a value, which
//   reads as missing. Lines above the first section belong to no named section.
//   Comment lines (";...") need no rule of their own: their key begins with ";".
// - Sections and keys are compared without regard to the case of A-Z; names and
//   values end at a NUL character. The first section of a name counts (the keys
//   of a later one of the same name are not seen), and in it the first entry of
//   the key.
// - A file that is missing or cannot be read reads as empty.
// Texts passed in end at their first NUL, as the C strings of the Windows functions.
//
// Encodings (our implementation): a file that begins with the UTF-16 mark FF FE is
// UTF-16 little-endian, one that begins with FE FF UTF-16 big-endian, and stays so
// when written. After the UTF-8 mark EF BB BF, which is kept, and in any other file
// the text is read one character per byte, the byte widened as a signed 8-bit value
// (0x80-0xFF become 0xFF80-0xFFFF, as by AnsiToWide), and written back byte by
// byte, so every byte of an unchanged line survives; a character no byte stands
// for is written as "?". The Windows functions convert such files through the
// system code page (or from UTF-8) instead, so only characters below 0x80 mean the
// same to both.
//
// Files (both implementations): the file name is made absolute against the current
// folder when the pass opens it (the Windows functions would look for a bare name in
// the Windows folder). Only a regular file is read (file_system.h, ReadRegularFile):
// a folder, a FIFO, a device, a reserved device name on Windows and a file over
// kMaxWholeFileSize are refused (they read as empty and take no writes); a link
// that leaves its folder reads as missing. A commit replaces the file through a
// temporary file beside it (file_system.h, ReplaceFileContents): a link is
// replaced, never written through, and a read-only file is not replaced, so a
// failed commit leaves the old file intact.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ProfileFileStatus {
  Missing,  // no file yet: reads give their fallbacks, the first commit creates it
  Read,     // the file was read
  Refused,  // no file the profile functions may use: reads give their fallbacks, writes fail
};

class TProfileFile {
 public:
  virtual ~TProfileFile() = default;  // changes not committed are dropped

  // What was found at the path when the pass opened it.
  virtual ProfileFileStatus Status() const = 0;

  // The value of the key in the section, or the fallback when the file, the section,
  // the key or its value is missing, or the section or key name is empty. Trailing
  // spaces of the fallback do not count; one pair of equal quotes (" or ') around
  // the result is removed. At most size - 1 characters go to the buffer, followed
  // by a NUL; the result is their number. Nothing is written when size is 0.
  virtual uint32_t ReadText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                            char16_t* buffer, uint32_t size) = 0;

  // The value read as ReadText does (its first 29 characters) as an integer; the
  // fallback when that text is empty. The text is read as far as it forms a number:
  // leading characters from 0x00 to the space skipped, one sign, a prefix "0x"
  // (hexadecimal), "0o" (octal) or "0b" (binary) in lower case, digits of the base;
  // no digit gives 0, and the value wraps around modulo 2^32 ("4294967295" is -1). A
  // leading 0 alone means no octal number: "017" is 17.
  virtual int32_t ReadInt(std::u16string_view section, std::u16string_view key, int32_t fallback) = 0;

  // Sets the key of the section to the value: the value's leading blanks are dropped
  // (a read drops the trailing ones), the first entry of the key is replaced by
  // "key=value" (the key as the file spells it), a new key goes after the last line
  // that is not blank of the first section of the name, and a new section
  // "[section]" with its key goes to the end of the file. A value with a line break
  // is written as it is and splits the line. Later reads of the pass see the write.
  // False when the section or key name is empty or the file is refused, and with
  // the system's functions when the write could not be made (a missing folder).
  //
  // Our implementation keeps every other line as it stands (blank lines, comments,
  // spacing); it ends every line with CR LF.
  virtual bool WriteText(std::u16string_view section, std::u16string_view key, std::u16string_view value) = 0;

  // The bytes the file holds with the writes so far; nothing for a refused file and
  // for a missing one that nothing was written to.
  virtual std::optional<std::string> Content() const = 0;
  // Replaces the whole content with these bytes, as the pass's write; false for a
  // refused file.
  virtual bool SetContent(std::string_view bytes) = 0;

  // Replaces the file with the content written, all at once. True when the file
  // holds it afterwards, also when nothing changed (the file is then not touched);
  // false when it could not be replaced, which leaves the old file as it was, and
  // after a write that failed for want of room on the way (the system's functions
  // write into a temporary file beside the target from the first write on).
  virtual bool Commit() = 0;
};

// A pass over the file at the path with the profile functions of this build.
std::unique_ptr<TProfileFile> OpenProfile(std::u16string_view path);

// The value in the form whose read gives it back: a value that a read would change
// (blanks at either end, or one pair of equal quotes around it) goes inside double
// quotes, which the read removes; any other value is its own form.
std::u16string ReadableForm(std::u16string_view value);

}  // namespace platform
