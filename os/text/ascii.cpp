#include "os/text/ascii.h"

#include <limits>
#include <type_traits>

namespace os {

namespace {

template <class String, class View> String Mapped(View text, auto map)
{
    String out(text);
    for (auto& c : out)
        c = map(c);
    return out;
}

template <class View> int CompareNoCase(View a, View b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned code units, so that bytes above 0x7F sort last.
        const unsigned x = static_cast<std::make_unsigned_t<typename View::value_type>>(AsciiToLower(a[i]));
        const unsigned y = static_cast<std::make_unsigned_t<typename View::value_type>>(AsciiToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

struct Scanned {
    uint64_t magnitude { 0 };
    bool overflow { false }; // beyond 64 bits
    bool negative { false };
};

Scanned Scan(std::u16string_view text, size_t* end, int base)
{
    Scanned result;
    if (end)
        *end = 0;
    if (base != 0 && (base < 2 || base > 36))
        return result;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        result.negative = text[i] == u'-';
        ++i;
    }
    const bool hexPrefix
        = i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') && DigitValue(text[i + 2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = i < n && text[i] == u'0' ? 8 : 10;
    }
    const size_t first = i;
    const auto radix = static_cast<uint64_t>(base);
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base)
            break;
        if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / radix)
            result.overflow = true;
        else
            result.magnitude = result.magnitude * radix + digit;
    }
    if (i == first)
        return Scanned {}; // no digits: nothing consumed
    if (end)
        *end = i;
    return result;
}

template <class Signed> Signed Clamped(const Scanned& s)
{
    using Limits = std::numeric_limits<Signed>;
    const uint64_t max = static_cast<uint64_t>(Limits::max());
    if (!s.negative)
        return s.overflow || s.magnitude > max ? Limits::max() : static_cast<Signed>(s.magnitude);
    if (s.overflow || s.magnitude > max + 1)
        return Limits::min();
    return static_cast<Signed>(0 - s.magnitude); // two's complement: -magnitude fits
}

} // namespace

std::u16string AsciiLower(std::u16string_view text)
{
    return Mapped<std::u16string>(text, [](char16_t c) { return AsciiToLower(c); });
}

std::u16string AsciiUpper(std::u16string_view text)
{
    return Mapped<std::u16string>(text, [](char16_t c) { return AsciiToUpper(c); });
}

std::string AsciiLower(std::string_view text)
{
    return Mapped<std::string>(text, [](char c) { return AsciiToLower(c); });
}

std::string AsciiUpper(std::string_view text)
{
    return Mapped<std::string>(text, [](char c) { return AsciiToUpper(c); });
}

int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b)
{
    return CompareNoCase(a, b);
}
int AsciiCompareNoCase(std::string_view a, std::string_view b)
{
    return CompareNoCase(a, b);
}

int32_t ParseLong(std::u16string_view text, size_t* end, int base)
{
    return Clamped<int32_t>(Scan(text, end, base));
}

int64_t ParseInt64(std::u16string_view text, size_t* end, int base)
{
    return Clamped<int64_t>(Scan(text, end, base));
}

uint32_t ParseULong(std::u16string_view text, size_t* end, int base)
{
    const Scanned s = Scan(text, end, base);
    if (s.overflow || s.magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const auto value = static_cast<uint32_t>(s.magnitude);
    return s.negative ? 0u - value : value;
}

} // namespace os
