#pragma once
// Files and folders, the only place that knows how the operating system names and
// reaches them. Paths follow native_path.h: '\' and '/' both separate folders on
// every target. Every test is literal: no name is ever matched as a pattern.

#include <cstddef>
#include <cstdio>
#include <optional>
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

// fopen of the path with a C mode ("rb", "r+b"...); null on failure.
std::FILE* OpenFile(std::u16string_view path, const char* mode);

enum class WriteMode { Binary, Text };
enum class ExistingFile { Replace, Keep };

// Opens a file for writing without following a symbolic link in its last component
// (a link there makes it fail), for files written into folders that others may
// reach. An existing regular file is truncated (Replace) or left alone and the
// call fails (Keep). Null on failure.
std::FILE* OpenFileForWriting(std::u16string_view path, WriteMode mode, ExistingFile existing);

// The whole content of a file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(std::u16string_view path);

// Replaces the file's content with the given bytes: they go to a new file in the
// same folder, which is then renamed over the target, so a failed write leaves the
// old file as it was. A read-only target is not replaced. True when every byte
// was written and the file is in place.
bool ReplaceFileContents(std::u16string_view path, const void* data, size_t size);

}  // namespace platform
