/*
 * Cuts a path into drive, folder, name and extension and joins chosen parts again, working on the
 * text alone without asking the file system. Split does the cutting for every public function; its
 * parts are views into the caller's text, so they are copied into strings before returning.
 */
#include "base/path_helpers.h"

#include "platform/native_path.h"

namespace {

struct TPathParts {
  std::u16string_view drive, folder, name, extension;
};

bool Split(std::u16string_view path, TPathParts* parts) {
  std::u16string_view rest = path;
  if (rest.size() >= 2 && rest[1] == u':') {
    parts->drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  size_t fileStart = rest.size();
  while (fileStart > 0 && !platform::IsPathSeparator(rest[fileStart - 1])) --fileStart;
  parts->folder = rest.substr(0, fileStart);
  const std::u16string_view file = rest.substr(fileStart);
  // The search covers the file part only, so a dot in a folder name does not count.
  // "C:\a.b\c.tar.gz" gives "C:", "\a.b\", "c.tar" and ".gz". Without a dot, substr(0, npos) makes
  // the whole file part the name.
  const size_t dot = file.rfind(u'.');
  parts->name = file.substr(0, dot);
  parts->extension = dot == std::u16string_view::npos ? std::u16string_view() : file.substr(dot);
  return parts->folder.size() <= kMaxPathComponent && parts->name.size() <= kMaxPathComponent &&
         parts->extension.size() <= kMaxPathComponent;
}

void Assign(std::u16string* out, std::u16string_view value) {
  if (out != nullptr) out->assign(value);
}

}  // namespace

bool SplitPath(std::u16string_view path, std::u16string* drive, std::u16string* folder, std::u16string* name,
               std::u16string* extension) {
  TPathParts parts;
  const bool ok = Split(path, &parts);
  // Split fills the parts even when it returns false, so they are cleared before they reach the
  // outputs.
  if (!ok) parts = TPathParts();
  Assign(drive, parts.drive);
  Assign(folder, parts.folder);
  Assign(name, parts.name);
  Assign(extension, parts.extension);
  return ok;
}

std::u16string ExtractFilePath(std::u16string_view path) {
  TPathParts parts;
  if (!Split(path, &parts)) return std::u16string();
  std::u16string result(parts.drive);
  result += parts.folder;
  // A folder part that is not empty already ends in a separator, so this acts on a bare drive:
  // "C:" becomes "C:\".
  if (!result.empty() && !platform::IsPathSeparator(result.back())) result += u'\\';
  return result;
}

std::u16string ExtractFileName(std::u16string_view path) {
  TPathParts parts;
  if (!Split(path, &parts)) return std::u16string();
  std::u16string result(parts.name);
  result += parts.extension;
  // The test needs the joined text, because Split cuts ".." into the name "." and the extension
  // ".".
  if (result == u"." || result == u"..") return std::u16string();
  return result;
}

std::u16string ExtractFileBaseName(std::u16string_view path) {
  TPathParts parts;
  if (!Split(path, &parts)) return std::u16string();
  return std::u16string(parts.name);
}

std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view extension) {
  TPathParts parts;
  if (!Split(path, &parts)) return std::u16string(path);
  std::u16string result(parts.drive);
  result += parts.folder;
  result += parts.name;
  result += extension;
  return result;
}
