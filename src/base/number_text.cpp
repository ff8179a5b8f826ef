/*
 * Turns text into numbers and back, independent of the locale. Wide text is first narrowed to
 * ASCII and then takes the same path as byte text: ParseInt and ParseFloat skip white space, read
 * the sign themselves and demand that the number reaches the end of the text. The public functions
 * test out for null before they call a parser, since the parsers write through it on success.
 * Formatting goes through one template around to_chars.
 */
#include "base/number_text.h"

#include <charconv>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// The range from '\t' to '\r' also takes in '\n', '\v' and '\f', the white space of the C locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base that ParseInt passes, so such a character ends the digits.
  return 99;
}

// A wide text as bytes when every character is ASCII; no number holds any other.
std::optional<std::string> AsciiOnly(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  return narrow;
}

template <class Value>
bool Refuse(Value* out) {
  if (out != nullptr) *out = 0;
  return false;
}

// Reads the digits from text[*pos] on; true when there was at least one. The
// magnitude saturates just above the 32-bit range.
bool ReadDigits(std::string_view text, size_t* pos, int base, uint64_t* magnitude) {
  // With the magnitude held at 2^32, the next step reaches at most 2^32 * 16 + 15, far inside 64
  // bits. A text of any length therefore cannot wrap round to a small value.
  constexpr uint64_t kCap = uint64_t{1} << 32;
  const size_t start = *pos;
  for (; *pos < text.size() && DigitValue(text[*pos]) < base; ++*pos) {
    *magnitude = *magnitude * base + DigitValue(text[*pos]);
    if (*magnitude > kCap) *magnitude = kCap;
  }
  return *pos > start;
}

bool ParseInt(std::string_view text, int32_t* out) {
  size_t pos = 0;
  while (pos < text.size() && IsCSpace(text[pos])) ++pos;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  int base = 10;
  if (pos < text.size() && text[pos] == '0') {
    // "0x" counts only when a hexadecimal digit follows; else the 0 is an octal digit.
    const bool hex = pos + 2 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
                     DigitValue(text[pos + 2]) < 16;
    // "0x1F" skips the prefix and gives 31, and "017" gives 15. "08" stops at the 8 and bare "0x"
    // at the x, so both are refused for their leftover characters.
    base = hex ? 16 : 8;
    if (hex) pos += 2;
  }
  uint64_t magnitude = 0;
  if (!ReadDigits(text, &pos, base, &magnitude) || pos != text.size()) return Refuse(out);
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 31;  // of -2147483648
  // A magnitude of 2^31 must take the limit directly, because it does not fit the int32 that is
  // negated in the other branch.
  if (negative) {
    *out = magnitude >= kMinMagnitude ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
  } else {
    *out = magnitude >= kMinMagnitude ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
  }
  return true;
}

// Grammar check of a decimal number (after the sign): digits with an optional
// fraction, at least one digit, and an optional exponent. Also gives the decimal
// exponent of the first significant digit (0 for "1.5", -3 for "0.001"); none when
// every digit is zero.
bool ScanDecimal(std::string_view text, size_t* pos, std::optional<int64_t>* leadExponent) {
  int64_t integerDigits = 0, fractionDigits = 0;
  // Index of the first nonzero digit within its own part, -1 while none has been seen.
  int64_t firstInInteger = -1, firstInFraction = -1;
  bool inFraction = false;
  for (; *pos < text.size(); ++*pos) {
    const char c = text[*pos];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (!IsDecimalDigit(c)) break;
    int64_t& count = inFraction ? fractionDigits : integerDigits;
    int64_t& first = inFraction ? firstInFraction : firstInInteger;
    if (c != '0' && first < 0) first = count;
    ++count;
  }
  if (integerDigits + fractionDigits == 0) return false;
  std::optional<int64_t> lead;
  // "0120.5" has 4 integer digits with the first nonzero one at index 1, so the lead is 4 - 1 - 1
  // = 2. In "0.05" it is at index 1 of the fraction, which gives -2.
  if (firstInInteger >= 0) lead = integerDigits - firstInInteger - 1;
  else if (firstInFraction >= 0) lead = -(firstInFraction + 1);
  if (*pos < text.size() && (text[*pos] == 'e' || text[*pos] == 'E')) {
    size_t p = *pos + 1;
    const bool negative = p < text.size() && text[p] == '-';
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
    const size_t digitsStart = p;
    int64_t exponent = 0;
    for (; p < text.size() && IsDecimalDigit(text[p]); ++p) {
      // The exponent stops growing at seven digits, but the loop still consumes the rest, so a
      // very long exponent neither overflows nor counts as leftover text.
      if (exponent < 1000000) exponent = exponent * 10 + (text[p] - '0');
    }
    if (p == digitsStart) return false;  // "1e" leaves the "e" over
    if (lead) *lead += negative ? -exponent : exponent;
    *pos = p;
  }
  *leadExponent = lead;
  return true;
}

