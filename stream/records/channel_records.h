#pragma once

// Channels, the message rooms that carry guild chat: one channel (with two extension
// words in its version-2 form), one channel member, one channel message and a member
// list. Texts are fixed strings, so a channel costs no text buffers until one is filled.

#include "stream/records/chat_room_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

// 'hi' version 1: one channel. Its 64-bit id travels as two halves, far apart.
class CRZChannelInfoRecord : public CRZSerializable {
public:
    CRZChannelInfoRecord()
        : CRZSerializable(RZTag('h', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint64_t GetChannelId() const { return RZMake64(m_channelIdHigh, m_channelIdLow); }

    uint32_t m_channelWord1 { 0 };
    uint32_t m_channelWord2 { 0 };
    uint32_t m_channelWord3 { 0 };
    uint32_t m_channelWord4 { 0 };
    uint32_t m_channelIdHigh { 0 };
    CRZFixedString<1024> m_channelText;
    CRZFixedString<64> m_shortText2;
    uint32_t m_channelWord6 { 0 };
    uint32_t m_channelWord7 { 0 };
    uint32_t m_channelWord8 { 0 };
    uint32_t m_channelWord9 { 0 };
    uint32_t m_channelIdLow { 0 };
    CRZFixedString<64> m_roomName;
};

// 'hi' version 2: a channel with two extension words. Shares the tag with version 1; a
// reader expects one of the two and does not look at the version.
class CRZChannelInfo2Record : public CRZChannelInfoRecord {
public:
    CRZChannelInfo2Record() { RaiseVersion(); }
    // The channel part copied; the extension words keep their defaults.
    explicit CRZChannelInfo2Record(const CRZChannelInfoRecord& channel);
    // A channel seen through its chat room: see FillFrom.
    explicit CRZChannelInfo2Record(const CRZChatRoomInfoExRecord& room);
    CRZChannelInfo2Record(const CRZChannelInfo2Record&) = default;
    CRZChannelInfo2Record& operator=(const CRZChannelInfo2Record&) = default;
    // The channel part only.
    CRZChannelInfo2Record& operator=(const CRZChannelInfoRecord& channel);
    // Channel words 1, 2 and 9 are not touched.
    void FillFrom(const CRZChatRoomInfoExRecord& room);
    void Transfer(CRZArchive& ar) override;

    uint32_t m_extensionWord1 { 4 };
    uint32_t m_extensionWord2 { 0 };
};

// 'hm': one channel member.
class CRZChannelMemberRecord : public CRZSerializable {
public:
    CRZChannelMemberRecord()
        : CRZSerializable(RZTag('h', 'm'))
    {
    }
    // See FillFrom.
    explicit CRZChannelMemberRecord(const CRZChatRoomMemberRecord& member);
    // The id is the member's serial's high half; the member text is not touched.
    void FillFrom(const CRZChatRoomMemberRecord& member);
    // The chat-room member this channel member stands for; `word` becomes its member
    // word 1, the serial's low half is the constant of channel members.
    CRZChatRoomMemberRecord ToChatRoomMember(uint32_t word) const;
    void Transfer(CRZArchive& ar) override;

    uint32_t m_memberId { 0 };
    uint32_t m_memberWord2 { 0 };
    CRZFixedString<32> m_memberName;
    CRZFixedString<1024> m_memberText;
    uint32_t m_memberWord3 { 0 };
};

// The low half of the 64-bit serials and values that stand for channel members and rooms.
constexpr uint32_t kRZChannelSerialLow = 0x10000;

// The kinds of a channel message.
enum RZChannelMessageKind : uint32_t {
    RZChannelMessageOrdinary = 0,
    RZChannelMessageNotice = 1, // a notice or an open notice
    RZChannelMessageSystem = 2,
};

// The sender names that chat messages use for the non-ordinary kinds.
inline constexpr char16_t kRZSystemSender[] = u"_SYSTEM_";
inline constexpr char16_t kRZNoticeSender[] = u"_NOTICE_";
inline constexpr char16_t kRZOpenNoticeSender[] = u"_OPEN_";

// The kind a chat message's sender name stands for: whole names, case-sensitive.
RZChannelMessageKind RZChannelMessageKindOf(const char16_t* senderName);
// The sender name a chat message shows for a channel message; null for ordinary messages
// (which keep their own sender).
const char16_t* RZChannelMessageSender(uint32_t kind);

// 'hs': one channel message.
class CRZChannelMessageRecord : public CRZSerializable {
public:
    CRZChannelMessageRecord()
        : CRZSerializable(RZTag('h', 's'))
    {
    }
    // A chat message posted to a channel; `word` becomes message word 2 and the kind
    // follows from the sender name.
    CRZChannelMessageRecord(const CRZChatMessageRecord& message, uint32_t word);
    // The chat message shown for this one: `word` becomes its message word 1, notices and
    // system messages carry their sender names.
    CRZChatMessageRecord ToChatMessage(uint32_t word) const;
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { RZChannelMessageOrdinary }; // RZChannelMessageKind
    uint32_t m_messageWord2 { 0 };
    uint32_t m_messageWord3 { 0 };
    CRZFixedString<32> m_senderName;
    uint32_t m_messageWord4 { 0 };
    uint32_t m_messageWord5 { 0 };
    CRZFixedString<4096> m_text;
    CRZFixedString<1024> m_text2;
    uint32_t m_messageWord6 { 0 };
};

// 'hl': a list of channel members.
class CRZChannelMemberListRecord : public CRZSerializable {
public:
    CRZChannelMemberListRecord()
        : CRZSerializable(RZTag('h', 'l'))
    {
    }
    explicit CRZChannelMemberListRecord(std::vector<CRZChannelMemberRecord> members)
        : CRZChannelMemberListRecord()
    {
        m_members = std::move(members);
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZChannelMemberRecord> m_members;
};
