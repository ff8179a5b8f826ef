// Windows backend of the file system layer.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/file_system.h"
#include "platform/file_system_backend.h"
#include "platform/native_path.h"
#include "platform/windows/windows_path.h"

namespace platform {
namespace {

DWORD Attributes(std::u16string_view path) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty()) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(wide->c_str());
}

struct THandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, THandleCloser>;

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Creates a new, uniquely named file beside the target.
UniqueHandle CreateTemporaryBeside(const std::wstring& target, std::wstring* name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + L".~" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    HANDLE file = ::CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return UniqueHandle(file);
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return UniqueHandle();
}

}  // namespace

bool PathExists(std::u16string_view path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(std::u16string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty() || mode == nullptr) return nullptr;
  std::wstring wideMode;
  for (const char* c = mode; *c != 0; ++c) wideMode += static_cast<wchar_t>(*c);
  return ::_wfopen(wide->c_str(), wideMode.c_str());
}

std::FILE* OpenFileForWriting(std::u16string_view path, WriteMode mode, ExistingFile existing) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty()) return nullptr;
  const DWORD disposition = existing == ExistingFile::Replace ? CREATE_ALWAYS : CREATE_NEW;
  HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return nullptr;
  }
  const bool text = mode == WriteMode::Text;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), text ? _O_TEXT : _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = ::_fdopen(fd, text ? "w" : "wb");
  if (stream == nullptr) ::_close(fd);  // closes the handle too
  return stream;
}

bool ReplaceFileContents(std::u16string_view path, const void* data, size_t size) {
  const auto target = ToWindowsPath(path);
  if (!target || target->empty() || (data == nullptr && size > 0)) return false;
  const DWORD old = ::GetFileAttributesW(target->c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  std::wstring temporary;
  UniqueHandle file = CreateTemporaryBeside(*target, &temporary);
  if (!file) return false;
  bool ok = WriteAll(file.get(), static_cast<const char*>(data), size);
  ok = ::FlushFileBuffers(file.get()) && ok;
  ok = ::CloseHandle(file.release()) && ok;
  ok = ok && ::MoveFileExW(temporary.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) ::DeleteFileW(temporary.c_str());
  return ok;
}

namespace backend {

bool CreateOneFolder(std::u16string_view path) {
  const auto wide = ToWindowsPath(path);
  return wide && (::CreateDirectoryW(wide->c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
}

std::vector<TFolderEntry> ReadFolderEntries(std::u16string_view folder) {
  std::vector<TFolderEntry> entries;
  auto pattern = ToWindowsPath(folder);
  if (!pattern) return entries;
  if (!pattern->empty() && pattern->back() != L'\\' && pattern->back() != L':') *pattern += L'\\';
  *pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool isFile = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    entries.push_back({FromWindowsText(name.data(), name.size()), isFile});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

}  // namespace backend
}  // namespace platform
