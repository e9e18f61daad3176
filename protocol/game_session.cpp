#include "protocol/game_session.h"

#include "protocol/families.h"

void CRZGSRegisterCallbackFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_window);
        ar.U32(m_message);
    }
}

void CRZGSWantCloseFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    ar.U8(m_flag);
}

void CRZGSGetSessionInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        ar.Record(m_info);
        ar.List(m_members);
    }
}

void CRZGSSetServingProcessIDFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_processId);
}

void CRZSessionStateEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.Record(m_info);
    ar.List(m_members);
    TransferExtraValue(ar);
}

void CRZGSSessionCreatedEvent::Transfer(CRZArchive& ar)
{
    CRZSessionStateEvent::Transfer(ar);
    ar.U8(m_byMsgRecv);
}

void CRZSessionRecordEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.Record(m_info);
}

CRZGSInviteRejectedEvent::CRZGSInviteRejectedEvent(
    uint32_t serialKey, const CRZSessionInfoRecord& info, const char16_t* text1, const char16_t* text2, uint32_t word)
    : CRZSessionRecordEvent(kCode, serialKey, info)
    , m_word(word)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
}

void CRZGSInviteRejectedEvent::Transfer(CRZArchive& ar)
{
    CRZSessionRecordEvent::Transfer(ar);
    ar.Text(m_text1);
    ar.Text(m_text2);
    ar.U32(m_word);
}

void CRZSessionMemberEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.Record(m_member);
}

void CRZGSMemberInfoChangedEvent::Transfer(CRZArchive& ar)
{
    CRZSessionMemberEvent::Transfer(ar);
    ar.Record(m_member2);
}

std::unique_ptr<CRZFunc> CreateGameSessionFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGSRegisterCallbackFunc, CRZGSWantCloseFunc, CRZGSGetSessionInfoFunc,
        CRZGSSetServingProcessIDFunc, CRZGSGetMemberListFunc, CRZGSInviteUserFunc, CRZGSGetInviteCandidateListFunc,
        CRZGSInviteUserExFunc>(code);
}

std::unique_ptr<CRZEvent> CreateGameSessionEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZGSSessionCreatedEvent, CRZGSSessionEstablishedEvent, CRZGSSessionFailedEvent,
        CRZGSSessionClosedEvent, CRZGSSessionInfoChangedEvent, CRZGSNewMemberJoinedEvent, CRZGSMemberLeavedEvent,
        CRZGSMemberInfoChangedEvent, CRZGSSessionInfoEvent, CRZGSInviteRejectedEvent>(code);
}
