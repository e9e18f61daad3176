#pragma once

#include "stream/stream_buffer.h"

#include <cstddef>
#include <cstdint>

// Appends values to a stream in the wire encodings:
//   varint  v < 0x40: 1 byte v<<2 | v < 0x4000: 2 bytes v<<2|1 | v < 0x40000000: 4 bytes v<<2|2
//           | else: the byte 03, then v as u32
//   u8/u16/u32 little-endian; u64 low half first
//   wide string: varint count of UTF-16 units, then the units (no terminator)
//   blob: varint byte count, then the bytes
// A writer on a null stream does nothing; writes into a failed stream are dropped.
class CRZStreamWriter {
public:
    explicit CRZStreamWriter(CRZStreamBuffer* stream)
        : m_stream(stream)
    {
    }

    void WriteVarUInt(uint32_t value);
    void WriteU8(uint8_t value)
    {
        if (uint8_t* at = Extend(1))
            at[0] = value;
    }
    void WriteU16(uint16_t value)
    {
        if (uint8_t* at = Extend(2))
            RZStore16(at, value);
    }
    void WriteU32(uint32_t value)
    {
        if (uint8_t* at = Extend(4))
            RZStore32(at, value);
    }
    void WriteU64(uint32_t low, uint32_t high)
    {
        if (uint8_t* at = Extend(8)) {
            RZStore32(at, low);
            RZStore32(at + 4, high);
        }
    }
    void WriteU64(uint64_t value) { WriteU64(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)); }
    // Null or empty text writes the count 0 alone.
    void WriteWString(const char16_t* text);
    void WriteWString(const char16_t* units, size_t count);
    // ANSI-code-page text, converted to UTF-16 and written as a wide string.
    void WriteAString(const char* text);
    // Null data writes the count 0, so that a reader stays in step.
    void WriteBlob(const void* data, uint32_t count);

    CRZStreamBuffer* GetStream() const { return m_stream; }

protected:
    CRZStreamBuffer* m_stream;

private:
    uint8_t* Extend(size_t n) { return m_stream ? m_stream->Extend(n) : nullptr; }
};
