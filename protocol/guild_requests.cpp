#include "protocol/guild_requests.h"

#include "protocol/families.h"

void CRZMonitorGuildOnlineInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U8(m_flag);
        ar.U32(m_word3);
    }
}

void CRZGetMyGuildListExFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_guilds);
}

void CRZMonitorGuildOnlineInfoExFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U64(m_guildSerial);
        ar.U8(m_flag);
        ar.U32(m_word3);
        ar.U32(m_word4);
        ar.U32(m_word5);
    }
}

CRZSendGuildChatMessageFunc::CRZSendGuildChatMessageFunc(
    uint32_t serialLow, uint32_t serialHigh, uint32_t flag, const uint64_t* values, const CRZChatMessageRecord& message)
    : CRZFunc(kCode)
    , m_guildSerial(RZMake64(serialHigh, serialLow))
    , m_flag(flag)
{
    RZCopyMessageWords(m_values, values);
    m_message = message;
}

void CRZSendGuildChatMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U64(m_guildSerial);
        RZTransferMessageWords(ar, m_values);
        ar.U8(m_flag);
        ar.Record(m_message);
    }
}

std::unique_ptr<CRZFunc> CreateGuildFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZMonitorGuildOnlineInfoFunc, CRZGetMyGuildListExFunc, CRZMonitorGuildOnlineInfoExFunc,
        CRZSendGuildChatMessageFunc>(code);
}
