#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace os {

// The program's printf-style formats, kept in the spelling of its texts ("%02d",
// "%I64d", "%016I64X", "%s"), produce UTF-16 through Format. The arguments travel
// with their types (FormatArg), so a format never reads an argument it was not
// given.
//
// Directive: % [flags] [width] [.precision] [size] conversion
//   flags       '-' left-justify, '0' pad numbers with zeros, '+' and ' ' sign of
//               signed numbers, '#' "0x"/"0X" before non-zero hex and a point after
//               %f even with precision 0
//   width       digits or '*' (taken from the next argument; negative means '-')
//   precision   digits or '*': least digits of an integer, digits after the point
//               of %f (default 6), most characters of a string
//               Width and precision are capped at 4096.
//   size        h (16-bit), l (32-bit, the long of the stored formats), ll, I64
//               (64-bit), I32 (32-bit), I (64-bit, pointer-sized)
//   conversion  d i (signed), u x X (unsigned), c (character), s S (string), f, %
//               ("%%" gives '%' and takes no argument)
// Without a size, integers are 32-bit: the value is cut to the directive's width
// as the C function would read it ("%u" with -1 gives 4294967295, "%I64X" with -1
// gives FFFFFFFFFFFFFFFF).
//
// Strings print as the argument's own type, whatever the letter: a UTF-16 string
// as it is, a narrow string (and a narrow char) converted from the ANSI code page
// (encoding.h). "%s", "%S", "%hs" and "%ls" differ only in the type a format's author
// had in mind. A null string pointer prints "(null)".
//
// Safety rules:
//  - A directive with no argument left produces nothing, padding included.
//  - An unknown conversion letter, or a directive cut off by the end of the format,
//    produces nothing and takes no argument.
//  - A mismatched argument is converted where a value exists: integers, characters
//    and doubles interchange (a double for an integer directive is truncated toward
//    zero and saturated to 64 bits, then cut as above; NaN gives 0). A string for a
//    numeric or character directive, or a number for a string directive, produces
//    nothing but still takes its argument, so the ones after it stay in place.
class FormatArg {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Double, Char, NarrowChar, Wide, Narrow };

    template <class T>
    requires std::is_integral_v<T>
    constexpr FormatArg(T value)
    {
        if constexpr (std::is_same_v<T, char16_t>) {
            m_kind = Kind::Char;
            m_unsigned = value;
        } else if constexpr (std::is_same_v<T, char>) {
            m_kind = Kind::NarrowChar;
            m_unsigned = static_cast<unsigned char>(value);
        } else if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    template <class T>
    requires std::is_enum_v<T>
    constexpr FormatArg(T value)
        : FormatArg(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    template <class T>
    requires std::is_floating_point_v<T>
    constexpr FormatArg(T value)
        : m_kind(Kind::Double)
        , m_double(static_cast<double>(value))
    {
    }
    FormatArg(const char16_t* text)
        : m_kind(Kind::Wide)
        , m_wide(text)
        , m_length(text ? TextLength(text) : 0)
    {
    }
    FormatArg(std::u16string_view text)
        : m_kind(Kind::Wide)
        , m_wide(Safe(text.data()))
        , m_length(text.size())
    {
    }
    FormatArg(const std::u16string& text)
        : FormatArg(std::u16string_view(text))
    {
    }
    FormatArg(const char* text)
        : m_kind(Kind::Narrow)
        , m_narrow(text)
        , m_length(text ? TextLength(text) : 0)
    {
    }
    FormatArg(std::string_view text)
        : m_kind(Kind::Narrow)
        , m_narrow(Safe(text.data()))
        , m_length(text.size())
    {
    }
    FormatArg(const std::string& text)
        : FormatArg(std::string_view(text))
    {
    }

    Kind GetKind() const { return m_kind; }
    int64_t Signed() const { return m_signed; }
    uint64_t Unsigned() const { return m_unsigned; }
    double Double() const { return m_double; }
    // Null for a null pointer; a view (even an empty one) is never null.
    const char16_t* Wide() const { return m_wide; }
    const char* Narrow() const { return m_narrow; }
    size_t Length() const { return m_length; }

private:
    template <class C> static size_t TextLength(const C* text) { return std::char_traits<C>::length(text); }
    template <class C> static const C* Safe(const C* data)
    {
        static constexpr C empty[1] {};
        return data ? data : empty;
    }

    Kind m_kind { Kind::Signed };
    union {
        int64_t m_signed { 0 };
        uint64_t m_unsigned;
        double m_double;
        const char16_t* m_wide;
        const char* m_narrow;
    };
    size_t m_length { 0 };
};

// The formatter over an argument array: appends to a string, or builds one.
void FormatAppend(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args);
std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args);

// Formats into a fixed buffer: the text is cut to capacity - 1 code units (a
// surrogate pair may be split, like any cut of a fixed buffer) and always
// terminated; capacity 0 writes nothing. Returns the number of units written before
// the terminator.
size_t FormatArgsTo(char16_t* buffer, size_t capacity, std::u16string_view format, std::span<const FormatArg> args);

template <class... Args> std::u16string Format(std::u16string_view format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> packed { FormatArg(args)... };
    return FormatArgs(format, packed);
}

template <class... Args> void FormatAppendTo(std::u16string& out, std::u16string_view format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> packed { FormatArg(args)... };
    FormatAppend(out, format, packed);
}

template <class... Args>
size_t FormatTo(char16_t* buffer, size_t capacity, std::u16string_view format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> packed { FormatArg(args)... };
    return FormatArgsTo(buffer, capacity, format, packed);
}

template <size_t N, class... Args>
size_t FormatTo(char16_t (&buffer)[N], std::u16string_view format, const Args&... args)
{
    return FormatTo(buffer, N, format, args...);
}

} // namespace os
