#include "protocol/p2p.h"

#include "protocol/families.h"

#include <algorithm>
#include <cstring>

void CRZP2PLoginFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Text(m_text);
    else
        ar.U32IfPresent(m_replyWord);
}

void CRZP2PSendDataFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Record(m_message);
        ar.U32(m_keyFlag);
        ar.U32(m_sendWord);
    } else {
        ar.U32IfPresent(m_replyWord1);
        ar.U32(m_replyWord2);
    }
}

void CRZP2PLogoutFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.U32IfPresent(m_replyWord);
}

CRZP2PMultiSendDataFunc::CRZP2PMultiSendDataFunc(const uint64_t* firstId, const uint64_t* targetIds,
    uint32_t targetCount, const void* data, uint32_t dataLength, uint32_t sendWord)
    : CRZFunc(kCode)
    , m_firstId(firstId ? *firstId : 0)
    , m_sendWord(sendWord)
{
    SetTargets(targetIds, targetCount);
    SetData(data, dataLength);
}

void CRZP2PMultiSendDataFunc::SetTargets(const uint64_t* ids, uint32_t count)
{
    m_targetCount = ids ? std::min(count, kMaxTargets) : 0;
    if (m_targetCount)
        std::copy_n(ids, m_targetCount, m_targetIds);
}

void CRZP2PMultiSendDataFunc::SetData(const void* data, uint32_t length)
{
    m_dataLength = data ? std::min(length, kMaxData) : 0;
    if (m_dataLength)
        std::memcpy(m_data, data, m_dataLength);
}

void CRZP2PMultiSendDataFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        ar.U32IfPresent(m_replyWord1);
        ar.U32(m_replyWord2);
        return;
    }
    ar.U64HighFirst(m_firstId);
    uint32_t announced = m_targetCount;
    ar.U32(announced);
    m_targetCount = std::min(announced, kMaxTargets);
    for (uint32_t i = 0; i < m_targetCount; ++i)
        ar.U64HighFirst(m_targetIds[i]);
    if (CRZObjectReader* reader = ar.Reader()) {
        // A damaged or foreign body announcing more ids than the object holds: pass over
        // the rest (as far as the body goes), so that the fields after them line up.
        for (uint32_t i = m_targetCount; i < announced && reader->Remaining() >= 8; ++i)
            reader->ReadU64();
    }
    ar.U32(m_dataLength);
    m_dataLength = std::min(m_dataLength, kMaxData);
    // The blob carries its own count; at most the stated length is kept, and the length
    // then says how many bytes were.
    ar.Blob(m_data, m_dataLength, m_dataLength);
    ar.U32(m_sendWord);
}

void CRZP2PLoginReplyEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
    ar.U64HighFirst(m_id);
}

void CRZP2PSendDataReplyEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word1);
    ar.U32(m_word2);
}

void CRZP2PMessageEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.Record(m_message);
}

void CRZP2PConnectionClosedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
}

std::unique_ptr<CRZFunc> CreateP2PFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZP2PLoginFunc, CRZP2PSendDataFunc, CRZP2PLogoutFunc, CRZP2PMultiSendDataFunc>(code);
}

std::unique_ptr<CRZEvent> CreateP2PEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZP2PLoginReplyEvent, CRZP2PSendDataReplyEvent, CRZP2PMessageEvent,
        CRZP2PConnectionClosedEvent>(code);
}
