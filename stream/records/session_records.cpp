#include "stream/records/session_records.h"

#include <algorithm>
#include <cstring>

void CRZChatMessageRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_messageWord1);
    ar.U32(m_messageWord2);
    ar.Record(m_extension);
    ar.Text(m_senderName);
    ar.Text(m_chatHeader);
    ar.Text(m_fontTag);
    ar.Text(m_text);
    ar.U32(m_messageWord3);
}

void CRZSessionInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_sessionKind);
    ar.U32(m_gameCode);
    ar.U32(m_gameWord);
    ar.U8(m_sessionByte);
    ar.U32(m_sessionWord5);
    ar.U32(m_sessionWord6);
    ar.U64(m_sessionKey1);
    ar.U64(m_sessionKey2);
    ar.U32(m_partnerGameCode);
    ar.U32(m_partnerCharacterKey);
    ar.U32(m_status);
    ar.U32(m_sessionWord12);
}

void CRZSessionMemberRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_memberSerial);
    ar.Text(m_loginId);
    ar.Text(m_memberText2);
    ar.U32(m_gameCode);
    ar.U32(m_characterKey);
    ar.Text(m_displayName);
    ar.U32(m_memberWord3);
    ar.Record(m_extension);
}

void CRZSessionMemberListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_members);
}

void CRZFileEventRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_fileId);
    ar.Text(m_fileName);
    ar.U32(m_transferState);
    ar.U32(m_fileSize);
    ar.U32(m_bytesTransferred);
    ar.U8(m_eventByte);
}

void CRZFilePathRecord::Transfer(CRZArchive& ar)
{
    ar.Text(m_path);
}

CRZRawMessageRecord::CRZRawMessageRecord(uint64_t id1, uint64_t id2, const void* data, uint32_t length)
    : CRZRawMessageRecord()
{
    SetIds(id1, id2);
    SetData(data, length);
}

void CRZRawMessageRecord::SetData(const void* data, uint32_t length)
{
    m_length = data ? std::min(length, kMaxData) : 0;
    if (m_length)
        std::memcpy(m_data, data, m_length);
}

void CRZRawMessageRecord::Transfer(CRZArchive& ar)
{
    ar.U64HighFirst(m_id1);
    ar.U64HighFirst(m_id2);
    ar.U32(m_length);
    m_length = std::min(m_length, kMaxData);
    // The blob carries its own count; at most `length` bytes of it are kept, and the
    // length then says how many were.
    ar.Blob(m_data, m_length, m_length);
}
