#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// Case folding that touches only A-Z and a-z; every other character, Korean and
// accented Latin included, compares and converts as itself. Names that the program
// treats case-insensitively (registry keys, XML names, skin names) rely on exactly
// this.
constexpr char16_t AsciiToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
constexpr char16_t AsciiToUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
constexpr char AsciiToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
constexpr int AsciiHexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::u16string AsciiLower(std::u16string_view text);
std::u16string AsciiUpper(std::u16string_view text);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// Compares after folding both sides to lower case, code unit by code unit (so '_'
// sorts before letters, whatever their case). Returns <0, 0 or >0; a proper prefix
// sorts first.
int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b);
int AsciiCompareNoCase(std::string_view a, std::string_view b);
inline bool AsciiEqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && AsciiCompareNoCase(a, b) == 0;
}
inline bool AsciiEqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiCompareNoCase(a, b) == 0;
}

// Integer parsing as the C library's wide strtol family does it:
//  - leading blanks (space, \t \n \v \f \r) are skipped, then an optional sign;
//  - base 0 reads "0x"/"0X" as hexadecimal, a leading "0" as octal, else decimal;
//    base 16 also accepts the "0x" prefix; bases 2 to 36 are allowed, any other base
//    gives 0 with nothing consumed;
//  - digits are read while they are valid in the base;
//  - *end receives the index just past the last digit read, or 0 when no digits
//    were read at all ("0x" followed by no hex digit reads the "0" alone);
//  - a value out of range is clamped: ParseLong to INT32_MIN/INT32_MAX (a long of
//    the stored formats is 32 bits), ParseInt64 to the 64-bit limits, and
//    ParseULong to UINT32_MAX; ParseULong negates an in-range value modulo 2^32 when
//    a '-' is given, as strtoul does.
int32_t ParseLong(std::u16string_view text, size_t* end = nullptr, int base = 10);
int64_t ParseInt64(std::u16string_view text, size_t* end = nullptr, int base = 10);
uint32_t ParseULong(std::u16string_view text, size_t* end = nullptr, int base = 10);

} // namespace os
