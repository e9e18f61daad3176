#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Small helpers for terminated UTF-16 text held in fixed arrays.

// Units before the terminator, looking at no more than maxUnits units.
inline size_t RZWideLength(const char16_t* text, size_t maxUnits = static_cast<size_t>(-1))
{
    if (!text)
        return 0;
    size_t n = 0;
    while (n < maxUnits && text[n])
        ++n;
    return n;
}

// Copies src into dest of `capacity` units, cut to capacity - 1 units and always
// terminated; a null src gives an empty text. Capacity 0 writes nothing.
inline void RZCopyWide(char16_t* dest, size_t capacity, const char16_t* src)
{
    if (!dest || capacity == 0)
        return;
    const size_t n = RZWideLength(src, capacity - 1);
    if (n)
        std::memmove(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
}

template <size_t N> inline void RZCopyWide(char16_t (&dest)[N], const char16_t* src)
{
    RZCopyWide(dest, N, src);
}

// The text of a fixed array, up to its terminator (or the whole array without one).
template <size_t N> inline std::u16string_view RZWideView(const char16_t (&text)[N])
{
    return std::u16string_view(text, RZWideLength(text, N));
}

template <size_t N> inline std::u16string RZWideString(const char16_t (&text)[N])
{
    return std::u16string(RZWideView(text));
}
