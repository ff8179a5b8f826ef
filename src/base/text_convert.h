#pragma once
// Narrow texts are byte strings, wide texts 16-bit strings. The conversions go byte
// by byte and are inverse to each other for every byte string; no code page is
// involved, so only characters below 0x80 keep their meaning across them.

#include <string>
#include <string_view>

// One character per byte, the byte widened as a signed 8-bit value: 0x80-0xFF
// become 0xFF80-0xFFFF.
std::u16string AnsiToWide(std::string_view text);

// The low byte of each character.
std::string WideToAnsi(std::u16string_view text);
