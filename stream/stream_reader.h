#pragma once

#include "stream/stream_buffer.h"

#include <cstdint>
#include <string>

// Takes values from a stream (encodings: stream_writer.h). Reads stop at the payload
// end; an object reader (object_block.h) also stops them at its block's end.
//
// A read that does not fit never fails loudly: fixed-width reads return 0 and leave
// the cursor; a string or blob whose count was read but whose data does not fit
// consumes the count and nothing more, and leaves the caller's buffer as it was.
// No read copies more than the capacity it is given, and capacity 0 copies nothing.
class CRZStreamReader {
public:
    explicit CRZStreamReader(CRZStreamBuffer* stream)
        : m_stream(stream)
    {
    }
    virtual ~CRZStreamReader() = default;
    CRZStreamReader(const CRZStreamReader&) = delete;
    CRZStreamReader& operator=(const CRZStreamReader&) = delete;

    virtual uint32_t ReadVarUInt();
    virtual uint8_t ReadU8();
    virtual uint16_t ReadU16();
    virtual uint32_t ReadU32();
    virtual uint64_t ReadU64();
    // Keeps at most capacity - 1 units and a terminator; a longer string's rest is
    // skipped. Returns the buffer.
    virtual char16_t* ReadWString(char16_t* buffer, uint32_t capacity);
    // Text owned by the reader, valid until the next ReadWString() or the reader's end;
    // "" for an empty string, null when there is no stream or the units do not fit.
    virtual const char16_t* ReadWString();
    // The next string converted to the ANSI code page. Into a buffer of `capacity` bytes:
    // cut between characters and always terminated (capacity 0 copies nothing); null,
    // with the buffer untouched, when ReadWString() gives null. The owned form is valid
    // until the next ReadAString() or the reader's end. Both replace the wide copy.
    char* ReadAString(char* buffer, uint32_t capacity);
    const char* ReadAString();
    // Text characters are UTF-16 units: the same as the ReadWString forms.
    char16_t* ReadString(char16_t* buffer, uint32_t capacity) { return ReadWString(buffer, capacity); }
    const char16_t* ReadString() { return ReadWString(); }
    // Copies at most capacity bytes, skips the whole blob, returns the bytes copied.
    virtual uint32_t ReadBlob(void* buffer, uint32_t capacity);

    // The first step of every string read: the count, then the units when they fit.
    enum class TextRead {
        NoStream, // null or invalid stream: nothing read
        Empty, // count 0 (or no count left to read)
        Units, // `units` points at count units (unaligned bytes) that the cursor passed
        Missing, // the count was consumed but its units do not fit
    };
    TextRead ReadTextUnits(const uint8_t*& units, uint32_t& count);

    // Bytes left before the read limit.
    uint64_t Remaining() const;
    // A whole object block (8-byte header and the body it states) fits what remains.
    bool NextBlockFits() const;
    CRZStreamBuffer* GetStream() const { return m_stream; }

protected:
    // Absolute offset that no read passes.
    virtual uint64_t Limit() const;
    bool Readable() const { return m_stream && m_stream->IsValid() && m_stream->GetData(); }
    bool Fits(uint64_t bytes) const;
    const uint8_t* At() const { return m_stream->GetData() + m_stream->GetCursor(); }
    void Advance(uint64_t bytes) { m_stream->SetCursor(m_stream->GetCursor() + bytes); }

    CRZStreamBuffer* m_stream;
    std::u16string m_wideCopy;
    std::string m_narrowCopy;
};
