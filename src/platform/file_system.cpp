// The parts of the file system layer that are the same on every target: walking a
// path folder by folder, filtering and sorting a listing.

#include <algorithm>

#include "platform/file_system.h"
#include "platform/file_system_backend.h"
#include "platform/native_path.h"

namespace platform {
namespace {

// Length of the part of the path that is never created: a drive "X:" with its
// separator, or the "\\server\share\" of a network path.
size_t RootLength(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
  size_t pos = 2;
  for (int part = 0; part < 2 && pos < path.size(); ++part) {
    while (pos < path.size() && !IsPathSeparator(path[pos])) ++pos;
    if (pos < path.size()) ++pos;
  }
  return pos;
}

char16_t FoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsWithIgnoringCase(std::u16string_view name, std::u16string_view end) {
  if (name.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), name.end() - end.size(),
                    [](char16_t a, char16_t b) { return FoldCase(a) == FoldCase(b); });
}

bool ComesBefore(const std::u16string& a, const std::u16string& b) {
  const auto folded = [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;
}

}  // namespace

bool CreateFolderTree(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  if (FolderExists(path)) return true;
  for (size_t end = RootLength(path); end <= path.size(); ++end) {
    const bool atComponentEnd = end == path.size() || IsPathSeparator(path[end]);
    if (!atComponentEnd || end == 0 || IsPathSeparator(path[end - 1])) continue;
    const std::u16string_view prefix = path.substr(0, end);
    if (!backend::CreateOneFolder(prefix) && !FolderExists(prefix)) return false;
  }
  return FolderExists(path);
}

std::vector<std::u16string> ListFilesWithExtension(std::u16string_view folder, std::u16string_view extension) {
  std::vector<std::u16string> names;
  for (auto& entry : backend::ReadFolderEntries(folder)) {
    // A name holding a separator could not be addressed as one file of the folder.
    const bool addressable = std::none_of(entry.name.begin(), entry.name.end(), IsPathSeparator);
    if (entry.isFile && addressable && EndsWithIgnoringCase(entry.name, extension)) {
      names.push_back(std::move(entry.name));
    }
  }
  std::sort(names.begin(), names.end(), ComesBefore);
  return names;
}

}  // namespace platform
