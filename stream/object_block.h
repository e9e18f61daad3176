#pragma once

#include "stream/stream_reader.h"
#include "stream/stream_writer.h"

#include <cstdint>

class CRZSerializable;

// An object travels as one block:
//
//   u32 descriptor (tag << 16 | version << 8 | flag) | u32 body length | body
//
// so that a reader can refuse an object of the wrong kind before reading it, stop
// every read at the end of the body, and skip what it does not know.
constexpr uint32_t RZDescriptor(uint16_t tag, uint8_t version, uint8_t flag)
{
    return static_cast<uint32_t>(tag) << 16 | static_cast<uint32_t>(version) << 8 | flag;
}

// Opens a block (descriptor and a length placeholder); the body is then written through
// this writer, and Close patches the length in.
class CRZObjectWriter : public CRZStreamWriter {
public:
    CRZObjectWriter(CRZStreamBuffer* stream, const CRZSerializable& object);
    CRZObjectWriter(CRZStreamBuffer* stream, uint32_t descriptor);

    // The body length. Nothing is patched (result 0) when the stream failed or lost its
    // block while the body was written.
    uint32_t Close();

private:
    uint32_t m_bodyLength { 0 };
    uint32_t m_lengthOffset { 0 };
    uint32_t m_generation { 0 };
    bool m_open { false };
};

// Opens the block at the cursor for an object of the expected tag. The version byte is
// never compared. A refused block leaves the cursor on its descriptor. Reads are bounded
// by the body end as well as the payload end; the destructor moves the cursor to the
// body end (cut at the payload end) whatever the body reads consumed.
class CRZObjectReader : public CRZStreamReader {
public:
    CRZObjectReader(CRZStreamBuffer* stream, uint16_t expectedTag);
    CRZObjectReader(CRZStreamBuffer* stream, const CRZSerializable& expected);
    ~CRZObjectReader() override;

    // Unlike the plain reader, a missing stream stores an empty string, and the owned
    // form never returns null.
    char16_t* ReadWString(char16_t* buffer, uint32_t capacity) override;
    const char16_t* ReadWString() override;

    int IsValid() const { return m_valid; }
    uint8_t GetFlagByte() const { return m_flagByte; }
    uint32_t GetBodyLength() const { return m_bodyLength; }
    uint32_t GetBodyStart() const { return m_bodyStart; }

protected:
    uint64_t Limit() const override;

private:
    uint32_t m_bodyLength { 0 };
    int m_valid { 0 };
    uint8_t m_flagByte { 0 };
    uint32_t m_bodyStart { 0 };
    uint32_t m_generation { 0 };
};
