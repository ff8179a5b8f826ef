#pragma once
// Primitives that each backend (linux/, windows/) provides to the shared parts of
// the platform layer. Not for use outside src/platform.

#include <string>
#include <string_view>
#include <vector>

namespace platform::backend {

// Creates one folder whose parent exists; true when it was made or already exists.
bool CreateOneFolder(std::u16string_view path);

struct TFolderEntry {
  std::u16string name;
  bool isFile = false;  // a regular file (links followed), not a folder or device
};

// The entries of a folder ("" = the current folder), without "." and "..".
std::vector<TFolderEntry> ReadFolderEntries(std::u16string_view folder);

}  // namespace platform::backend
