#include "protocol/channel.h"

#include "protocol/families.h"

void CRZCHGetChannelInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_channelInfo);
}

void CRZCHChangeChannelInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_channelInfo);
}

void CRZCHGetMemberInfoListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.List(m_members);
}

void CRZCHChangeMyInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_member);
}

CRZCHInviteUserFunc::CRZCHInviteUserFunc(uint32_t channelKey, const char16_t* text1, const char16_t* text2)
    : CRZFunc(kCode, channelKey)
{
    if (text1)
        m_inviteText1 = text1;
    if (text2)
        m_inviteText2 = text2;
}

void CRZCHInviteUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_inviteText1);
        ar.Text(m_inviteText2);
    }
}

void CRZCHBanUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_banWord);
}

void CRZCHSendChannelMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_message);
}

void CRZChannelEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_channelKey);
}

void CRZChannelErrorEvent::Transfer(CRZArchive& ar)
{
    CRZChannelEvent::Transfer(ar);
    ar.U32(m_errorWord);
}

void CRZChannelStateEvent::Transfer(CRZArchive& ar)
{
    CRZChannelEvent::Transfer(ar);
    ar.Record(m_channelInfo);
    ar.Record(m_member);
}

void CRZChannelMemberInfoEvent::Transfer(CRZArchive& ar)
{
    CRZChannelEvent::Transfer(ar);
    ar.U32(m_memberWord);
    ar.Record(m_member);
}

void CRZChannelMemberInfoListEvent::Transfer(CRZArchive& ar)
{
    CRZChannelEvent::Transfer(ar);
    ar.List(m_members);
}

void CRZChannelMessageEvent::Transfer(CRZArchive& ar)
{
    CRZChannelEvent::Transfer(ar);
    ar.Record(m_message);
}

std::unique_ptr<CRZFunc> CreateChannelFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZCHCloseFunc, CRZCHGetChannelInfoFunc, CRZCHChangeChannelInfoFunc,
        CRZCHGetMemberInfoListFunc, CRZCHChangeMyInfoFunc, CRZCHInviteUserFunc, CRZCHBanUserFunc,
        CRZCHSendChannelMessageFunc>(code);
}

std::unique_ptr<CRZEvent> CreateChannelEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZChannelErrorEvent, CRZChannelCreatedEvent, CRZChannelEstablishedEvent,
        CRZChannelInfoEvent, CRZChannelMemberInfoEvent, CRZChannelMemberInfoListEvent, CRZChannelMessageEvent>(code);
}
