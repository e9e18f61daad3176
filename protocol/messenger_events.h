#pragma once

// What the messenger core reports about the user's own connection and account, and about
// friends, guilds, notes and notices.
#include "protocol/event.h"
#include "stream/records/category_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/note_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>

// An event whose body is one record, with its own header.
template <class Record> class CRZRecordEvent : public CRZEvent {
public:
    explicit CRZRecordEvent(RZEventCode code)
        : CRZEvent(code)
    {
    }
    CRZRecordEvent(RZEventCode code, const Record& record)
        : CRZEvent(code)
        , m_record(record)
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.template Base<CRZEvent>(*this);
        ar.Record(m_record);
    }

    Record m_record;
};

// The has-extra byte decides whether an extension record follows.
class CRZFriendExtraPart {
public:
    void Transfer(CRZArchive& ar);

    uint32_t m_hasExtra { 0 }; // one byte on the wire
    CRZExtraInfo2Record m_extension;
};

// The reply to the messenger login: 0 and 1 mean logged in, negative codes name a failure.
class CRZMessengerReplyEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1001;
    CRZMessengerReplyEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZMessengerReplyEvent(int32_t replyCode)
        : CRZEvent(kCode)
        , m_replyCode(replyCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMessengerReplyEvent"; }
    uint32_t GetKey() const override { return static_cast<uint32_t>(m_replyCode); }
    void Transfer(CRZArchive& ar) override;

    int32_t m_replyCode { 0 };
};

class CRZMsgConnectionClosedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1002;
    CRZMsgConnectionClosedEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZMsgConnectionClosedEvent(uint32_t word)
        : CRZEvent(kCode)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMsgConnectionClosedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
};

// What a refresh event says changed, for the windows to read again.
enum RZRefreshKind : uint32_t {
    kRZRefreshFriends = 1, // the friend list (and the user's own record)
    kRZRefreshFriendsAndRejected = 2, // the friend list and the refused senders
    kRZRefreshGuilds = 3,
    kRZRefreshNotes = 4, // the note lists; the core sends either of the two
    kRZRefreshNotesToo = 5,
};

class CRZRefreshEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1003;
    CRZRefreshEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZRefreshEvent(uint32_t refreshKind)
        : CRZEvent(kCode)
        , m_refreshKind(refreshKind)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRefreshEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_refreshKind { 0 };
};

class CRZSpecialEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1004;
    CRZSpecialEvent()
        : CRZEvent(kCode)
    {
    }
    CRZSpecialEvent(uint32_t specialKind, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZSpecialEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_specialKind { 0 };
    char16_t m_text[256] {};
};

class CRZRequestNewFriendEvent : public CRZRecordEvent<CRZNewFriendRequestRecord> {
public:
    static constexpr RZEventCode kCode = 0x1005;
    CRZRequestNewFriendEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZRequestNewFriendEvent(const CRZNewFriendRequestRecord& request)
        : CRZRecordEvent(kCode, request)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestNewFriendEvent"; }
};

