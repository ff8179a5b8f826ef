#pragma once
// Folders that the operating system names for the library.

#include <string>

namespace platform {

// Full path of the host's executable; "" when the system cannot give all of it
// (a cut-off path would name the wrong folder).
std::u16string HostExecutablePath();

// The folder for the library's debug dumps, without a final separator; "" when
// the system names none. Windows: the common application-data folder. Linux: the
// user's data folder ($XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share), which is private to the user.
std::u16string CommonAppDataFolder();

}  // namespace platform
