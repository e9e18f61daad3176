#include "platform/shared_memory.h"

#include "platform/object_name.h"

#include <sched.h>

int CSSharedMemory::Open(const char16_t* name, uint32_t size)
{
    Close();
    const std::string objectName = ObjectName("_SM_", name, "_");
    const size_t length = sizeof(Header) + size;
    auto mapping = std::make_unique<os::SharedMemory>();
    const int opened = mapping->Open(objectName, length);
    if (opened < 0)
        return -1;
    auto* header = reinterpret_cast<Header*>(mapping->Data());
    if (opened == 1) {
        header->size.store(size, std::memory_order_release);
        header->used.store(0, std::memory_order_release);
    } else if (const uint32_t creatorSize = header->size.load(std::memory_order_acquire); creatorSize > size) {
        // The whole block is mapped, as its creator sized it; the first view holds the
        // block open meanwhile.
        auto whole = std::make_unique<os::SharedMemory>();
        if (whole->Open(objectName, sizeof(Header) + static_cast<size_t>(creatorSize)) < 0)
            return -1;
        mapping = std::move(whole);
        header = reinterpret_cast<Header*>(mapping->Data());
    }
    m_mapping = std::move(mapping);
    m_view = m_mapping->Data();
    m_data = m_view + sizeof(Header);
    m_size = &header->size;
    m_used = &header->used;
    return opened;
}

void CSSharedMemory::Close()
{
    if (!m_mapping)
        return;
    m_mapping.reset();
    m_view = nullptr;
    m_data = nullptr;
    m_size = nullptr;
    m_used = nullptr;
}

bool CSSharedMemory::Lock()
{
    if (!m_used)
        return false;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (m_used->exchange(1, std::memory_order_acquire) == 0)
            return true;
        sched_yield();
    }
    return false;
}

void CSSharedMemory::Unlock()
{
    if (m_used)
        m_used->store(0, std::memory_order_release);
}
