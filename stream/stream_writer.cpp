#include "stream/stream_writer.h"

#include "stream/wide_text.h"

#include "os/text/encoding.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "UTF-16 units are copied as little-endian bytes");

void CRZStreamWriter::WriteVarUInt(uint32_t value)
{
    if (!m_stream)
        return;
    if (value < 0x40) {
        if (uint8_t* at = m_stream->Extend(1))
            at[0] = static_cast<uint8_t>(value << 2);
    } else if (value < 0x4000) {
        if (uint8_t* at = m_stream->Extend(2))
            RZStore16(at, static_cast<uint16_t>(value << 2 | 1));
    } else if (value < 0x40000000) {
        if (uint8_t* at = m_stream->Extend(4))
            RZStore32(at, value << 2 | 2);
    } else if (uint8_t* at = m_stream->Extend(5)) {
        at[0] = 3;
        RZStore32(at + 1, value);
    }
}

void CRZStreamWriter::WriteU8(uint8_t value)
{
    if (m_stream)
        m_stream->Write(&value, 1);
}

void CRZStreamWriter::WriteU16(uint16_t value)
{
    if (!m_stream)
        return;
    if (uint8_t* at = m_stream->Extend(2))
        RZStore16(at, value);
}

void CRZStreamWriter::WriteU32(uint32_t value)
{
    if (!m_stream)
        return;
    if (uint8_t* at = m_stream->Extend(4))
        RZStore32(at, value);
}

void CRZStreamWriter::WriteU64(uint32_t low, uint32_t high)
{
    if (!m_stream)
        return;
    if (uint8_t* at = m_stream->Extend(8)) {
        RZStore32(at, low);
        RZStore32(at + 4, high);
    }
}

void CRZStreamWriter::WriteWString(const char16_t* text)
{
    WriteWString(text, RZWideLength(text));
}

void CRZStreamWriter::WriteWString(const char16_t* units, size_t count)
{
    if (!m_stream)
        return;
    if (!units)
        count = 0;
    // No text of 2^31 units or more fits a frame; the reservation below refuses it.
    if (count > 0x7FFFFFFF)
        count = 0x7FFFFFFF;
    WriteVarUInt(static_cast<uint32_t>(count));
    if (count)
        m_stream->Write(units, count * sizeof(char16_t));
}

void CRZStreamWriter::WriteBlob(const void* data, uint32_t count)
{
    if (!m_stream)
        return;
    if (!data)
        count = 0;
    WriteVarUInt(count);
    if (count)
        m_stream->Write(data, count);
}

void CRZStreamWriter::WriteAString(const char* text)
{
    if (!m_stream)
        return;
    if (!text) {
        WriteVarUInt(0);
        return;
    }
    const std::u16string wide = os::AnsiToUtf16(text);
    WriteWString(wide.data(), wide.size());
}
