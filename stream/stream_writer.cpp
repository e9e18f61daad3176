#include "stream/stream_writer.h"

#include "stream/wide_text.h"

#include "os/text/encoding.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "UTF-16 units are copied as little-endian bytes");

void CRZStreamWriter::WriteVarUInt(uint32_t value)
{
    if (value < 0x40) {
        WriteU8(static_cast<uint8_t>(value << 2));
    } else if (value < 0x4000) {
        WriteU16(static_cast<uint16_t>(value << 2 | 1));
    } else if (value < 0x40000000) {
        WriteU32(value << 2 | 2);
    } else if (uint8_t* at = Extend(5)) {
        at[0] = 3;
        RZStore32(at + 1, value);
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
