#pragma once
// Files and folders, the only place that knows how the operating system names and
// reaches them. Paths follow native_path.h: '\' and '/' both separate folders on
// every target. Every test is literal: no name is ever matched as a pattern.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the path names an existing entry of any kind (a folder counts).
bool PathExists(std::u16string_view path);

// True when the path names an existing folder.
bool FolderExists(std::u16string_view path);

// Creates the folder with every missing parent. True when the folder exists
// afterwards (an existing folder counts as success). On Linux new folders get
// mode 0700: the only folders the library creates hold its per-user debug dumps.
bool CreateFolderTree(std::u16string_view path);

// Names (without folder) of the files in the folder whose name ends in the given
// extension (".mpr"), compared without regard to case, sorted by name (letters
// folded to one case, ties in code order). An empty folder names the current one.
// A folder that cannot be read gives the names found so far.
std::vector<std::u16string> ListFilesWithExtension(std::u16string_view folder, std::u16string_view extension);

// fopen of a regular file with a reading C mode ("rb", "r+b"); null on failure, for
// any other mode, and for anything but a regular file (a folder, a FIFO, a device),
// which is never waited for.
std::FILE* OpenFile(std::u16string_view path, const char* mode);

enum class WriteMode { Binary, Text };
enum class ExistingFile { Replace, Keep };

// Opens a file for writing without following a symbolic link in its last component
// (a link there makes it fail), for files written into folders that others may
// reach. An existing regular file is truncated (Replace) or left alone and the
// call fails (Keep). Null on failure.
std::FILE* OpenFileForWriting(std::u16string_view path, WriteMode mode, ExistingFile existing);

// Longest file that ReadRegularFile reads: the library's INI files are a few
// kilobytes, and a larger file is no file of the library's.
inline constexpr size_t kMaxWholeFileSize = size_t{64} << 20;

enum class FileReadStatus {
  Read,     // the bytes are the file's
  Missing,  // no file to read, where a replacement may put one: nothing at the path,
            // a link to nothing, or a link that leaves its folder (not followed)
  Refused,  // something that is no readable file of the library's (below)
};

struct TFileRead {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;
};

// The whole content of a regular file of at most maxSize bytes, read without ever
// waiting: a folder, a FIFO, a device (on Windows also a reserved device name such
// as NUL or COM1, with any extension), a larger file and a file that cannot be
// opened or read are refused. A symbolic link is followed only to a file in the
// link's own folder or below it; a link elsewhere reads as missing. At most the
// length the file had when it was opened is read.
TFileRead ReadRegularFile(std::u16string_view path, size_t maxSize = kMaxWholeFileSize);

// Replaces the file's content with the given bytes: they go to a new file in the
// same folder, which is then renamed over the target, so a failed write leaves the
// old file as it was. A symbolic link at the path is replaced by the new file
// itself: nothing is ever written through a link. A target that is no regular
// file, a read-only file (no write permission bit on Linux, the read-only
// attribute on Windows; so also for root) and a reserved device name on Windows
// are not replaced. True when every byte was written and the file is in place.
bool ReplaceFileContents(std::u16string_view path, const void* data, size_t size);

// The path made absolute against the current folder, so that every function that
// is handed it names the same file: Linux puts the current folder before a path
// that does not begin with a separator; Windows completes it as the system does
// (a drive-relative "C:name" too). "" when that cannot be done.
std::u16string AbsolutePath(std::u16string_view path);

}  // namespace platform
