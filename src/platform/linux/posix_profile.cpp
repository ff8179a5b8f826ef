// Linux backend of the profile functions: our own implementation.

#include "platform/profile.h"
#include "platform/profile_portable.h"

namespace platform {

uint32_t ReadProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                           char16_t* buffer, uint32_t size, std::u16string_view file) {
  return portable::ReadProfileText(section, key, fallback, buffer, size, file);
}

int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                       std::u16string_view file) {
  return portable::ReadProfileInt(section, key, fallback, file);
}

bool WriteProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view file) {
  return portable::WriteProfileText(section, key, value, file);
}

}  // namespace platform
