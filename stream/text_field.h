#pragma once

#include "stream/wide_text.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A text member of a record that travels as a wide string of at most N - 1 units (sN)
// and is held at its real length: an empty text owns nothing, any other exactly its
// units and a terminator. Records that many windows keep by the thousand (friends) hold
// their texts this way; the wire sees no difference from a fixed N-unit buffer, and
// longer sources are cut the same way.
template <size_t N> class CRZTextField {
    static_assert(N >= 1, "a text field holds at least its terminator");

public:
    static constexpr size_t kCapacity = N;

    CRZTextField() = default;
    CRZTextField(const char16_t* text) { Assign(text); }
    CRZTextField(const CRZTextField& other) { Assign(other.View()); }
    CRZTextField(CRZTextField&& other) noexcept = default;
    CRZTextField& operator=(const CRZTextField& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    CRZTextField& operator=(CRZTextField&& other) noexcept = default;
    // Null empties the text; any other text is copied up to its terminator, cut to N - 1.
    CRZTextField& operator=(const char16_t* text)
    {
        Assign(text);
        return *this;
    }

    void Assign(const char16_t* text) { Assign(std::u16string_view(text ? text : u"", RZWideLength(text, N - 1))); }
    // Up to the first terminator of `text`, cut to N - 1 units.
    void Assign(std::u16string_view text)
    {
        const size_t length = RZWideLength(text.data(), std::min(text.size(), N - 1));
        if (length == 0) {
            m_text.reset();
            return;
        }
        auto copy = std::make_unique_for_overwrite<char16_t[]>(length + 1);
        std::char_traits<char16_t>::copy(copy.get(), text.data(), length);
        copy[length] = 0;
        m_text = std::move(copy);
    }
    void Clear() { m_text.reset(); }

    const char16_t* Get() const { return m_text ? m_text.get() : u""; }
    operator const char16_t*() const { return Get(); }
    std::u16string_view View() const { return m_text ? std::u16string_view(m_text.get()) : std::u16string_view(); }
    std::u16string String() const { return std::u16string(View()); }
    size_t Length() const { return View().size(); }
    bool IsEmpty() const { return !m_text; }

    friend bool operator==(const CRZTextField& a, const CRZTextField& b) { return a.View() == b.View(); }
    // Against other texts (either side), by content.
    friend bool operator==(const CRZTextField& a, const char16_t* b)
    {
        return a.View() == std::u16string_view(b ? b : u"");
    }
    friend bool operator==(const CRZTextField& a, std::u16string_view b) { return a.View() == b; }
    friend bool operator==(const CRZTextField& a, const std::u16string& b) { return a.View() == b; }

private:
    std::unique_ptr<char16_t[]> m_text;
};

// The helpers of wide_text.h for text fields.
template <size_t N> inline void RZCopyWide(CRZTextField<N>& dest, const char16_t* src)
{
    dest.Assign(src);
}

template <size_t N> inline std::u16string RZWideString(const CRZTextField<N>& text)
{
    return text.String();
}
