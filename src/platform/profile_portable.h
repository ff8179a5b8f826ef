#pragma once
// Our own implementation of the profile functions of profile.h, with the rules
// written there: the file is read and parsed once when the pass opens it, reads and
// writes work on that document, and a commit writes it back in one replacement. It
// is the backend of every build but Windows; the Windows build compiles it too, so
// that one table of tests checks it against the system's functions.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/profile.h"

namespace platform::portable {

std::unique_ptr<TProfileFile> OpenProfile(std::u16string_view path);

// What a read gives without a value: the fallback up to its first NUL, without its
// trailing spaces and one pair of equal quotes around it, cut to size - 1
// characters and followed by a NUL in the buffer; the number of characters.
uint32_t ReadFallback(std::u16string_view fallback, char16_t* buffer, uint32_t size);

}  // namespace platform::portable
