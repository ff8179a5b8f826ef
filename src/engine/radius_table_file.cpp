/*
 * Reads a table file within the length measured at opening, and writes one by way of a temporary
 * file. ReplaceFile checks that an existing target is writable, fills a new file in the same
 * folder, copies the permissions and renames it over the target. Both directions pass names
 * through NativeName first. Failures come back as results; errors of the file system during a
 * replacement do not leave as exceptions.
 */
#include "engine/radius_table_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The library's names use "\" as on Windows; Linux knows only "/".
std::string NativeName(std::string name) {
#ifndef _WIN32
  std::replace(name.begin(), name.end(), '\\', '/');
#endif
  return name;
}

// Looks at a link itself and not at its target, so a dangling link also counts as a taken name.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool IsWritableFile(const fs::path& path) {
  // Opening for both reading and writing neither creates nor truncates the file, so the probe
  // leaves it unchanged.
  std::fstream probe(path, std::ios::in | std::ios::out | std::ios::binary);
  return probe.is_open();
}

// A name beside `target` that no file has yet.
bool FreeTemporaryName(const fs::path& target, fs::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    // For data/a.sys the names tried are data/a.sys.0.tmp up to data/a.sys.99.tmp.
    temporary += "." + std::to_string(attempt) + ".tmp";
    if (!Exists(temporary)) return true;
  }
  return false;
}

// The new file takes over the permissions of the one it replaces.
void CopyPermissions(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const fs::file_status status = fs::status(from, error);
  if (!error && fs::exists(status)) fs::permissions(to, status.permissions(), error);
}

TFileWriteResult WriteNewFile(const fs::path& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) return TFileWriteResult::CannotCreate;
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer and may be the step that fails, so the state is tested only
  // afterwards.
  out.close();
  return out.fail() ? TFileWriteResult::ShortWrite : TFileWriteResult::Written;
}

}  // namespace

TRadiusFileReader::TRadiusFileReader(const std::string& name)
    : stream_(NativeName(name), std::ios::in | std::ios::out | std::ios::binary) {
  isOpen_ = stream_.is_open();
  if (!isOpen_) return;
  stream_.seekg(0, std::ios::end);
  const std::streamoff end = stream_.tellg();
  stream_.seekg(0, std::ios::beg);
  // If the length cannot be told, remaining_ stays 0 and every read of at least one byte fails.
  if (stream_ && end >= 0) size_ = remaining_ = end;
  stream_.clear();
}

bool TRadiusFileReader::Read(uint8_t* target, std::size_t count) {
  if (count == 0) return true;
  if (count > static_cast<uint64_t>(remaining_)) return false;
  stream_.read(reinterpret_cast<char*>(target), static_cast<std::streamsize>(count));
  const auto arrived = static_cast<std::size_t>(stream_.gcount());
  remaining_ -= static_cast<int64_t>(arrived);
  return arrived == count;
}

TFileWriteResult ReplaceFile(const std::string& name, const uint8_t* data, std::size_t size) {
  try {
    const fs::path target(NativeName(name));
    // A rename can succeed over a file that is itself read-only, so write access is tested
    // explicitly.
    if (Exists(target) && !IsWritableFile(target)) return TFileWriteResult::CannotCreate;
    fs::path temporary;
    if (!FreeTemporaryName(target, temporary)) return TFileWriteResult::CannotCreate;
    const TFileWriteResult written = WriteNewFile(temporary, data, size);
    std::error_code error;
    if (written == TFileWriteResult::Written) {
      CopyPermissions(target, temporary);
      fs::rename(temporary, target, error);
      if (!error) return TFileWriteResult::Written;
    }
    fs::remove(temporary, error);
    // A complete file that could not be renamed is reported as CannotCreate, since the target was
    // not replaced.
    return written == TFileWriteResult::Written ? TFileWriteResult::CannotCreate : written;
  } catch (const std::exception&) {  // a name the file system cannot represent
    return TFileWriteResult::CannotCreate;
  }
}
