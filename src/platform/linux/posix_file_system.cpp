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

// The file a replacement is written to: the target itself, or the file a symbolic
// link names, so that the link stays in place.
std::string ResolveTarget(const std::string& target) {
  char* resolved = ::realpath(target.c_str(), nullptr);
  if (resolved == nullptr) return target;
  std::string path(resolved);
  std::free(resolved);
  return path;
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
  if (!posix || posix->empty() || mode == nullptr) return nullptr;
  return std::fopen(posix->c_str(), mode);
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
  const std::string target = ResolveTarget(*posix);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;

  std::string temporary;
  const int fd = CreateTemporaryBeside(target, &temporary);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const char*>(data), size);
  if (ok && exists) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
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
