#include "stream/records/channel_records.h"

#include <algorithm>

void CRZChannelInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_channelWord1);
    ar.U32(m_channelWord2);
    ar.U32(m_channelWord3);
    ar.U32(m_channelWord4);
    ar.U32(m_channelIdHigh);
    ar.Text(m_channelText);
    ar.Text(m_shortText2);
    ar.U32(m_channelWord6);
    ar.U32(m_channelWord7);
    ar.U32(m_channelWord8);
    ar.U32(m_channelWord9);
    ar.U32(m_channelIdLow);
    ar.Text(m_roomName);
}

CRZChannelInfo2Record::CRZChannelInfo2Record(const CRZChannelInfoRecord& channel)
    : CRZChannelInfo2Record()
{
    *this = channel;
}

CRZChannelInfo2Record::CRZChannelInfo2Record(const CRZChatRoomInfoExRecord& room)
    : CRZChannelInfo2Record()
{
    FillFrom(room);
}

CRZChannelInfo2Record& CRZChannelInfo2Record::operator=(const CRZChannelInfoRecord& channel)
{
    // The base assignment copies the members and keeps this record's tag, version and flag.
    CRZChannelInfoRecord::operator=(channel);
    return *this;
}

void CRZChannelInfo2Record::FillFrom(const CRZChatRoomInfoExRecord& room)
{
    m_channelWord3 = room.m_roomWord1;
    m_channelWord4 = room.m_gameCode;
    m_channelIdHigh = room.m_roomSerial.GetHigh();
    m_channelIdLow = room.m_roomSerial.GetLow();
    m_roomName = room.m_roomName;
    m_channelText = room.m_longText;
    m_shortText2 = room.m_password;
    m_channelWord6 = room.m_roomWord5;
    m_channelWord7 = room.m_roomWord6;
    m_channelWord8 = RZHigh32(room.m_roomValue);
    m_extensionWord1 = room.m_state;
    m_extensionWord2 = room.m_roomWord8;
}

void CRZChannelInfo2Record::Transfer(CRZArchive& ar)
{
    ar.Base<CRZChannelInfoRecord>(*this);
    ar.U32(m_extensionWord1);
    ar.U32(m_extensionWord2);
}

CRZChatRoomInfoExRecord::CRZChatRoomInfoExRecord(const CRZChannelInfo2Record& channel)
    : CRZChatRoomInfoExRecord()
{
    FillFrom(channel);
}

void CRZChatRoomInfoExRecord::FillFrom(const CRZChannelInfo2Record& channel)
{
    m_roomWord1 = channel.m_channelWord3;
    m_roomWord3 = channel.m_channelWord1;
    m_gameCode = channel.m_channelWord4;
    m_roomSerial = CRZSerial64(channel.m_channelIdHigh, channel.m_channelIdLow);
    RZCopyWide(m_roomName, channel.m_roomName.Get());
    RZCopyWide(m_longText, channel.m_channelText.Get());
    RZCopyWide(m_password, channel.m_shortText2.Get());
    m_roomWord5 = channel.m_channelWord6;
    m_roomWord6 = channel.m_channelWord7;
    m_roomValue = RZMake64(channel.m_channelWord8, kRZChannelSerialLow);
    m_state = channel.m_extensionWord1;
    m_roomWord8 = channel.m_extensionWord2;
}

CRZChannelMemberRecord::CRZChannelMemberRecord(const CRZChatRoomMemberRecord& member)
    : CRZChannelMemberRecord()
{
    FillFrom(member);
}

void CRZChannelMemberRecord::FillFrom(const CRZChatRoomMemberRecord& member)
{
    m_memberId = member.m_serial.GetHigh();
    m_memberWord2 = member.m_memberWord2;
    m_memberName = member.m_name;
    m_memberWord3 = member.m_memberWord4;
}

CRZChatRoomMemberRecord CRZChannelMemberRecord::ToChatRoomMember(uint32_t word) const
{
    CRZChatRoomMemberRecord member;
    member.m_serial = CRZSerial64(m_memberId, kRZChannelSerialLow);
    RZCopyWide(member.m_name, m_memberName.Get());
    member.m_memberWord1 = word;
    member.m_memberWord2 = m_memberWord2;
    member.m_memberWord4 = m_memberWord3;
    return member;
}

void CRZChannelMemberRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_memberId);
    ar.U32(m_memberWord2);
    ar.Text(m_memberName);
    ar.Text(m_memberText);
    ar.U32(m_memberWord3);
}

namespace {

struct SenderKind {
    const char16_t* name;
    RZChannelMessageKind kind;
};

// In the order the names are tried.
constexpr SenderKind kSenderKinds[] = {
    { kRZSystemSender, RZChannelMessageSystem },
    { kRZNoticeSender, RZChannelMessageNotice },
    { kRZOpenNoticeSender, RZChannelMessageNotice },
};

bool SameText(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a) == std::u16string_view(b);
}

} // namespace

RZChannelMessageKind RZChannelMessageKindOf(const char16_t* senderName)
{
    if (!senderName)
        return RZChannelMessageOrdinary;
    const auto* match = std::find_if(std::begin(kSenderKinds), std::end(kSenderKinds),
        [senderName](const SenderKind& entry) { return SameText(entry.name, senderName); });
    return match == std::end(kSenderKinds) ? RZChannelMessageOrdinary : match->kind;
}

const char16_t* RZChannelMessageSender(uint32_t kind)
{
    switch (kind) {
    case RZChannelMessageNotice: return kRZNoticeSender;
    case RZChannelMessageSystem: return kRZSystemSender;
    default: return nullptr;
    }
}

CRZChannelMessageRecord::CRZChannelMessageRecord(const CRZChatMessageRecord& message, uint32_t word)
    : CRZChannelMessageRecord()
{
    m_kind = RZChannelMessageKindOf(message.m_senderName);
    m_messageWord2 = word;
    m_messageWord3 = message.m_messageWord2;
    m_messageWord6 = message.m_messageWord3;
    m_senderName = message.m_senderName;
    m_text = message.m_text;
}

CRZChatMessageRecord CRZChannelMessageRecord::ToChatMessage(uint32_t word) const
{
    CRZChatMessageRecord message;
    message.m_messageWord1 = word;
    message.m_messageWord2 = m_messageWord3;
    message.m_messageWord3 = m_messageWord6;
    const char16_t* sender = RZChannelMessageSender(m_kind);
    RZCopyWide(message.m_senderName, sender ? sender : m_senderName.Get());
    RZCopyWide(message.m_text, m_text.Get());
    return message;
}

void CRZChannelMessageRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_kind);
    ar.U32(m_messageWord2);
    ar.U32(m_messageWord3);
    ar.Text(m_senderName);
    ar.U32(m_messageWord4);
    ar.U32(m_messageWord5);
    ar.Text(m_text);
    ar.Text(m_text2);
    ar.U32(m_messageWord6);
}

void CRZChannelMemberListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_members);
}
