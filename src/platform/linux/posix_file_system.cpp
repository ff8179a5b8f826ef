// Linux backend of the file system layer.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/file_system.h"
#include "platform/file_system_backend.h"
#include "platform/native_path.h"

namespace platform {
namespace {

bool StatPath(std::u16string_view path, struct stat* info) {
  const auto posix = ToPosixPath(path);
  return posix && !posix->empty() && ::stat(posix->c_str(), info) == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The canonical form of the path, following every link; nothing when it names nothing.
std::optional<std::string> Canonical(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True when the canonical path lies in the canonical folder or below it.
bool LiesIn(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Opens the path for reading without waiting for a FIFO or device and without
// following a link at its end; a link there is followed only to a file in the
// link's own folder or below. -1 with errno set when that fails: ENOENT also for a
// link to nothing, EXDEV for a link that leaves its folder.
int OpenForReading(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  const int fd = ::open(path.c_str(), kFlags);
  if (fd >= 0 || errno != ELOOP) return fd;
  const std::optional<std::string> target = Canonical(path);
  if (!target) return -1;
  const std::optional<std::string> folder = Canonical(FolderOf(path));
  if (!folder || !LiesIn(*target, *folder)) {
    errno = EXDEV;
    return -1;
  }
  return ::open(target->c_str(), kFlags);
}

bool IsRegular(int fd, struct stat* info) { return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode); }

// Reads exactly size bytes unless the file ends first; false on a read error.
bool ReadUpTo(int fd, size_t size, std::string* bytes) {
  bytes->resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes->data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes->resize(got);
  return true;
}

// What a replacement may do with the entry at the path: nothing there, a link (which
// the new file replaces), or a regular file that may be written (whose permissions
// the new file takes over). Anything else is not replaced.
enum class Replaceable { New, Link, File, No };

Replaceable ReplaceableAt(const std::string& path, struct stat* info) {
  if (::lstat(path.c_str(), info) != 0) return errno == ENOENT ? Replaceable::New : Replaceable::No;
  if (S_ISLNK(info->st_mode)) return Replaceable::Link;
  if (!S_ISREG(info->st_mode)) return Replaceable::No;
  // The permission bits, not only access(): root may write any file, but a file that
  // nobody may write is read-only for the library, as the read-only attribute is on
  // Windows.
  const bool writable = (info->st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
  return writable ? Replaceable::File : Replaceable::No;
}

// Creates a new, uniquely named file beside the target; -1 when none can be made.
int CreateTemporaryBeside(const std::string& target, std::string* name) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder + "." + base + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool PathExists(std::u16string_view path) {
  struct stat info;
  return StatPath(path, &info);
}

bool FolderExists(std::u16string_view path) {
  struct stat info;
  return StatPath(path, &info) && S_ISDIR(info.st_mode);
}

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  const auto posix = ToPosixPath(path);
  if (!posix || posix->empty() || mode == nullptr || mode[0] != 'r') return nullptr;
  const bool update = std::string_view(mode).find('+') != std::string_view::npos;
  const int fd = ::open(posix->c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info;
  if (!IsRegular(fd, &info) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}

TFileRead ReadRegularFile(std::u16string_view path, size_t maxSize) {
  const auto posix = ToPosixPath(path);
  if (!posix || posix->empty()) return {FileReadStatus::Refused, {}};
  const int fd = OpenForReading(*posix);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR || errno == EXDEV;
    return {missing ? FileReadStatus::Missing : FileReadStatus::Refused, {}};
  }
  TFileRead result{FileReadStatus::Refused, {}};
  struct stat info;
  if (IsRegular(fd, &info) && static_cast<uint64_t>(info.st_size) <= maxSize &&
      ReadUpTo(fd, static_cast<size_t>(info.st_size), &result.bytes)) {
    result.status = FileReadStatus::Read;
  } else {
    result.bytes.clear();
  }
  ::close(fd);
  return result;
}

std::FILE* OpenFileForWriting(std::u16string_view path, WriteMode mode, ExistingFile existing) {
  const auto posix = ToPosixPath(path);
  if (!posix || posix->empty()) return nullptr;
  // O_NONBLOCK keeps a planted FIFO from blocking the open; only regular files pass.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK |
                    (existing == ExistingFile::Replace ? 0 : O_EXCL);
  const int fd = ::open(posix->c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  struct stat info;
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular || ::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, mode == WriteMode::Text ? "w" : "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

bool ReplaceFileContents(std::u16string_view path, const void* data, size_t size) {
  const auto posix = ToPosixPath(path);
  if (!posix || posix->empty() || (data == nullptr && size > 0)) return false;
  const std::string& target = *posix;
  struct stat old;
  const Replaceable replaceable = ReplaceableAt(target, &old);
  if (replaceable == Replaceable::No) return false;

  std::string temporary;
  const int fd = CreateTemporaryBeside(target, &temporary);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const char*>(data), size);
  if (ok && replaceable == Replaceable::File) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

std::u16string AbsolutePath(std::u16string_view path) {
  if (path.empty() || IsPathSeparator(path.front())) return std::u16string(path);
  char* folder = ::getcwd(nullptr, 0);
  if (folder == nullptr) return std::u16string();
  std::u16string absolute = FromPosixPath(folder);
  std::free(folder);
  if (absolute.empty() || absolute.back() != u'\\') absolute += u'\\';
  return absolute.append(path);
}

namespace backend {

bool CreateOneFolder(std::u16string_view path) {
  const auto posix = ToPosixPath(path);
  return posix && (::mkdir(posix->c_str(), 0700) == 0 || errno == EEXIST);
}

std::vector<TFolderEntry> ReadFolderEntries(std::u16string_view folder) {
  std::vector<TFolderEntry> entries;
  auto posix = ToPosixPath(folder);
  if (!posix) return entries;
  if (posix->empty()) *posix = ".";
  struct TDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, TDirCloser> dir(::opendir(posix->c_str()));
  if (!dir) return entries;
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    const bool isFile = ::fstatat(dirFd, item->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    entries.push_back({FromPosixPath(name), isFile});
  }
  return entries;
}

}  // namespace backend
}  // namespace platform
