#include "stream/serializable.h"

#include <cstring>
#include <vector>

int CRZSerializable::SerializeBody(CRZStreamWriter& writer, CRZStreamBuffer& stream)
{
    CRZArchive ar(writer, stream);
    Transfer(ar);
    return 1;
}

int CRZSerializable::Serialize(CRZStreamBuffer& stream)
{
    CRZObjectWriter writer(&stream, *this);
    const int result = SerializeBody(writer, stream);
    writer.Close();
    return result;
}

int CRZSerializable::SerializeNested(CRZStreamWriter& writer, CRZStreamBuffer& stream)
{
    return m_flag == 1 ? SerializeBody(writer, stream) : Serialize(stream);
}

int CRZSerializable::DeserializeBody(CRZObjectReader& reader, CRZStreamBuffer& stream)
{
    CRZArchive ar(reader, stream);
    Transfer(ar);
    return reader.IsValid();
}

int CRZSerializable::Deserialize(CRZStreamBuffer& stream)
{
    CRZObjectReader reader(&stream, m_tag);
    if (!reader.IsValid())
        return 0;
    return DeserializeBody(reader, stream);
}

int CRZSerializable::DeserializeNested(CRZObjectReader& reader, CRZStreamBuffer& stream)
{
    return reader.GetFlagByte() == 2 ? Deserialize(stream) : DeserializeBody(reader, stream);
}

CRZSerializable& CRZSerializable::CopyFrom(const CRZSerializable& other)
{
    if (&other == this)
        return *this;
    CRZStreamBuffer stream;
    // Serialising only reads the source's members.
    const_cast<CRZSerializable&>(other).Serialize(stream);
    stream.Rewind();
    Deserialize(stream);
    return *this;
}

void CRZArchive::U64(uint64_t& value)
{
    if (m_writer)
        m_writer->WriteU64(value);
    else
        value = m_reader->ReadU64();
}

void CRZArchive::U64(CRZSerial64& value)
{
    uint64_t v = value.GetValue();
    U64(v);
    if (m_reader)
        value = CRZSerial64::FromValue(v);
}

void CRZArchive::U64HighFirst(uint64_t& value)
{
    uint32_t high = RZHigh32(value);
    uint32_t low = RZLow32(value);
    U32(high);
    U32(low);
    if (m_reader)
        value = RZMake64(high, low);
}

void CRZArchive::ZeroU8()
{
    uint8_t zero = 0;
    U8(zero);
}

void CRZArchive::ZeroU16()
{
    uint16_t zero = 0;
    U16(zero);
}

void CRZArchive::ZeroU32()
{
    uint32_t zero = 0;
    U32(zero);
}

void CRZArchive::StoreUnits(char16_t* buffer, uint32_t capacity, const uint8_t* units, uint32_t count)
{
    if (!buffer || capacity == 0)
        return;
    const uint32_t kept = std::min(count, capacity - 1);
    std::memcpy(buffer, units, kept * sizeof(char16_t));
    buffer[kept] = 0;
}

void CRZArchive::Text(char16_t* text, uint32_t capacity)
{
    if (m_writer)
        m_writer->WriteWString(text, RZWideLength(text, capacity));
    else
        m_reader->ReadWString(text, capacity);
}

void CRZArchive::Text(std::u16string& text)
{
    if (m_writer) {
        m_writer->WriteWString(text.data(), text.size());
        return;
    }
    const uint8_t* units;
    uint32_t count;
    switch (m_reader->ReadTextUnits(units, count)) {
    case CRZStreamReader::TextRead::NoStream:
    case CRZStreamReader::TextRead::Empty: text.clear(); break;
    case CRZStreamReader::TextRead::Units:
        text.resize(count);
        std::memcpy(text.data(), units, count * sizeof(char16_t));
        break;
    case CRZStreamReader::TextRead::Missing: break;
    }
}

void CRZArchive::UnusedText(uint32_t capacity)
{
    if (m_writer) {
        m_writer->WriteVarUInt(0);
        return;
    }
    std::vector<char16_t> scratch(std::max<uint32_t>(capacity, 1));
    m_reader->ReadWString(scratch.data(), capacity);
}

void CRZArchive::Date(RZSystemTime& date)
{
    U32(date.year);
    U8(date.month);
    U8(date.day);
}

void CRZArchive::Blob(void* data, uint32_t& length, uint32_t capacity)
{
    if (m_writer)
        m_writer->WriteBlob(data, length);
    else
        length = m_reader->ReadBlob(data, capacity);
}

void CRZArchive::Record(CRZSerializable& record)
{
    if (m_writer)
        record.Serialize(m_stream);
    else
        record.Deserialize(m_stream);
}

void CRZArchive::UserKey(CRZUserKey& key)
{
    U64(key.m_serial);
    U32(key.m_ownerGameCode);
    U32(key.m_ownerCharacterKey);
    U32(key.m_gameCode);
    U32(key.m_characterKey);
}
