// Linux backend of the profile functions: our own implementation.

#include "platform/profile.h"
#include "platform/profile_portable.h"

namespace platform {

std::unique_ptr<TProfileFile> OpenProfile(std::u16string_view path) { return portable::OpenProfile(path); }

}  // namespace platform
