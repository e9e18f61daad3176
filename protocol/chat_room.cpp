#include "protocol/chat_room.h"

#include "protocol/families.h"

#include <cstring>

void CRZCRRegisterCallbackFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_window);
        ar.U32(m_message);
    }
}

void CRZCRGetRoomInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_room);
}

CRZCRChangeRoomInfoFunc::CRZCRChangeRoomInfoFunc(uint32_t key, const char16_t* text, const uint32_t* word1,
    const uint32_t* word2, const uint32_t* word3, const char16_t* shortText, const uint64_t* value)
    : CRZFunc(kCode, key)
{
    if (text) {
        m_mask |= kText;
        RZCopyWide(m_text, text);
    }
    if (word1) {
        m_mask |= kWord1;
        m_word1 = *word1;
    }
    if (word2) {
        m_mask |= kWord2;
        m_word2 = *word2;
    }
    if (word3) {
        m_mask |= kWord3;
        m_word3 = *word3;
    }
    if (value) {
        m_mask |= kValue;
        m_value = *value;
    }
    if (shortText) {
        m_mask |= kShortText;
        RZCopyWide(m_shortText, shortText);
    }
}

void CRZCRChangeRoomInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        return;
    // The mask is read first, so a reader takes exactly the fields it announces.
    ar.U32(m_mask);
    if (m_mask & kText)
        ar.Text(m_text);
    if (m_mask & kWord1)
        ar.U32(m_word1);
    if (m_mask & kWord2)
        ar.U32(m_word2);
    if (m_mask & kWord3)
        ar.U32(m_word3);
    if (m_mask & kValue)
        ar.U64(m_value);
    if (m_mask & kShortText)
        ar.Text(m_shortText);
}

void CRZCRChangeMyInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_member);
}

void CRZCRGetMemberListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.List(m_members);
}

CRZCRInviteUserFunc::CRZCRInviteUserFunc(uint32_t key, const char16_t* text1, const char16_t* text2)
    : CRZFunc(kCode, key)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
}

void CRZCRInviteUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.Text(m_text2);
    }
}

void CRZCRBanUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U64(m_userId);
}

void RZTransferMessageWords(CRZArchive& ar, uint64_t (&words)[kRZMessageWords])
{
    for (uint64_t& word : words)
        ar.U64(word);
}

void RZCopyMessageWords(uint64_t (&dest)[kRZMessageWords], const uint64_t* words)
{
    if (words)
        std::memcpy(dest, words, sizeof dest);
    else
        std::memset(dest, 0, sizeof dest);
}

CRZCRSendChatMessageFunc::CRZCRSendChatMessageFunc(
    uint32_t key, const uint64_t* words, const CRZChatMessageRecord& message)
    : CRZFunc(kCode, key)
{
    RZCopyMessageWords(m_words, words);
    m_message = message;
}

void CRZCRSendChatMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        RZTransferMessageWords(ar, m_words);
        ar.Record(m_message);
    }
}

void CRZCRGetMemberInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_selector);
    else
        ar.Record(m_member);
}

void CRZCRGetRoomInfoExFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_room);
}

void CRZCRChatRoomErrorEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_key);
    ar.U32(m_word);
}

CRZCRChatRoomMemberEvent::CRZCRChatRoomMemberEvent(uint32_t key, uint32_t kind, const CRZChatRoomMemberRecord& member)
    : CRZEvent(kCode)
    , m_key(key)
    , m_kind(kind)
{
    m_first = member;
}

CRZCRChatRoomMemberEvent::CRZCRChatRoomMemberEvent(
    uint32_t key, const CRZChatRoomMemberRecord& first, const CRZChatRoomMemberRecord& second)
    : CRZEvent(kCode)
    , m_key(key)
    , m_kind(kKindPair)
{
    m_first = first;
    m_second = second;
}

CRZCRChatRoomMemberEvent::CRZCRChatRoomMemberEvent(uint32_t key, const std::vector<CRZChatRoomMemberRecord>& members)
    : CRZEvent(kCode)
    , m_key(key)
    , m_kind(kKindList)
    , m_members(members)
{
}

void CRZCRChatRoomMemberEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_key);
    ar.U32(m_kind);
    ar.List(m_members);
    ar.Record(m_first);
    ar.Record(m_second);
}

void CRZCRChatRoomMessageReceivedEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_key);
    ar.Record(m_message);
    ar.U8(m_firstValue);
    ar.U8(m_extraValue);
}

std::unique_ptr<CRZFunc> CreateChatRoomFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZCRRegisterCallbackFunc, CRZCRCloseFunc, CRZCRGetRoomInfoFunc, CRZCRChangeRoomInfoFunc,
        CRZCRChangeMyInfoFunc, CRZCRGetMemberListFunc, CRZCRInviteUserFunc, CRZCRBanUserFunc, CRZCRSendChatMessageFunc,
        CRZCRGetMemberInfoFunc, CRZCRGetRoomInfoExFunc>(code);
}

std::unique_ptr<CRZEvent> CreateChatRoomEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZCRChatRoomCreatedEvent, CRZCRChatRoomEstablishedEvent, CRZCRChatRoomErrorEvent,
        CRZCRChatRoomMemberEvent, CRZCRChatRoomInfoEvent, CRZCRChatRoomMessageReceivedEvent,
        CRZCRChatRoomCreatedExEvent, CRZCRChatRoomEstablishedExEvent, CRZCRChatRoomInfoExEvent>(code);
}