bool ParseFloat(std::string text, double* out) {
  // "1,5" becomes "1.5". In "1,234.5" the second point then ends the scan, and the text is
  // refused.
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  size_t pos = 0;
  while (pos < text.size() && IsCSpace(text[pos])) ++pos;
  // The sign is taken off here because from_chars accepts no leading '+'; it is applied again to
  // the finished value.
  const bool negative = pos < text.size() && text[pos] == '-';
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  const size_t numberStart = pos;
  std::optional<int64_t> leadExponent;
  // This check also keeps out "inf" and "nan", which from_chars would accept.
  if (!ScanDecimal(text, &pos, &leadExponent) || pos != text.size()) return Refuse(out);
  double value = 0;
  const auto result = std::from_chars(text.data() + numberStart, text.data() + text.size(), value);
  // from_chars reports too large and too small with the same code, so the lead exponent decides:
  // "1e400" has 400 and is refused, "1e-400" has -400 and gives 0.
  if (result.ec == std::errc::result_out_of_range) {
    if (leadExponent.value_or(0) > 0) return Refuse(out);  // beyond the largest double
    value = 0;                                              // below the smallest
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return Refuse(out);
  }
  *out = negative ? -value : value;
  return true;
}

struct TFloatStyle {
  std::chars_format style;
  int precision;
};
// Indexed by the value of FloatFormat, so the rows must keep the order of its enumerators.
constexpr TFloatStyle kFloatStyles[] = {
    {std::chars_format::general, 6},  // FloatFormat::General
    {std::chars_format::fixed, 6},    // FloatFormat::Fixed
};

// Integers come with no style arguments, doubles with a format and a precision. 1e100 in fixed
// form needs 101 digits, a point and 6 decimals, 108 characters, so the buffer doubles from 32
// through 64 to 128.
template <class Value, class... Style>
std::string Format(Value value, Style... style) {
  std::string text(32, '\0');
  for (;;) {
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, style...);
    if (result.ec == std::errc()) {
      text.resize(static_cast<size_t>(result.ptr - text.data()));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Widening character by character is right only for ASCII, which is all that to_chars writes.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

bool StrToInt(std::string_view text, int32_t* out) {
  if (out == nullptr) return false;
  return ParseInt(text, out);
}

bool StrToInt(std::u16string_view text, int32_t* out) {
  if (out == nullptr) return false;
  const auto narrow = AsciiOnly(text);
  return narrow ? ParseInt(*narrow, out) : Refuse(out);
}

bool StrToFloat(std::string_view text, double* out) {
  if (out == nullptr) return false;
  return ParseFloat(std::string(text), out);
}

bool StrToFloat(std::u16string_view text, double* out) {
  if (out == nullptr) return false;
  auto narrow = AsciiOnly(text);
  return narrow ? ParseFloat(std::move(*narrow), out) : Refuse(out);
}

std::string IntToStr(int32_t value) { return Format(value); }
std::u16string IntToWStr(int32_t value) { return Widen(Format(value)); }
std::string UIntToStr(uint32_t value) { return Format(value); }

std::string FloatToStr(double value, FloatFormat format) {
  const TFloatStyle& style = kFloatStyles[static_cast<int>(format)];
  return Format(value, style.style, style.precision);
}

std::u16string FloatToWStr(double value, FloatFormat format) { return Widen(FloatToStr(value, format)); }
