#include "os/text/format.h"

#include "os/text/encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace os {

namespace {

constexpr int kMaxWidth = 4096;

// Output into a growing string.
class StringOut {
public:
    explicit StringOut(std::u16string& out)
        : m_out(out)
    {
    }
    void Put(char16_t c) { m_out.push_back(c); }
    void Put(const char16_t* text, size_t n) { m_out.append(text, n); }
    void Fill(char16_t c, size_t n) { m_out.append(n, c); }

private:
    std::u16string& m_out;
};

// Output into a fixed buffer; whatever does not fit is dropped.
class BufferOut {
public:
    BufferOut(char16_t* buffer, size_t room)
        : m_next(buffer)
        , m_room(room)
    {
    }
    void Put(char16_t c)
    {
        if (m_room) {
            *m_next++ = c;
            --m_room;
        }
    }
    void Put(const char16_t* text, size_t n)
    {
        n = n < m_room ? n : m_room;
        std::memcpy(m_next, text, n * sizeof(char16_t));
        m_next += n;
        m_room -= n;
    }
    void Fill(char16_t c, size_t n)
    {
        n = n < m_room ? n : m_room;
        for (size_t i = 0; i < n; ++i)
            *m_next++ = c;
        m_room -= n;
    }
    char16_t* Next() const { return m_next; }

private:
    char16_t* m_next;
    size_t m_room;
};

enum class Size { Short, Int, Wide64 };

struct Spec {
    bool left { false };
    bool zero { false };
    bool plus { false };
    bool space { false };
    bool alt { false };
    int width { 0 };
    int precision { -1 }; // -1: none given
    Size size { Size::Int };
};

// The argument as 64 bits of two's complement; false for strings.
bool IntegerBits(const FormatArg& arg, uint64_t& bits)
{
    switch (arg.GetKind()) {
    case FormatArg::Kind::Signed: bits = static_cast<uint64_t>(arg.Signed()); return true;
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Char:
    case FormatArg::Kind::NarrowChar: bits = arg.Unsigned(); return true;
    case FormatArg::Kind::Double: {
        const double d = arg.Double();
        if (std::isnan(d))
            bits = 0;
        else if (d >= 9223372036854775807.0)
            bits = static_cast<uint64_t>(INT64_MAX);
        else if (d <= -9223372036854775808.0)
            bits = static_cast<uint64_t>(INT64_MIN);
        else
            bits = static_cast<uint64_t>(static_cast<int64_t>(d));
        return true;
    }
    case FormatArg::Kind::Wide:
    case FormatArg::Kind::Narrow: return false;
    }
    return false;
}

bool DoubleValue(const FormatArg& arg, double& value)
{
    switch (arg.GetKind()) {
    case FormatArg::Kind::Double: value = arg.Double(); return true;
    case FormatArg::Kind::Signed: value = static_cast<double>(arg.Signed()); return true;
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Char:
    case FormatArg::Kind::NarrowChar: value = static_cast<double>(arg.Unsigned()); return true;
    case FormatArg::Kind::Wide:
    case FormatArg::Kind::Narrow: return false;
    }
    return false;
}

template <class Out> void Pad(Out& out, const Spec& spec, size_t length, bool before)
{
    if (spec.left != before && static_cast<size_t>(spec.width) > length)
        out.Fill(u' ', spec.width - length);
}

template <class Out> void PutText(Out& out, const Spec& spec, const char16_t* text, size_t length)
{
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < length)
        length = static_cast<size_t>(spec.precision);
    Pad(out, spec, length, true);
    out.Put(text, length);
    Pad(out, spec, length, false);
}

// Sign or "0x" prefix, zeros, digits; padded to the width.
template <class Out>
void PutNumber(Out& out, const Spec& spec, std::u16string_view prefix, size_t zeros, std::u16string_view digits,
    bool zeroPadAllowed)
{
    size_t length = prefix.size() + zeros + digits.size();
    if (!spec.left && spec.zero && zeroPadAllowed && static_cast<size_t>(spec.width) > length) {
        zeros += spec.width - length;
        length = spec.width;
    }
    Pad(out, spec, length, true);
    out.Put(prefix.data(), prefix.size());
    out.Fill(u'0', zeros);
    out.Put(digits.data(), digits.size());
    Pad(out, spec, length, false);
}

