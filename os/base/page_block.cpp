#include "os/base/page_block.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

namespace os {

PageBlock::PageBlock(size_t size)
{
    if (size == 0)
        return;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    m_data = static_cast<uint8_t*>(memory);
    m_size = size;
}

PageBlock::~PageBlock()
{
    if (m_data)
        munmap(m_data, m_size);
}

void PageBlock::Release(size_t from, size_t to)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    to = std::min(to, m_size);
    from = (from + page - 1) / page * page;
    if (!m_data || from >= to)
        return;
    // The last page may be partly outside the range: it is kept. The block's end counts
    // as a page boundary (the mapping ends there).
    const size_t end = to == m_size ? to : to / page * page;
    if (end > from)
        madvise(m_data + from, end - from, MADV_DONTNEED);
}

} // namespace os
