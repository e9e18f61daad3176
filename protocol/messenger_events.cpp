#include "protocol/messenger_events.h"

#include "protocol/families.h"

void CRZMessengerReplyEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_replyCode);
}

void CRZMsgConnectionClosedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
}

void CRZRefreshEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_refreshKind);
}

CRZSpecialEvent::CRZSpecialEvent(uint32_t specialKind, const char16_t* text)
    : CRZEvent(kCode)
    , m_specialKind(specialKind)
{
    RZCopyWide(m_text, text);
}

void CRZSpecialEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_specialKind);
    ar.Text(m_text);
}

void CRZRefreshMessageEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
}

void CRZFindUserReplyEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
}

CRZInviteVirtualUserEvent::CRZInviteVirtualUserEvent(uint64_t serial, uint32_t word1, uint32_t word2, uint32_t word3,
    uint32_t word4, uint32_t word5, uint32_t word6, const char16_t* name1, const char16_t* name2)
    : CRZEvent(kCode)
    , m_serial(serial)
    , m_words { word1, word2, word3, word4, word5, word6 }
{
    RZCopyWide(m_name1, name1);
    RZCopyWide(m_name2, name2);
}

void CRZInviteVirtualUserEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U64(m_serial);
    for (uint32_t& word : m_words)
        ar.U32(word);
    ar.Text(m_name1);
    ar.Text(m_name2);
    ar.Text(m_text);
}

void CRZNotifyEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_notifyKind);
    ar.U32(m_notifyCode);
    ar.U32(m_word);
    ar.U64(m_value1);
    ar.U64(m_value2);
    ar.Text(m_text1);
    ar.Text(m_text2);
}

void CRZAuthConnectionClosedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_reasonCode);
}

void CRZAuthSecondaryConnectionClosedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_reasonCode);
}

void CRZFriendExtraPart::Transfer(CRZArchive& ar)
{
    ar.U8(m_hasExtra);
    if (m_hasExtra)
        ar.Record(m_extension);
}

void CRZRealFriendInfoChangedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
    ar.Record(m_user);
    m_extra.Transfer(ar);
}

void CRZVirtualFriendInfoChangedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_word);
    ar.Record(m_user);
}

CRZFriendInfoChangedEvent::CRZFriendInfoChangedEvent(
    const CRZFriendInfoRecord& friendInfo, uint32_t hasExtra, const CRZExtraInfo2Record* extension)
    : CRZEvent(kCode)
    , m_friend(friendInfo)
{
    m_extra.m_hasExtra = hasExtra;
    if (hasExtra && extension)
        m_extra.m_extension = *extension;
}

void CRZFriendInfoChangedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.Record(m_friend);
    m_extra.Transfer(ar);
}

void CRZGuildChatMessageEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U64(m_guildSerial);
    ar.U64(m_secondSerial);
    ar.U8(m_flag);
    ar.Record(m_message);
}

std::unique_ptr<CRZEvent> CreateMessengerEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZMessengerReplyEvent, CRZMsgConnectionClosedEvent, CRZRefreshEvent, CRZSpecialEvent,
        CRZRequestNewFriendEvent, CRZServerMessageEvent, CRZCustomMessageEvent, CRZNoteInstantMsgEvent,
        CRZRefreshMessageEvent, CRZFindUserReplyEvent, CRZInviteVirtualUserEvent, CRZUserInfoEvent,
        CRZGuildOnlineInfoEvent, CRZRealFriendInfoChangedEvent, CRZVirtualFriendInfoChangedEvent,
        CRZFriendInfoChangedEvent, CRZNotifyEvent, CRZGuildOnlineInfoExEvent, CRZGuildChatMessageEvent,
        CRZCustomNotifyEvent, CRZNoteInfoEvent, CRZAuthConnectionClosedEvent>(code);
}
