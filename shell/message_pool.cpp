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

uint32_t CRZMessagePool::Fill(uint32_t n, const void* data, uint32_t length)
{
    const uint32_t slot = n % kSlotCount;
    Slot& entry = m_slots[slot];
    entry.data.reset();
    entry.length = 0;
    entry.stamp = 0;
    if (length > 0 && data) {
        entry.data.reset(new uint8_t[length]);
        std::memcpy(entry.data.get(), data, length);
        entry.length = length;
        entry.stamp = n;
    }
    return slot;
}

uint32_t CRZMessagePool::Store(const void* data, uint32_t length)
{
    // The count after the increment, as an unsigned number: it wraps without harm.
    const uint32_t n = static_cast<uint32_t>(m_counter.fetch_add(1, std::memory_order_relaxed)) + 1u;
    std::lock_guard hold(m_lock);
    return Fill(n, data, length);
}

uint32_t CRZMessagePool::StoreTicket(const void* data, uint32_t length)
{
    if (!data || length == 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(m_counter.fetch_add(1, std::memory_order_relaxed)) + 1u;
    if (n == 0) // the count wrapped: 0 means "no payload"
        n = static_cast<uint32_t>(m_counter.fetch_add(1, std::memory_order_relaxed)) + 1u;
    std::lock_guard hold(m_lock);
    Fill(n, data, length);
    return n;
}

bool CRZMessagePool::Take(uint32_t ticket, std::vector<uint8_t>& out) const
{
    out.clear();
    if (ticket == 0)
        return false;
    std::lock_guard hold(m_lock);
    const Slot& entry = m_slots[ticket % kSlotCount];
    if (entry.stamp != ticket || !entry.data)
        return false;
    out.assign(entry.data.get(), entry.data.get() + entry.length);
    return true;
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
