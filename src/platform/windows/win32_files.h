#pragma once
// Pieces of the Windows file system backend that the Windows profile backend shares:
// a file is replaced by writing a new one beside it and moving that over it. Not for
// use outside src/platform/windows.

#include <cstddef>
#include <optional>
#include <string>

namespace platform::win32 {

// A new, uniquely named file beside the target holding the bytes; its name, or
// nothing when it cannot be made and written completely (nothing is left then).
std::optional<std::wstring> WriteTemporaryBeside(const std::wstring& target, const void* data, size_t size);

// Moves the temporary file over the target once it is on disk, unless the target
// is no file that may be replaced (a folder, a read-only file, a device); a link at
// the target is replaced, not written through. The temporary file is removed when
// that fails. True when the target now holds it.
bool MoveTemporaryOver(const std::wstring& temporary, const std::wstring& target);

}  // namespace platform::win32