class CRZServerMessageEvent : public CRZRecordEvent<CRZServerMessageRecord> {
public:
    static constexpr RZEventCode kCode = 0x1006;
    CRZServerMessageEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZServerMessageEvent(const CRZServerMessageRecord& message)
        : CRZRecordEvent(kCode, message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZServerMessageEvent"; }
};

class CRZCustomMessageEvent : public CRZRecordEvent<CRZServerMessageRecord> {
public:
    static constexpr RZEventCode kCode = 0x1007;
    CRZCustomMessageEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZCustomMessageEvent(const CRZServerMessageRecord& message)
        : CRZRecordEvent(kCode, message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCustomMessageEvent"; }
};

class CRZNoteInstantMsgEvent : public CRZRecordEvent<CRZNoteInfoRecord> {
public:
    static constexpr RZEventCode kCode = 0x1008;
    CRZNoteInstantMsgEvent()
        : CRZRecordEvent(kCode)
    {
    }
    CRZNoteInstantMsgEvent(const CRZNoteInstantMsgEvent&) = default;
    explicit CRZNoteInstantMsgEvent(const CRZNoteInfoRecord& note)
        : CRZRecordEvent(kCode, note)
    {
    }
    // A note of the list form, converted to the flat form.
    explicit CRZNoteInstantMsgEvent(const CRZNoteInfo2Record& note)
        : CRZRecordEvent(kCode, CRZNoteInfoRecord(note))
    {
    }
    // Copies the body only, through a stream.
    CRZNoteInstantMsgEvent& operator=(const CRZNoteInstantMsgEvent& other)
    {
        CopyFrom(other);
        return *this;
    }
    const char16_t* GetClassName() const override { return u"CRZNoteInstantMsgEvent"; }
};

class CRZRefreshMessageEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1009;
    CRZRefreshMessageEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZRefreshMessageEvent(uint32_t word)
        : CRZEvent(kCode)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRefreshMessageEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 1 };
};

class CRZFindUserReplyEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x100A;
    CRZFindUserReplyEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZFindUserReplyEvent(uint32_t word)
        : CRZEvent(kCode)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFindUserReplyEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
};

// Holds an extra value that stays in memory: it is not part of the body.
class CRZInviteVirtualUserEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x100B;
    CRZInviteVirtualUserEvent()
        : CRZEvent(kCode)
    {
    }
    CRZInviteVirtualUserEvent(uint64_t serial, uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4,
        uint32_t word5, uint32_t word6, const char16_t* name1, const char16_t* name2);
    const char16_t* GetClassName() const override { return u"CRZInviteVirtualUserEvent"; }
    uint32_t GetExtraValue() const override { return m_extraValue; }
    void SetExtraValue(uint32_t value) override { m_extraValue = value; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_serial { 0 };
    uint32_t m_words[6] { 0, 2, 0, 0, 0, 0 };
    char16_t m_name1[32] {};
    char16_t m_name2[32] {};
    char16_t m_text[256] {};
    uint32_t m_extraValue { 0 };
};

class CRZUserInfoEvent : public CRZRecordEvent<CRZUserDetailRecord> {
public:
    static constexpr RZEventCode kCode = 0x100C;
    CRZUserInfoEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZUserInfoEvent(const CRZUserDetailRecord& user)
        : CRZRecordEvent(kCode, user)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZUserInfoEvent"; }
};

class CRZGuildOnlineInfoEvent : public CRZRecordEvent<CRZGuildOnlineInfoRecord> {
public:
    static constexpr RZEventCode kCode = 0x100D;
    CRZGuildOnlineInfoEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZGuildOnlineInfoEvent(const CRZGuildOnlineInfoRecord& info)
        : CRZRecordEvent(kCode, info)
    {
    }
    // The extended form, converted to the older one.
    explicit CRZGuildOnlineInfoEvent(const CRZGuildOnlineInfoExRecord& info)
        : CRZRecordEvent(kCode)
    {
        m_record.FillFrom(info);
    }
    const char16_t* GetClassName() const override { return u"CRZGuildOnlineInfoEvent"; }
};

class CRZRealFriendInfoChangedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x100E;
    CRZRealFriendInfoChangedEvent()
        : CRZEvent(kCode)
    {
    }
    // Carries no extension record.
    CRZRealFriendInfoChangedEvent(uint32_t word, const CRZRealFriendInfoRecord& user)
        : CRZEvent(kCode)
        , m_word(word)
        , m_user(user)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRealFriendInfoChangedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
    CRZRealFriendInfoRecord m_user;
    CRZFriendExtraPart m_extra;
};

class CRZVirtualFriendInfoChangedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x100F;
    CRZVirtualFriendInfoChangedEvent()
        : CRZEvent(kCode)
    {
    }
    CRZVirtualFriendInfoChangedEvent(uint32_t word, const CRZVirtualFriendInfoRecord& user)
        : CRZEvent(kCode)
        , m_word(word)
        , m_user(user)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZVirtualFriendInfoChangedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
    CRZVirtualFriendInfoRecord m_user;
};

class CRZFriendInfoChangedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1010;
    CRZFriendInfoChangedEvent()
        : CRZEvent(kCode)
    {
    }
    // The extension record is copied only when hasExtra is set and one is given.
    CRZFriendInfoChangedEvent(
        const CRZFriendInfoRecord& friendInfo, uint32_t hasExtra, const CRZExtraInfo2Record* extension);
    const char16_t* GetClassName() const override { return u"CRZFriendInfoChangedEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZFriendInfoRecord m_friend;
    CRZFriendExtraPart m_extra;
};

class CRZNotifyEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1011;
    CRZNotifyEvent()
        : CRZEvent(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZNotifyEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_notifyKind { 0 };
    uint32_t m_notifyCode { 0 };
    uint32_t m_word { 0 };
    uint64_t m_value1 { 0 };
    uint64_t m_value2 { 0 };
    char16_t m_text1[1024] {};
    char16_t m_text2[1024] {};
};

class CRZGuildOnlineInfoExEvent : public CRZRecordEvent<CRZGuildOnlineInfoExRecord> {
public:
    static constexpr RZEventCode kCode = 0x1012;
    CRZGuildOnlineInfoExEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZGuildOnlineInfoExEvent(const CRZGuildOnlineInfoExRecord& info)
        : CRZRecordEvent(kCode, info)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGuildOnlineInfoExEvent"; }
};

// A line of guild chat; the clan chat shows it only for its own guild's serial.
class CRZGuildChatMessageEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1013;
    CRZGuildChatMessageEvent()
        : CRZEvent(kCode)
    {
    }
    CRZGuildChatMessageEvent(
        uint64_t guildSerial, uint64_t secondSerial, uint32_t flag, const CRZChatMessageRecord& message)
        : CRZEvent(kCode)
        , m_guildSerial(guildSerial)
        , m_secondSerial(secondSerial)
        , m_flag(flag)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGuildChatMessageEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_guildSerial { 0 };
    uint64_t m_secondSerial { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire
    CRZChatMessageRecord m_message;
};

class CRZCustomNotifyEvent : public CRZRecordEvent<CRZCustomNotifyRecord> {
public:
    static constexpr RZEventCode kCode = 0x1014;
    CRZCustomNotifyEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZCustomNotifyEvent(const CRZCustomNotifyRecord& notify)
        : CRZRecordEvent(kCode, notify)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCustomNotifyEvent"; }
};

class CRZRejectedUserListChangedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1015;
    CRZRejectedUserListChangedEvent()
        : CRZEvent(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRejectedUserListChangedEvent"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZEvent>(*this); }
};

class CRZNoteInfoEvent : public CRZRecordEvent<CRZNoteInfo2Record> {
public:
    static constexpr RZEventCode kCode = 0x1016;
    CRZNoteInfoEvent()
        : CRZRecordEvent(kCode)
    {
    }
    explicit CRZNoteInfoEvent(const CRZNoteInfo2Record& note)
        : CRZRecordEvent(kCode, note)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZNoteInfoEvent"; }
};

class CRZAuthConnectionClosedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1017;
    CRZAuthConnectionClosedEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZAuthConnectionClosedEvent(uint32_t reasonCode)
        : CRZEvent(kCode)
        , m_reasonCode(reasonCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAuthConnectionClosedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_reasonCode { 1 };
};

class CRZAuthSecondaryConnectionClosedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x1018;
    CRZAuthSecondaryConnectionClosedEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZAuthSecondaryConnectionClosedEvent(uint32_t reasonCode)
        : CRZEvent(kCode)
        , m_reasonCode(reasonCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAuthSecondaryConnectionClosedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_reasonCode { 1 };
};
