#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// Zeroed memory straight from the system, a page at a time: a page takes memory only once
// written, and pages no longer needed can be given back without giving up the block. For
// buffers sized for the worst case whose common use is far smaller.
class PageBlock {
public:
    // Empty (Data() null) when the system refuses the memory.
    explicit PageBlock(size_t size);
    ~PageBlock();
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Gives back the pages lying wholly within [from, to) (clamped to the block): they
    // read as zero from then on and take memory again only when written.
    void Release(size_t from, size_t to);

private:
    uint8_t* m_data { nullptr };
    size_t m_size { 0 };
};

} // namespace os
