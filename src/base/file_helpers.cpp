/*
 * Answers questions about files and folders and moves whole file contents in and out of memory.
 * System calls go through the platform layer, and streams opened here belong to a local CDataFile,
 * whose destructor closes them on each early return. Failures come back as false, -1 or an empty
 * text, without an error code.
 */
#include "base/file_helpers.h"

#include <limits>

#include "base/data_file.h"
#include "base/path_helpers.h"
#include "platform/file_system.h"
#include "platform/native_path.h"
#include "platform/system_folders.h"

std::u16string GetApplicationPath() { return ExtractFilePath(platform::HostExecutablePath()); }

bool DirectoryExists(std::u16string_view path) {
  if (path.empty()) return false;
  // "\" and "C:\" keep their separator: without it they would name another folder.
  const bool isRoot = path.size() == 1 || (path.size() == 3 && path[1] == u':');
  if (!isRoot && platform::IsPathSeparator(path.back())) path.remove_suffix(1);
  return platform::FolderExists(path);
}

bool ForceDirectory(std::u16string_view path) { return platform::CreateFolderTree(path); }

bool FileExists(std::u16string_view path) { return !path.empty() && platform::PathExists(path); }

int32_t GetFileLength(std::u16string_view path) {
  if (!FileExists(path)) return -1;
  CDataFile file(path, "r+b");
  if (!file.IsOpen() || std::fseek(file.Stream(), 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file.Stream());
  // Where long has 64 bits, a length such as 3000000000 would not survive the cast below, so it is
  // refused first.
  if (length < 0 || length > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(length);
}

int32_t ReadFileData(std::u16string_view path, char* buffer, int32_t len) {
  if (!FileExists(path) || buffer == nullptr || len <= 0) return -1;
  CDataFile file(path, "rb");
  if (!file.IsOpen()) return -1;
  // A file shorter than len is no failure: 10 bytes read with len 64 return 10, and an empty file
  // returns 0.
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(len), file.Stream()));
}

int32_t WriteFileData(std::u16string_view path, const char* data, int32_t len) {
  if (data == nullptr || len <= 0) return -1;
  return platform::ReplaceFileContents(path, data, static_cast<size_t>(len)) ? len : -1;
}
