// Linux backend of the system folders.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/native_path.h"
#include "platform/system_folders.h"

namespace platform {
namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      IsAbsolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return std::string();
}

}  // namespace

std::u16string HostExecutablePath() {
  for (size_t size = 4096; size <= 65536; size *= 2) {
    std::vector<char> buffer(size);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return std::u16string();
    // readlink fills the whole buffer when the path does not fit: try a larger one.
    if (static_cast<size_t>(length) < buffer.size()) {
      return FromPosixPath(std::string_view(buffer.data(), static_cast<size_t>(length)));
    }
  }
  return std::u16string();
}

std::u16string CommonAppDataFolder() {
  // The XDG rule: a relative $XDG_DATA_HOME is invalid and is ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); IsAbsolute(data)) return FromPosixPath(data);
  const std::string home = HomeFolder();
  if (home.empty()) return std::u16string();
  return FromPosixPath(home + "/.local/share");
}

}  // namespace platform
