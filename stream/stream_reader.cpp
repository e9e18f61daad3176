#include "stream/stream_reader.h"

#include "os/text/encoding.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "UTF-16 units are copied as little-endian bytes");

uint64_t CRZStreamReader::Limit() const
{
    return m_stream ? m_stream->GetPayloadEnd() : 0;
}

bool CRZStreamReader::Fits(uint64_t bytes) const
{
    return Readable() && m_stream->GetCursor() + bytes <= Limit();
}

uint64_t CRZStreamReader::Remaining() const
{
    if (!Readable())
        return 0;
    const uint64_t limit = Limit();
    const uint64_t cursor = m_stream->GetCursor();
    return cursor < limit ? limit - cursor : 0;
}

bool CRZStreamReader::NextBlockFits() const
{
    const uint64_t left = Remaining();
    return left >= 8 && 8 + static_cast<uint64_t>(RZLoad32(At() + 4)) <= left;
}

uint32_t CRZStreamReader::ReadVarUInt()
{
    if (!Fits(1))
        return 0;
    const uint8_t* at = At();
    switch (at[0] & 3) {
    case 0: Advance(1); return at[0] >> 2;
    case 1:
        if (!Fits(2))
            return 0;
        Advance(2);
        return RZLoad16(at) >> 2;
    case 2:
        if (!Fits(4))
            return 0;
        Advance(4);
        return RZLoad32(at) >> 2;
    default:
        if (!Fits(5))
            return 0;
        Advance(5);
        return RZLoad32(at + 1);
    }
}

uint8_t CRZStreamReader::ReadU8()
{
    if (!Fits(1))
        return 0;
    const uint8_t value = *At();
    Advance(1);
    return value;
}

uint16_t CRZStreamReader::ReadU16()
{
    if (!Fits(2))
        return 0;
    const uint16_t value = RZLoad16(At());
    Advance(2);
    return value;
}

uint32_t CRZStreamReader::ReadU32()
{
    if (!Fits(4))
        return 0;
    const uint32_t value = RZLoad32(At());
    Advance(4);
    return value;
}

uint64_t CRZStreamReader::ReadU64()
{
    if (!Fits(8))
        return 0;
    const uint8_t* at = At();
    const uint64_t value = RZLoad32(at) | static_cast<uint64_t>(RZLoad32(at + 4)) << 32;
    Advance(8);
    return value;
}

CRZStreamReader::TextRead CRZStreamReader::ReadTextUnits(const uint8_t*& units, uint32_t& count)
{
    units = nullptr;
    count = 0;
    if (!Readable())
        return TextRead::NoStream;
    count = ReadVarUInt();
    if (count == 0)
        return TextRead::Empty;
    const uint64_t bytes = 2 * static_cast<uint64_t>(count);
    if (!Fits(bytes))
        return TextRead::Missing;
    units = At();
    Advance(bytes);
    return TextRead::Units;
}

char16_t* CRZStreamReader::ReadWString(char16_t* buffer, uint32_t capacity)
{
    if (!buffer)
        capacity = 0;
    const uint8_t* units;
    uint32_t count;
    switch (ReadTextUnits(units, count)) {
    case TextRead::Empty:
        if (capacity)
            buffer[0] = 0;
        break;
    case TextRead::Units:
        if (capacity) {
            const uint32_t kept = std::min(count, capacity - 1);
            std::memcpy(buffer, units, kept * sizeof(char16_t));
            buffer[kept] = 0;
        }
        break;
    case TextRead::NoStream:
    case TextRead::Missing: break;
    }
    return buffer;
}

const char16_t* CRZStreamReader::ReadWString()
{
    m_wideCopy.clear();
    const uint8_t* units;
    uint32_t count;
    switch (ReadTextUnits(units, count)) {
    case TextRead::Empty: return u"";
    case TextRead::Units:
        m_wideCopy.resize(count);
        std::memcpy(m_wideCopy.data(), units, count * sizeof(char16_t));
        return m_wideCopy.c_str();
    case TextRead::NoStream:
    case TextRead::Missing: break;
    }
    return nullptr;
}

uint32_t CRZStreamReader::ReadBlob(void* buffer, uint32_t capacity)
{
    if (!Readable())
        return 0;
    const uint32_t count = ReadVarUInt();
    if (count == 0 || !Fits(count))
        return 0;
    const uint32_t copied = buffer ? std::min(count, capacity) : 0;
    if (copied)
        std::memcpy(buffer, At(), copied);
    Advance(count);
    return copied;
}

char* CRZStreamReader::ReadAString(char* buffer, uint32_t capacity)
{
    const char16_t* text = ReadWString();
    if (!text)
        return nullptr;
    if (!buffer || capacity == 0)
        return buffer;
    const std::u16string_view wide(text);
    std::string narrow = os::Utf16ToAnsi(wide);
    if (narrow.size() >= capacity) {
        // Too long: keep whole characters only, so that no double-byte one is split.
        narrow.clear();
        for (size_t i = 0; i < wide.size();) {
            const size_t units = (i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] < 0xDC00) ? 2 : 1;
            const std::string piece = os::Utf16ToAnsi(wide.substr(i, units));
            if (narrow.size() + piece.size() >= capacity)
                break;
            narrow += piece;
            i += units;
        }
    }
    std::memcpy(buffer, narrow.data(), narrow.size());
    buffer[narrow.size()] = 0;
    return buffer;
}

const char* CRZStreamReader::ReadAString()
{
    const char16_t* text = ReadWString();
    if (!text)
        return nullptr;
    m_narrowCopy = os::Utf16ToAnsi(text);
    return m_narrowCopy.c_str();
}
