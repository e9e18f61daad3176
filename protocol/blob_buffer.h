#pragma once

#include "stream/serializable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// A block of at most N bytes that travels as a blob (varint count, then the bytes). It
// holds exactly the bytes kept, so a large capacity costs nothing until it is filled, and
// its length can never claim more than it holds.
template <uint32_t N> class CRZBlobBuffer {
public:
    static constexpr uint32_t kCapacity = N;

    // Copies min(length, N) bytes; null data gives an empty block.
    void Assign(const void* data, uint32_t length)
    {
        const uint32_t kept = data ? std::min(length, N) : 0;
        m_bytes.resize(kept);
        if (kept)
            std::memcpy(m_bytes.data(), data, kept);
    }
    const uint8_t* GetData() const { return m_bytes.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }

    // Reading keeps the first N bytes of a longer blob and skips the rest; a blob that
    // does not fit in the body keeps nothing.
    void Transfer(CRZArchive& ar)
    {
        uint32_t length = GetLength();
        if (ar.IsWriting()) {
            ar.Blob(m_bytes.data(), length, N);
            return;
        }
        // No blob can hold more bytes than the body has left.
        m_bytes.resize(static_cast<size_t>(std::min<uint64_t>(N, ar.Reader()->Remaining())));
        ar.Blob(m_bytes.data(), length, GetLength());
        m_bytes.resize(length);
    }

    bool operator==(const CRZBlobBuffer&) const = default;

private:
    std::vector<uint8_t> m_bytes;
};
