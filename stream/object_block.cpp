#include "stream/object_block.h"

#include "stream/serializable.h"

#include <algorithm>

CRZObjectWriter::CRZObjectWriter(CRZStreamBuffer* stream, const CRZSerializable& object)
    : CRZObjectWriter(stream, RZDescriptor(object.GetTag(), object.GetVersion(), object.GetFlag()))
{
}

CRZObjectWriter::CRZObjectWriter(CRZStreamBuffer* stream, uint32_t descriptor)
    : CRZStreamWriter(stream)
{
    WriteU32(descriptor);
    if (!m_stream || !m_stream->IsValid())
        return;
    // Remembered after the descriptor landed: that write may have replaced the block.
    m_lengthOffset = m_stream->GetCursor();
    m_generation = m_stream->GetGeneration();
    m_open = true;
    WriteU32(0);
}

uint32_t CRZObjectWriter::Close()
{
    if (!m_open)
        return m_bodyLength;
    m_open = false;
    if (!m_stream->IsValid() || m_stream->GetGeneration() != m_generation)
        return m_bodyLength;
    const uint64_t bodyStart = static_cast<uint64_t>(m_lengthOffset) + 4;
    if (m_stream->GetCursor() < bodyStart)
        return m_bodyLength;
    m_bodyLength = static_cast<uint32_t>(m_stream->GetCursor() - bodyStart);
    m_stream->Patch32(m_lengthOffset, m_bodyLength);
    return m_bodyLength;
}

CRZObjectReader::CRZObjectReader(CRZStreamBuffer* stream, const CRZSerializable& expected)
    : CRZObjectReader(stream, expected.GetTag())
{
}

CRZObjectReader::CRZObjectReader(CRZStreamBuffer* stream, uint16_t expectedTag)
    : CRZStreamReader(stream)
{
    if (!Readable())
        return;
    m_generation = m_stream->GetGeneration();
    const uint32_t blockStart = m_stream->GetCursor();
    m_bodyStart = blockStart;
    // The header is read against the payload end only.
    auto readHeaderWord = [this]() -> uint32_t {
        if (static_cast<uint64_t>(m_stream->GetCursor()) + 4 > m_stream->GetPayloadEnd())
            return 0;
        const uint32_t value = RZLoad32(At());
        Advance(4);
        return value;
    };
    const uint32_t descriptor = readHeaderWord();
    const uint32_t bodyLength = readHeaderWord();
    if (descriptor >> 16 != expectedTag) {
        m_stream->SetCursor(blockStart);
        return;
    }
    m_valid = 1;
    m_flagByte = static_cast<uint8_t>(descriptor);
    m_bodyLength = bodyLength;
    m_bodyStart = m_stream->GetCursor();
}

CRZObjectReader::~CRZObjectReader()
{
    if (m_valid && m_stream && m_stream->GetGeneration() == m_generation)
        m_stream->SetCursor(Limit());
}

uint64_t CRZObjectReader::Limit() const
{
    if (!m_valid)
        return m_bodyStart; // a refused block: nothing of it is readable
    return std::min<uint64_t>(static_cast<uint64_t>(m_bodyStart) + m_bodyLength, m_stream->GetPayloadEnd());
}

char16_t* CRZObjectReader::ReadWString(char16_t* buffer, uint32_t capacity)
{
    if (!Readable()) {
        if (buffer && capacity)
            buffer[0] = 0;
        return buffer;
    }
    return CRZStreamReader::ReadWString(buffer, capacity);
}

const char16_t* CRZObjectReader::ReadWString()
{
    const char16_t* text = CRZStreamReader::ReadWString();
    return text ? text : u"";
}
