#include "shell/message_pool.h"
#include "stream/serializable.h"
#include "views/main/main_commands.h"

CRZCommandPayload::CRZCommandPayload(os::LParam ticket)
{
    if (ticket <= 0 || static_cast<uint64_t>(ticket) > UINT32_MAX)
        return;
    if (!CRZMessagePool::GetInstance().Take(static_cast<uint32_t>(ticket), m_bytes))
        return;
    m_attached = m_stream.Attach(m_bytes.data(), m_bytes.size(), 1) != 0;
}

bool CRZCommandPayload::Read(CRZSerializable& record)
{
    if (!m_attached || !m_reader.NextBlockFits())
        return false;
    const uint64_t before = m_reader.Remaining();
    return record.Deserialize(m_stream) == 1 && m_reader.Remaining() < before && !m_stream.HasFailed();
}

bool CRZCommandPayload::ReadU32(uint32_t& value)
{
    if (!m_attached || m_reader.Remaining() < 4)
        return false;
    value = m_reader.ReadU32();
    return true;
}

bool CRZCommandPayload::ReadU64(uint64_t& value)
{
    if (!m_attached || m_reader.Remaining() < 8)
        return false;
    value = m_reader.ReadU64();
    return true;
}

CRZCommandData& CRZCommandData::Record(CRZSerializable& record)
{
    record.Serialize(m_stream);
    return *this;
}

CRZCommandData& CRZCommandData::U32(uint32_t value)
{
    m_writer.WriteU32(value);
    return *this;
}

CRZCommandData& CRZCommandData::U64(uint64_t value)
{
    m_writer.WriteU64(value);
    return *this;
}

std::vector<uint8_t> CRZCommandData::Bytes()
{
    const uint8_t* frame = m_stream.Finalize();
    return frame ? std::vector<uint8_t>(frame, frame + m_stream.GetTotalSize()) : std::vector<uint8_t> {};
}
