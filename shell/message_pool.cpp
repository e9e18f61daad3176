#include "shell/message_pool.h"

#include <cstring>
#include <new>

CRZMessagePool& CRZMessagePool::GetInstance()
{
    // Never destroyed: a frame thread may still read a payload while the process ends.
    static CRZMessagePool* const pool = new CRZMessagePool;
    return *pool;
}

CRZMessagePool::~CRZMessagePool() = default;

uint32_t CRZMessagePool::Store(const void* data, uint32_t length)
{
    // The count after the increment, as an unsigned number: it wraps without harm.
    const uint32_t n = static_cast<uint32_t>(m_counter.fetch_add(1, std::memory_order_relaxed)) + 1u;
    const uint32_t slot = n % kSlotCount;
    Slot& entry = m_slots[slot];
    entry.data.reset();
    entry.length = 0;
    if (length > 0 && data) {
        entry.data.reset(new uint8_t[length]);
        std::memcpy(entry.data.get(), data, length);
        entry.length = length;
    }
    return slot;
}

const uint8_t* CRZMessagePool::Get(uint32_t slot, uint32_t* length) const
{
    if (slot >= kSlotCount) {
        if (length)
            *length = 0;
        return nullptr;
    }
    const Slot& entry = m_slots[slot];
    if (length)
        *length = entry.length;
    return entry.data.get();
}
