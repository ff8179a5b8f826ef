#pragma once
// Numbers to text and back for the configuration files. Parsing and formatting use
// the C conventions ('.' as the decimal point) whatever locale the host has set.

#include <cstdint>
#include <string>
#include <string_view>

// Parses a whole text as an integer with the base taken from the text: decimal,
// "0x"/"0X" hexadecimal, a leading 0 octal; leading white space and a sign are
// accepted. A value beyond the 32-bit range is clamped and still succeeds. False
// (and *out = 0) when the text is empty or any character is left over.
bool StrToInt(std::string_view text, int32_t* out);
bool StrToInt(std::u16string_view text, int32_t* out);

// Parses a whole text as a decimal number after its first "," (only the first) has
// become ".": leading white space, optional sign, digits with an optional fraction
// and exponent. False (and *out = 0) when the text is empty, any character is left
// over, or the value lies beyond the range of a double; a value too small for a
// double gives 0.
bool StrToFloat(std::string_view text, double* out);
bool StrToFloat(std::u16string_view text, double* out);

std::string IntToStr(int32_t value);         // "%d"
std::u16string IntToWStr(int32_t value);     // "%d"
std::string UIntToStr(uint32_t value);       // "%u"

// The formats of floating-point values; callers choose one of these, never a text.
enum class FloatFormat {
  General,  // "%g": six significant digits, exponent form below 1e-4 and from 1e6
  Fixed,    // "%f": six decimals
};

// The value in the format; the text is as long as the value needs.
std::string FloatToStr(double value, FloatFormat format);
std::u16string FloatToWStr(double value, FloatFormat format);