template <class Out> void PutInteger(Out& out, const Spec& spec, uint64_t bits, char16_t conversion)
{
    const bool isSigned = conversion == u'd' || conversion == u'i';
    bool negative = false;
    uint64_t magnitude;
    if (isSigned) {
        int64_t value;
        switch (spec.size) {
        case Size::Short: value = static_cast<int16_t>(bits); break;
        case Size::Int: value = static_cast<int32_t>(bits); break;
        default: value = static_cast<int64_t>(bits); break;
        }
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        switch (spec.size) {
        case Size::Short: magnitude = static_cast<uint16_t>(bits); break;
        case Size::Int: magnitude = static_cast<uint32_t>(bits); break;
        default: magnitude = bits; break;
        }
    }

    const char* const digitSet = conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned base = conversion == u'x' || conversion == u'X' ? 16 : 10;
    char16_t digits[24];
    char16_t* const digitsEnd = digits + sizeof digits / sizeof digits[0];
    char16_t* first = digitsEnd;
    for (uint64_t v = magnitude; v; v /= base)
        *--first = static_cast<char16_t>(digitSet[v % base]);
    if (magnitude == 0 && spec.precision != 0)
        *--first = u'0'; // an explicit precision 0 prints no digit for zero
    const auto digitCount = static_cast<size_t>(digitsEnd - first);

    char16_t prefix[2];
    size_t prefixLength = 0;
    if (isSigned) {
        if (negative)
            prefix[prefixLength++] = u'-';
        else if (spec.plus)
            prefix[prefixLength++] = u'+';
        else if (spec.space)
            prefix[prefixLength++] = u' ';
    } else if (spec.alt && base == 16 && magnitude) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = conversion;
    }
    const size_t zeros = spec.precision > 0 && static_cast<size_t>(spec.precision) > digitCount
        ? static_cast<size_t>(spec.precision) - digitCount
        : 0;
    PutNumber(out, spec, { prefix, prefixLength }, zeros, { first, digitCount }, spec.precision < 0);
}

template <class Out> void PutDouble(Out& out, const Spec& spec, double value)
{
    const bool negative = std::signbit(value);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    // The largest double has 309 integer digits.
    char text[320 + kMaxWidth];
    auto result = std::to_chars(text, text + sizeof text - 1, std::fabs(value), std::chars_format::fixed, precision);
    char* end = result.ptr;
    const bool finite = std::isfinite(value);
    if (finite && spec.alt && precision == 0)
        *end++ = '.';

    char16_t digits[sizeof text];
    size_t count = 0;
    for (const char* p = text; p < end; ++p)
        digits[count++] = static_cast<char16_t>(*p);
    const char16_t sign = negative ? u'-' : spec.plus ? u'+' : spec.space ? u' ' : 0;
    PutNumber(out, spec, { &sign, sign ? 1u : 0u }, 0, { digits, count }, finite);
}

template <class Out> void PutNarrow(Out& out, const Spec& spec, std::string_view text)
{
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii || text.size() > 256) {
        const std::u16string wide = AnsiToUtf16(text);
        PutText(out, spec, wide.data(), wide.size());
        return;
    }
    char16_t wide[256];
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    PutText(out, spec, wide, text.size());
}

template <class Out> void PutString(Out& out, const Spec& spec, const FormatArg& arg)
{
    static constexpr char16_t null[] = u"(null)";
    if (arg.GetKind() == FormatArg::Kind::Wide) {
        if (arg.Wide())
            PutText(out, spec, arg.Wide(), arg.Length());
        else
            PutText(out, spec, null, 6);
    } else if (arg.GetKind() == FormatArg::Kind::Narrow) {
        if (arg.Narrow())
            PutNarrow(out, spec, { arg.Narrow(), arg.Length() });
        else
            PutText(out, spec, null, 6);
    }
}

template <class Out> void PutChar(Out& out, const Spec& spec, const FormatArg& arg, bool narrow)
{
    uint64_t bits;
    if (!IntegerBits(arg, bits))
        return;
    Spec unlimited = spec;
    unlimited.precision = -1;
    if (arg.GetKind() == FormatArg::Kind::NarrowChar || (narrow && arg.GetKind() != FormatArg::Kind::Char)) {
        const char byte = static_cast<char>(bits);
        PutNarrow(out, unlimited, { &byte, 1 });
        return;
    }
    const auto c = static_cast<char16_t>(bits);
    PutText(out, unlimited, &c, 1);
}

