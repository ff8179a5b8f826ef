// Windows backend of the file system layer.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/file_system_backend.h"
#include "platform/native_path.h"
#include "platform/windows/win32_files.h"
#include "platform/windows/windows_path.h"

namespace platform {
namespace {

DWORD Attributes(std::u16string_view path) {
  const auto wide = ToWindowsPath(path);
  // A path that cannot be converted, or an empty one, looks like a missing file, so PathExists and
  // FolderExists answer false without asking the system.
  if (!wide || wide->empty()) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(wide->c_str());
}

// unique_ptr skips this for null only, and INVALID_HANDLE_VALUE is not null; that is why handles
// from CreateFileW pass through Owned first.
struct THandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, THandleCloser>;

// Owns the handle unless it is INVALID_HANDLE_VALUE; the system's last error stays.
UniqueHandle Owned(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? UniqueHandle() : UniqueHandle(handle); }

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB: 2.5 GiB
    // needs at least three calls. A plain cast would cut a size of 4 GiB to 0.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A successful call that wrote nothing counts as a failure, else the loop would never end.
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Creates a new, uniquely named file beside the target.
UniqueHandle CreateTemporaryBeside(const std::wstring& target, std::wstring* name) {
  // Shared by all threads of the process, while the process id in the name keeps processes apart.
  // A name may still be taken by a leftover file, hence the attempts.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + L".~" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    // CREATE_NEW fails on an existing name instead of emptying that file, and share mode 0 keeps
    // others from opening the file while it is written.
    UniqueHandle file =
        Owned(::CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return file;
    // Only a taken name is worth another attempt; an error such as a denied folder would come back
    // for each name.
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return UniqueHandle();
}

// A file that a replacement may take the place of: a missing one, or one that is
// neither a folder, nor read-only, nor a device.
bool MayReplace(const std::wstring& target) {
  if (IsDevicePath(target)) return false;
  const DWORD old = ::GetFileAttributesW(target.c_str());
  // The invalid value has to be tested first: all its bits are set, so the mask below would take a
  // missing file for a folder.
  return old == INVALID_FILE_ATTRIBUTES ||
         (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The read that the system's last error ends: missing or refused.
TFileRead FailedRead() {
  // Has to run straight after the failed call, before another system call changes the last error.
  // A missing folder counts as a missing file; other errors, such as a sharing violation, mean
  // refused.
  const DWORD error = ::GetLastError();
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return {missing ? FileReadStatus::Missing : FileReadStatus::Refused, {}};
}

bool IsFileHandle(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

// Reads exactly size bytes unless the file ends first; false on a read error.
bool ReadUpTo(HANDLE file, size_t size, std::string* bytes) {
  bytes->resize(size);
  size_t got = 0;
  while (got < size) {
    const DWORD chunk = size - got > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - got);
    DWORD read = 0;
    if (!::ReadFile(file, bytes->data() + got, chunk, &read, nullptr)) return false;
    // A successful read of 0 bytes is the end of the file, which may have shrunk since its size
    // was asked; the resize below then cuts the string to what arrived.
    if (read == 0) break;
    got += read;
  }
  bytes->resize(got);
  return true;
}

// True when the file a link names lies in the link's own folder or below it. Only
// files that carry a reparse point (symbolic links, junctions) are asked.
bool StaysInItsFolder(const std::wstring& path, HANDLE file) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  const auto finalPath = [](HANDLE handle) {
    std::wstring name(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    // The call returns 0 on failure and the needed size when the buffer is too small. Both become
    // an empty name, for which the function answers false.
    name.resize(length < name.size() ? length : 0);
    return name;
  };
  const size_t separator = path.find_last_of(L"\\");
  if (separator == std::wstring::npos) return false;
  // The folder is opened to get its final path too, so that both sides of the comparison are
  // resolved alike. CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  const UniqueHandle folder = Owned(::CreateFileW(path.substr(0, separator + 1).c_str(), 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  std::wstring folderPath = finalPath(folder.get());
  const std::wstring filePath = finalPath(file);
  if (folderPath.empty() || filePath.empty()) return false;
  // Without the separator at the end, the folder C:\data would also match C:\data2\a.ini. A
  // drive's root already has one.
  if (folderPath.back() != L'\\') folderPath += L'\\';
  // The size test comes first because the comparison reads as many characters of filePath as
  // folderPath has. Case is ignored.
  return filePath.size() > folderPath.size() &&
         ::CompareStringOrdinal(filePath.c_str(), static_cast<int>(folderPath.size()), folderPath.c_str(),
                                static_cast<int>(folderPath.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

namespace win32 {

// On success the closed file is the caller's to move or delete, as MoveTemporaryOver does; on
// failure nothing is meant to remain.
std::optional<std::wstring> WriteTemporaryBeside(const std::wstring& target, const void* data, size_t size) {
  std::wstring temporary;
  UniqueHandle file = CreateTemporaryBeside(target, &temporary);
  if (!file) return std::nullopt;
  bool ok = WriteAll(file.get(), static_cast<const char*>(data), size);
  // CloseHandle stands first so that a failed write cannot skip it, and release() keeps the owner
  // from closing again. The file must be closed before the deletion below, as it was opened
  // without sharing.
  ok = ::CloseHandle(file.release()) && ok;
  if (ok) return temporary;
  ::DeleteFileW(temporary.c_str());
  return std::nullopt;
}

bool MoveTemporaryOver(const std::wstring& temporary, const std::wstring& target) {
  // Asked here even though ReplaceFileContents asks before writing, since the target may have
  // changed in the meantime.
  bool ok = MayReplace(target);
  if (ok) {
    // The temporary file may have been written by others (the system's profile
    // functions): it reaches the disk before it takes the target's place.
    const UniqueHandle file = Owned(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ok = file && ::FlushFileBuffers(file.get());
  }
  // The handle above is closed by the end of its block; still open without sharing, it would make
  // this move fail. The temporary file lies beside its target, so the move needs no copy to
  // another volume.
  ok = ok && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) ::DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace win32

bool PathExists(std::u16string_view path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(std::u16string_view path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  const auto wide = ToWindowsPath(path);
  // Modes that begin with "w" or "a" are turned away because they could create or empty a file;
  // OpenFileForWriting does that work.
  if (!wide || wide->empty() || mode == nullptr || mode[0] != 'r' || IsDevicePath(*wide)) return nullptr;
  std::wstring wideMode;
  for (const char* c = mode; *c != 0; ++c) wideMode += static_cast<wchar_t>(*c);
  std::FILE* file = ::_wfopen(wide->c_str(), wideMode.c_str());
  // The name alone does not show what was opened, so the handle is asked too. fclose also closes
  // the descriptor and the handle.
  if (file != nullptr && !IsFileHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file))))) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

TFileRead ReadRegularFile(std::u16string_view path, size_t maxSize) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty() || IsDevicePath(*wide)) return {FileReadStatus::Refused, {}};
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailedRead();
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return {FileReadStatus::Refused, {}};
  const UniqueHandle file = Owned(::CreateFileW(wide->c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The file can vanish after its attributes were read, so this error is sorted into missing or
  // refused as well.
  if (!file) return FailedRead();
  // A link that leads out of its folder is reported as if no file were there.
  if (!StaysInItsFolder(*wide, file.get())) return {FileReadStatus::Missing, {}};
  TFileRead result{FileReadStatus::Refused, {}};
  LARGE_INTEGER size;
  // The order matters: the size is compared with maxSize before ReadUpTo reserves memory for it.
  if (IsFileHandle(file.get()) && ::GetFileSizeEx(file.get(), &size) &&
      static_cast<uint64_t>(size.QuadPart) <= maxSize &&
      ReadUpTo(file.get(), static_cast<size_t>(size.QuadPart), &result.bytes)) {
    result.status = FileReadStatus::Read;
  } else {
    // A read that failed midway leaves a partly filled string, which must not go out with a
    // refused status.
    result.bytes.clear();
  }
  return result;
}

std::FILE* OpenFileForWriting(std::u16string_view path, WriteMode mode, ExistingFile existing) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty()) return nullptr;
  // CREATE_ALWAYS empties an existing file, while CREATE_NEW makes the open fail and leaves that
  // file as it was.
  const DWORD disposition = existing == ExistingFile::Replace ? CREATE_ALWAYS : CREATE_NEW;
  HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return nullptr;
  }
  const bool text = mode == WriteMode::Text;
  // On success the descriptor owns the handle, and later the stream owns the descriptor. Each
  // failure below therefore closes only the latest owner.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), text ? _O_TEXT : _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = ::_fdopen(fd, text ? "w" : "wb");
  if (stream == nullptr) ::_close(fd);  // closes the handle too
  return stream;
}

// The target keeps its old content until the finished temporary file is moved over it, so a failed
// write does not leave it half written. Null data is accepted with size 0 and gives an empty file.
bool ReplaceFileContents(std::u16string_view path, const void* data, size_t size) {
  const auto target = ToWindowsPath(path);
  if (!target || target->empty() || (data == nullptr && size > 0) || !MayReplace(*target)) return false;
  const std::optional<std::wstring> temporary = win32::WriteTemporaryBeside(*target, data, size);
  return temporary && win32::MoveTemporaryOver(*temporary, *target);
}

std::u16string AbsolutePath(std::u16string_view path) {
  const auto wide = ToWindowsPath(path);
  if (!wide || wide->empty()) return std::u16string();
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::u16string();
    // When the path fits, the length leaves out the NUL and is below the buffer's size; otherwise
    // it is the size needed. The second attempt uses that size, and if the path has grown again
    // the result is empty.
    if (length < full.size()) return FromWindowsText(full.data(), length);
    full.resize(length);  // the length needed, with the NUL
  }
  return std::u16string();
}

namespace backend {

bool CreateOneFolder(std::u16string_view path) {
  const auto wide = ToWindowsPath(path);
  // A name that already exists counts as success, so a folder made by another process in the
  // meantime is no error.
  return wide && (::CreateDirectoryW(wide->c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
}

std::vector<TFolderEntry> ReadFolderEntries(std::u16string_view folder) {
  std::vector<TFolderEntry> entries;
  auto pattern = ToWindowsPath(folder);
  if (!pattern) return entries;
  // "C:" gets no separator, because "C:\*" would list the drive's root instead of its current
  // folder. An empty path becomes "*", the current folder.
  if (!pattern->empty() && pattern->back() != L'\\' && pattern->back() != L':') *pattern += L'\\';
  *pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    // In a do-while loop, continue still runs the condition, so the search moves on to the next
    // entry.
    if (name == L"." || name == L"..") continue;
    const bool isFile = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    entries.push_back({FromWindowsText(name.data(), name.size()), isFile});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

}  // namespace backend
}  // namespace platform
