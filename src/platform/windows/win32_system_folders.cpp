// Windows backend of the system folders.

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/system_folders.h"
#include "platform/windows/windows_path.h"

namespace platform {

std::u16string HostExecutablePath() {
  // Long paths reach 32767 characters; a path that fills the buffer was cut off.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<wchar_t> buffer(size);
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return std::u16string();
    if (length < size) return FromWindowsText(buffer.data(), length);
  }
  return std::u16string();
}

std::u16string CommonAppDataFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
    return std::u16string();
  }
  std::u16string folder = FromWindowsText(buffer, ::wcslen(buffer));
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  return folder;
}

}  // namespace platform
