#pragma once

#include "stream/wide_text.h"

#include <cstddef>
#include <memory>

// A text member of N UTF-16 units that costs one pointer until it is first written:
// an empty string owns nothing and reads as "". From the first write on it owns an
// N-unit buffer holding at most N - 1 units and a terminator. Longer sources are cut.
template <size_t N> class CRZFixedString {
    static_assert(N >= 1, "a fixed string holds at least its terminator");

public:
    static constexpr size_t kCapacity = N;

    CRZFixedString() = default;
    explicit CRZFixedString(const char16_t* text) { Assign(text); }
    // A copy owns a buffer when the source does.
    CRZFixedString(const CRZFixedString& other) { CopyFrom(other); }
    CRZFixedString(CRZFixedString&& other) noexcept = default;
    CRZFixedString& operator=(const CRZFixedString& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    CRZFixedString& operator=(CRZFixedString&& other) noexcept = default;
    // Null releases the buffer; any other text is copied, cut to N - 1 units.
    CRZFixedString& operator=(const char16_t* text)
    {
        Assign(text);
        return *this;
    }

    void Assign(const char16_t* text)
    {
        if (!text) {
            Release();
            return;
        }
        RZCopyWide(GetBuffer(), N, text);
    }

    // Owns a buffer afterwards (a fresh one holds ""). Always 1: allocation failure
    // throws, as everywhere in the program.
    int Ensure()
    {
        if (!m_buffer) {
            m_buffer = std::make_unique<char16_t[]>(N);
            m_buffer[0] = 0;
        }
        return 1;
    }
    void Release() { m_buffer.reset(); }
    // A writable N-unit buffer (allocated on first use).
    char16_t* GetBuffer()
    {
        Ensure();
        return m_buffer.get();
    }

    const char16_t* Get() const { return m_buffer ? m_buffer.get() : u""; }
    operator const char16_t*() const { return Get(); }
    bool IsEmpty() const { return !m_buffer || m_buffer[0] == 0; }
    bool IsOwned() const { return m_buffer != nullptr; }
    size_t Length() const { return RZWideLength(Get(), N - 1); }
    // Empties the text, keeping a buffer it already owns.
    void Clear()
    {
        if (m_buffer)
            m_buffer[0] = 0;
    }

private:
    void CopyFrom(const CRZFixedString& other)
    {
        if (other.m_buffer)
            RZCopyWide(GetBuffer(), N, other.m_buffer.get());
        else
            Clear();
    }

    std::unique_ptr<char16_t[]> m_buffer;
};
