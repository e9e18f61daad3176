#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Carries the payload of a posted message: the sender copies the bytes into a slot and
// posts the slot's index; the receiver reads them while it handles the message. The 32
// slots are reused in turn, so a payload lives for the next 31 stores by any thread; a
// sender must never have 32 payloads outstanding to one receiver.
class CRZMessagePool {
public:
    static constexpr uint32_t kSlotCount = 32;

    // The process's pool, made on first use and kept for the life of the process.
    static CRZMessagePool& GetInstance();

    CRZMessagePool() = default;
    virtual ~CRZMessagePool();
    CRZMessagePool(const CRZMessagePool&) = delete;
    CRZMessagePool& operator=(const CRZMessagePool&) = delete;

    // Copies the bytes into the next slot (freeing what it held) and returns its index;
    // the first store uses slot 1. A length of 0 empties the slot.
    uint32_t Store(const void* data, uint32_t length);
    // The slot's bytes, still owned by the pool; null and 0 for an index of 32 or more.
    const uint8_t* Get(uint32_t slot, uint32_t* length) const;

    // Tickets: a payload posted to another thread. StoreTicket copies the bytes into the
    // next slot and returns a ticket that names that slot and that store; 0 (never a
    // ticket) for no bytes. Take copies a ticket's bytes out under the pool's lock, and
    // only while the slot still holds that store: a slot that came round again answers
    // false instead of handing over another payload.
    uint32_t StoreTicket(const void* data, uint32_t length);
    bool Take(uint32_t ticket, std::vector<uint8_t>& out) const;

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        uint32_t length { 0 };
        uint32_t stamp { 0 }; // the ticket of the store it holds, 0 for none
    };
    // Fills the slot of store number n (its ticket); under m_lock.
    uint32_t Fill(uint32_t n, const void* data, uint32_t length);

    Slot m_slots[kSlotCount];
    std::atomic<int32_t> m_counter { 0 };
    mutable std::mutex m_lock;
};
