#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The framed byte stream that carries every object of the core protocol:
//
//   u32 start mark 0x001FCA34 | u32 payload length | payload | u32 end mark 0x008A119E
//
// A stream either owns a heap block that writes grow (in whole 4096-byte steps), or
// borrows a received frame that it only reads. All integers are little-endian.
//
// A stream whose block cannot be allocated or grown is emptied and marked failed: it
// stays invalid and ignores every later write until Reset or Attach, so a frame that
// lost bytes can never look whole. Callers test IsValid before handing a frame on.

constexpr uint32_t kRZStreamStartMark = 0x001FCA34;
constexpr uint32_t kRZStreamEndMark = 0x008A119E;
constexpr uint32_t kRZStreamHeaderSize = 8; // start mark + payload length
constexpr uint32_t kRZStreamFrameExtra = 12; // header + end mark

// Little-endian loads and stores at unaligned addresses.
inline uint16_t RZLoad16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t RZLoad32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}
inline void RZStore16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void RZStore32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

class CRZStreamBuffer {
public:
    // A fresh owned 4096-byte block with the start mark written, ready for writing.
    CRZStreamBuffer();
    ~CRZStreamBuffer();
    CRZStreamBuffer(const CRZStreamBuffer&) = delete;
    CRZStreamBuffer& operator=(const CRZStreamBuffer&) = delete;

    // Frees an owned block and empties the stream (invalid, not failed): the next
    // write starts a fresh block.
    void Reset();

    // Room for n more bytes at the frame end plus the end mark. 0 when the stream has
    // failed or the block cannot be allocated (the stream is then failed).
    int Reserve(size_t n);

    // Writes the marks and the payload length; the frame is GetTotalSize() bytes from
    // the returned pointer. Null for an invalid stream.
    const uint8_t* Finalize();
    uint32_t GetTotalSize() const { return m_payloadLength + kRZStreamFrameExtra; }

    void Rewind();
    int IsValid() const { return m_valid; }
    bool HasFailed() const { return m_failed; }

    // Reads an existing frame of `available` bytes. With borrow nonzero the stream
    // reads the caller's bytes in place (the caller keeps them alive and unchanged);
    // with borrow 0 it copies the frame. Refused (0, stream emptied) when either mark
    // is wrong or the stated payload does not fit in `available`; a null frame
    // returns 0 and leaves the stream as it was.
    int Attach(const void* frame, size_t available, int borrow);

    // Low-level access for the writers and readers.
    const uint8_t* GetData() const { return m_data; }
    int IsBorrowed() const { return m_borrowed; }
    uint32_t GetPayloadLength() const { return m_payloadLength; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetCursor() const { return m_cursor; }
    // Offset of the first byte behind the payload; reads never pass it.
    uint32_t GetPayloadEnd() const { return kRZStreamHeaderSize + m_payloadLength; }
    // Moves the cursor within the payload (clamped to it).
    void SetCursor(uint64_t offset);
    // Bumped whenever the stream drops its block or takes a new one, so that an open
    // object block can tell that the offset it remembered no longer means anything.
    uint32_t GetGeneration() const { return m_generation; }

    // Stores bytes at the cursor, advancing cursor and payload length; 0 when the
    // reservation failed (nothing stored).
    int Write(const void* bytes, size_t n);
    // Reserves n bytes and returns where they go (cursor and payload length already
    // advanced), or null. The caller fills all n bytes.
    uint8_t* Extend(size_t n)
    {
        // Room in an owned block needs no call: every other state has capacity 0.
        if (n <= m_capacity && static_cast<uint64_t>(GetPayloadEnd()) + n + 4 <= m_capacity)
            return Advance(n);
        return Reserve(n) ? Advance(n) : nullptr;
    }
    // Overwrites 4 bytes already written (an object block's length field).
    void Patch32(uint32_t offset, uint32_t value);

    // Test seam: when set, each block allocation asks the hook first and fails when it
    // answers false.
    using AllocationHook = bool (*)(size_t bytes);
    static void SetAllocationHook(AllocationHook hook);

private:
    uint8_t* Advance(size_t n)
    {
        uint8_t* at = m_data + m_cursor;
        m_cursor += static_cast<uint32_t>(n);
        m_payloadLength += static_cast<uint32_t>(n);
        return at;
    }
    void Drop();
    int StartFreshBlock(size_t n);

    uint8_t* m_data { nullptr };
    int m_borrowed { 0 };
    uint32_t m_payloadLength { 0 };
    uint32_t m_capacity { 0 };
    uint32_t m_cursor { 0 };
    int m_valid { 0 };
    bool m_failed { false };
    uint32_t m_generation { 0 };
};
