#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "os/sync/named.h"

// A named block of shared memory that processes open by name. The block starts with
// a header shared by every process: the size of the data area and a used word that
// serves as the block's lock.
class CSSharedMemory {
public:
    static constexpr int kLockAttempts = 5000;

    CSSharedMemory() = default;
    ~CSSharedMemory() { Close(); }
    CSSharedMemory(const CSSharedMemory&) = delete;
    CSSharedMemory& operator=(const CSSharedMemory&) = delete;

    // 1 when the block was created, 0 when it existed already, -1 on failure.
    int Open(const char16_t* name, uint32_t size);
    void Close();

    // The data area's size as its creator set it (0 while closed).
    uint32_t GetSize() const { return m_size ? m_size->load(std::memory_order_acquire) : 0; }
    uint8_t* GetData() const { return m_data; }

    // Takes the used word; false after the last attempt, and then the data must not
    // be touched.
    bool Lock();
    void Unlock();

private:
    struct Header {
        std::atomic<uint32_t> size;
        std::atomic<uint32_t> used; // 0 = free, 1 = taken
    };
    static_assert(sizeof(Header) == 8);

    std::unique_ptr<os::SharedMemory> m_mapping;
    uint8_t* m_view { nullptr };
    uint8_t* m_data { nullptr };
    std::atomic<uint32_t>* m_size { nullptr };
    std::atomic<uint32_t>* m_used { nullptr };
};
