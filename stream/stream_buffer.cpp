#include "stream/stream_buffer.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<CRZStreamBuffer::AllocationHook> g_allocationHook { nullptr };

bool MayAllocate(uint64_t size)
{
    if (size > UINT32_MAX)
        return false;
    auto hook = g_allocationHook.load();
    return !hook || hook(static_cast<size_t>(size));
}

uint8_t* AllocateBlock(uint64_t size)
{
    return MayAllocate(size) ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size))) : nullptr;
}

// The block at its new size, grown in place where the heap can: a large block is moved
// by remapping its pages, never copied, so that writing a frame costs time linear in its
// size although it grows in 4096-byte steps. Null (the block untouched) on failure.
uint8_t* GrowBlock(uint8_t* block, uint64_t size)
{
    return MayAllocate(size) ? static_cast<uint8_t*>(std::realloc(block, static_cast<size_t>(size))) : nullptr;
}

// Blocks are whole multiples of 4096 bytes.
uint64_t RoundBlock(uint64_t bytes)
{
    return ((bytes >> 12) + 1) << 12;
}

} // namespace

void CRZStreamBuffer::SetAllocationHook(AllocationHook hook)
{
    g_allocationHook.store(hook);
}

CRZStreamBuffer::CRZStreamBuffer()
{
    Reserve(1024);
}

CRZStreamBuffer::~CRZStreamBuffer()
{
    Drop();
}

void CRZStreamBuffer::Drop()
{
    if (m_data && !m_borrowed)
        std::free(m_data);
    m_data = nullptr;
    m_borrowed = 0;
    m_payloadLength = 0;
    m_capacity = 0;
    m_cursor = 0;
    m_valid = 0;
    ++m_generation;
}

void CRZStreamBuffer::Reset()
{
    Drop();
    m_failed = false;
}

int CRZStreamBuffer::StartFreshBlock(size_t n)
{
    const uint64_t size = RoundBlock(static_cast<uint64_t>(n) + kRZStreamFrameExtra);
    uint8_t* block = AllocateBlock(size);
    if (!block) {
        m_failed = true;
        return 0;
    }
    m_data = block;
    m_capacity = static_cast<uint32_t>(size);
    m_payloadLength = 0;
    m_cursor = kRZStreamHeaderSize;
    m_valid = 1;
    RZStore32(m_data, kRZStreamStartMark);
    return 1;
}

int CRZStreamBuffer::Reserve(size_t n)
{
    if (m_failed)
        return 0;
    // A borrowed frame is never written, and an emptied stream starts over.
    if (m_borrowed || !m_valid)
        Drop();
    if (!m_data)
        return StartFreshBlock(n);

    // Writes land at the cursor, but the payload length grows with them, so room is
    // measured from the frame end: the end mark must always fit behind the payload.
    const uint64_t end = GetPayloadEnd();
    const uint64_t needed = end + n + 4;
    if (needed <= m_capacity)
        return 1;
    const uint64_t size = RoundBlock(needed);
    uint8_t* block = GrowBlock(m_data, size);
    if (!block) {
        Drop();
        m_failed = true;
        return 0;
    }
    m_data = block;
    m_capacity = static_cast<uint32_t>(size);
    return 1;
}

const uint8_t* CRZStreamBuffer::Finalize()
{
    if (!m_valid || !m_data)
        return nullptr;
    if (!m_borrowed) {
        RZStore32(m_data, kRZStreamStartMark);
        RZStore32(m_data + 4, m_payloadLength);
        RZStore32(m_data + GetPayloadEnd(), kRZStreamEndMark);
    }
    return m_data;
}

void CRZStreamBuffer::Rewind()
{
    if (m_data)
        m_cursor = kRZStreamHeaderSize;
}

int CRZStreamBuffer::Attach(const void* frame, size_t available, int borrow)
{
    if (!frame)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(frame);
    // A frame inside our own block (a stream attaching what it just wrote) is copied
    // before that block goes.
    const bool ownBytes = m_data && !m_borrowed && bytes >= m_data && bytes < m_data + m_capacity;
    if (ownBytes)
        borrow = 0;

    uint32_t length = 0;
    uint64_t total = 0;
    bool good = available >= kRZStreamFrameExtra && RZLoad32(bytes) == kRZStreamStartMark;
    if (good) {
        length = RZLoad32(bytes + 4);
        total = static_cast<uint64_t>(length) + kRZStreamFrameExtra;
        good = total <= available && total <= UINT32_MAX
            && RZLoad32(bytes + kRZStreamHeaderSize + length) == kRZStreamEndMark;
    }
    uint8_t* copy = nullptr;
    if (good && !borrow) {
        copy = AllocateBlock(total);
        if (copy)
            std::memcpy(copy, bytes, static_cast<size_t>(total));
        good = copy != nullptr;
    }
    Reset();
    if (!good)
        return 0;
    if (borrow) {
        // Never written: every reservation drops a borrowed block first.
        m_data = const_cast<uint8_t*>(bytes);
        m_borrowed = borrow;
        m_capacity = 0;
    } else {
        m_data = copy;
        m_capacity = static_cast<uint32_t>(total);
    }
    m_payloadLength = length;
    m_cursor = kRZStreamHeaderSize;
    m_valid = 1;
    return 1;
}

void CRZStreamBuffer::SetCursor(uint64_t offset)
{
    if (!m_data)
        return;
    if (offset < kRZStreamHeaderSize)
        offset = kRZStreamHeaderSize;
    if (offset > GetPayloadEnd())
        offset = GetPayloadEnd();
    m_cursor = static_cast<uint32_t>(offset);
}

int CRZStreamBuffer::Write(const void* bytes, size_t n)
{
    uint8_t* at = Extend(n);
    if (!at)
        return 0;
    if (n)
        std::memcpy(at, bytes, n);
    return 1;
}

void CRZStreamBuffer::Patch32(uint32_t offset, uint32_t value)
{
    if (m_data && !m_borrowed && static_cast<uint64_t>(offset) + 4 <= GetPayloadEnd())
        RZStore32(m_data + offset, value);
}
