#pragma once
// Our own implementation of the profile functions of profile.h, with the rules
// written there. It is the backend of every build but Windows; the Windows build
// compiles it too, so that one table of tests checks it against the system's
// functions.

#include <cstdint>
#include <string_view>

namespace platform::portable {

uint32_t ReadProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback,
                           char16_t* buffer, uint32_t size, std::u16string_view file);

int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                       std::u16string_view file);

bool WriteProfileText(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view file);

}  // namespace platform::portable