// Reads digits or '*' for a width or precision; false when '*' found no argument.
bool ReadCount(
    std::u16string_view format, size_t& i, std::span<const FormatArg> args, size_t& next, int& count, bool& negative)
{
    negative = false;
    if (i < format.size() && format[i] == u'*') {
        ++i;
        if (next >= args.size())
            return false;
        uint64_t bits = 0;
        IntegerBits(args[next++], bits);
        int64_t value = static_cast<int32_t>(bits);
        negative = value < 0;
        value = negative ? -value : value;
        count = static_cast<int>(value < kMaxWidth ? value : kMaxWidth);
        return true;
    }
    count = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        count = count * 10 + (format[i] - u'0');
        if (count > kMaxWidth)
            count = kMaxWidth;
        ++i;
    }
    return true;
}

template <class Out> void Run(Out& out, std::u16string_view format, std::span<const FormatArg> args)
{
    const size_t n = format.size();
    size_t next = 0; // the next unused argument
    size_t i = 0;
    while (i < n) {
        const size_t percent = format.find(u'%', i);
        const size_t literalEnd = percent == std::u16string_view::npos ? n : percent;
        out.Put(format.data() + i, literalEnd - i);
        if (literalEnd == n)
            return;
        i = literalEnd + 1;

        Spec spec;
        for (; i < n; ++i) {
            const char16_t c = format[i];
            if (c == u'-')
                spec.left = true;
            else if (c == u'0')
                spec.zero = true;
            else if (c == u'+')
                spec.plus = true;
            else if (c == u' ')
                spec.space = true;
            else if (c == u'#')
                spec.alt = true;
            else
                break;
        }
        // A '*' with no argument left means the directive's own argument is
        // missing too: it is parsed to its end and produces nothing.
        bool negative;
        bool starved = !ReadCount(format, i, args, next, spec.width, negative);
        spec.left = spec.left || negative;
        if (i < n && format[i] == u'.') {
            ++i;
            starved = !ReadCount(format, i, args, next, spec.precision, negative) || starved;
            if (negative)
                spec.precision = -1; // a negative precision counts as none
        }

        bool narrow = false;
        if (i < n && format[i] == u'h') {
            spec.size = Size::Short;
            narrow = true;
            while (i < n && format[i] == u'h')
                ++i;
        } else if (i < n && format[i] == u'l') {
            ++i;
            if (i < n && format[i] == u'l') {
                spec.size = Size::Wide64;
                ++i;
            }
        } else if (i < n && format[i] == u'I') {
            ++i;
            if (format.substr(i, 2) == u"64") {
                spec.size = Size::Wide64;
                i += 2;
            } else if (format.substr(i, 2) == u"32") {
                i += 2;
            } else {
                spec.size = Size::Wide64;
            }
        }
        if (i >= n)
            return; // a directive cut off by the end of the format
        const char16_t conversion = format[i++];

        switch (conversion) {
        case u'%': out.Put(u'%'); continue;
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'c':
        case u's':
        case u'S':
        case u'f': break;
        default: continue; // unknown: dropped, no argument taken
        }
        if (starved || next >= args.size())
            continue;
        const FormatArg& arg = args[next++];
        switch (conversion) {
        case u'c': PutChar(out, spec, arg, narrow); break;
        case u's':
        case u'S': PutString(out, spec, arg); break;
        case u'f': {
            double value;
            if (DoubleValue(arg, value))
                PutDouble(out, spec, value);
            break;
        }
        default: {
            uint64_t bits;
            if (IntegerBits(arg, bits))
                PutInteger(out, spec, bits, conversion);
            break;
        }
        }
    }
}

} // namespace

void FormatAppend(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args)
{
    StringOut sink(out);
    Run(sink, format, args);
}

std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args)
{
    std::u16string out;
    out.reserve(format.size() + 16 * args.size());
    FormatAppend(out, format, args);
    return out;
}

size_t FormatArgsTo(char16_t* buffer, size_t capacity, std::u16string_view format, std::span<const FormatArg> args)
{
    if (capacity == 0 || !buffer)
        return 0;
    BufferOut sink(buffer, capacity - 1);
    Run(sink, format, args);
    *sink.Next() = 0;
    return static_cast<size_t>(sink.Next() - buffer);
}

} // namespace os
