#pragma once

// Chat rooms: the requests that act in an open room (its key is the request value) and
// the events the core reports about rooms (their first body word is the room key).
#include "protocol/event.h"
#include "protocol/func.h"
#include "stream/records/chat_room_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <vector>

// The window the core posts the room's events to, and the message number it uses.
class CRZCRRegisterCallbackFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB001;
    CRZCRRegisterCallbackFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCRRegisterCallbackFunc(uint32_t key, uint32_t window, uint32_t message)
        : CRZFunc(kCode, key)
        , m_window(window)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRRegisterCallbackFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_window { 0 };
    uint32_t m_message { 0 };
};

class CRZCRCloseFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB002;
    CRZCRCloseFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCRCloseFunc(uint32_t key)
        : CRZFunc(kCode, key)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRCloseFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZCRGetRoomInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB003;
    CRZCRGetRoomInfoFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCRGetRoomInfoFunc(uint32_t key)
        : CRZFunc(kCode, key)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRGetRoomInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChatRoomInfoRecord m_room;
};

// Changes the room properties whose bit the mask carries; the others stay as they are.
class CRZCRChangeRoomInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB004;
    enum : uint32_t {
        kText = 0x01,
        kWord1 = 0x02,
        kWord2 = 0x04,
        kWord3 = 0x08,
        kValue = 0x10,
        kShortText = 0x20,
    };

    CRZCRChangeRoomInfoFunc()
        : CRZFunc(kCode)
    {
    }
    // A null argument leaves its property out of the mask.
    CRZCRChangeRoomInfoFunc(uint32_t key, const char16_t* text, const uint32_t* word1, const uint32_t* word2,
        const uint32_t* word3, const char16_t* shortText, const uint64_t* value);
    const char16_t* GetClassName() const override { return u"CRZCRChangeRoomInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_mask { 0 };
    char16_t m_text[1024] {};
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    uint32_t m_word3 { 0 };
    uint64_t m_value { 0 };
    char16_t m_shortText[64] {};
};

class CRZCRChangeMyInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB005;
    CRZCRChangeMyInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCRChangeMyInfoFunc(uint32_t key, const CRZChatRoomMemberRecord& member)
        : CRZFunc(kCode, key)
    {
        m_member = member;
    }
    const char16_t* GetClassName() const override { return u"CRZCRChangeMyInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChatRoomMemberRecord m_member;
};

class CRZCRGetMemberListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB006;
    CRZCRGetMemberListFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCRGetMemberListFunc(uint32_t key)
        : CRZFunc(kCode, key)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRGetMemberListFunc"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZChatRoomMemberRecord> m_members;
};

class CRZCRInviteUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB007;
    CRZCRInviteUserFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCRInviteUserFunc(uint32_t key, const char16_t* text1, const char16_t* text2);
    const char16_t* GetClassName() const override { return u"CRZCRInviteUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[1024] {};
    char16_t m_text2[1024] {};
};

class CRZCRBanUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB008;
    CRZCRBanUserFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCRBanUserFunc(uint32_t key, uint64_t userId)
        : CRZFunc(kCode, key)
        , m_userId(userId)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRBanUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_userId { 0 }; // low half first
};

// Ten 64-bit words, each low half first, in array order; always all ten.
constexpr size_t kRZMessageWords = 10;
void RZTransferMessageWords(CRZArchive& ar, uint64_t (&words)[kRZMessageWords]);
// Copies the ten words, or clears them for null.
void RZCopyMessageWords(uint64_t (&dest)[kRZMessageWords], const uint64_t* words);

class CRZCRSendChatMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB009;
    CRZCRSendChatMessageFunc()
        : CRZFunc(kCode)
    {
    }
    // `words` points at ten words, or is null for ten zeros.
    CRZCRSendChatMessageFunc(uint32_t key, const uint64_t* words, const CRZChatMessageRecord& message);
    const char16_t* GetClassName() const override { return u"CRZCRSendChatMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_words[kRZMessageWords] {};
    CRZChatMessageRecord m_message;
};

class CRZCRGetMemberInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB00A;
    CRZCRGetMemberInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCRGetMemberInfoFunc(uint32_t key, uint32_t selector)
        : CRZFunc(kCode, key)
        , m_selector(selector)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRGetMemberInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_selector { 0 };
    CRZChatRoomMemberRecord m_member;
};

class CRZCRGetRoomInfoExFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xB00B;
    CRZCRGetRoomInfoExFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCRGetRoomInfoExFunc(uint32_t key)
        : CRZFunc(kCode, key)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRGetRoomInfoExFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChatRoomInfoExRecord m_room;
};

// Events.

// The shape of the events that report a room and one member: the room key, the room
// record (plain or extended form) and the member record.
template <class Room> class CRZCRRoomEvent : public CRZEvent {
public:
    explicit CRZCRRoomEvent(RZEventCode code, uint32_t key = 0)
        : CRZEvent(code)
        , m_key(key)
    {
    }
    CRZCRRoomEvent(RZEventCode code, uint32_t key, const Room& room, const CRZChatRoomMemberRecord& member)
        : CRZEvent(code)
        , m_key(key)
    {
        m_room = room;
        m_member = member;
    }
    uint32_t GetKey() const override { return m_key; }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZEvent>(*this);
        ar.U32(m_key);
        ar.Record(m_room);
        ar.Record(m_member);
    }

    uint32_t m_key { 0 };
    Room m_room;
    CRZChatRoomMemberRecord m_member;
};

#define ZQ_CHAT_ROOM_EVENT(Name, Room, Code)                                                                           \
    class Name : public CRZCRRoomEvent<Room> {                                                                         \
    public:                                                                                                            \
        static constexpr RZEventCode kCode = Code;                                                                     \
        explicit Name(uint32_t key = 0)                                                                                \
            : CRZCRRoomEvent(kCode, key)                                                                               \
        {                                                                                                              \
        }                                                                                                              \
        Name(uint32_t key, const Room& room, const CRZChatRoomMemberRecord& member)                                    \
            : CRZCRRoomEvent(kCode, key, room, member)                                                                 \
        {                                                                                                              \
        }                                                                                                              \
        const char16_t* GetClassName() const override { return u"" #Name; }                                            \
    }

ZQ_CHAT_ROOM_EVENT(CRZCRChatRoomCreatedEvent, CRZChatRoomInfoRecord, 0x9001);
ZQ_CHAT_ROOM_EVENT(CRZCRChatRoomEstablishedEvent, CRZChatRoomInfoRecord, 0x9002);
ZQ_CHAT_ROOM_EVENT(CRZCRChatRoomCreatedExEvent, CRZChatRoomInfoExRecord, 0x9007);
ZQ_CHAT_ROOM_EVENT(CRZCRChatRoomEstablishedExEvent, CRZChatRoomInfoExRecord, 0x9008);
ZQ_CHAT_ROOM_EVENT(CRZCRChatRoomInfoExEvent, CRZChatRoomInfoExRecord, 0x9009);

class CRZCRChatRoomInfoEvent : public CRZCRRoomEvent<CRZChatRoomInfoRecord> {
public:
    static constexpr RZEventCode kCode = 0x9005;
    explicit CRZCRChatRoomInfoEvent(uint32_t key = 0)
        : CRZCRRoomEvent(kCode, key)
    {
    }
    CRZCRChatRoomInfoEvent(uint32_t key, const CRZChatRoomInfoRecord& room, const CRZChatRoomMemberRecord& member)
        : CRZCRRoomEvent(kCode, key, room, member)
    {
    }
    // The extended room converted into the plain form.
    CRZCRChatRoomInfoEvent(uint32_t key, const CRZChatRoomInfoExRecord& room, const CRZChatRoomMemberRecord& member)
        : CRZCRRoomEvent(kCode, key)
    {
        m_room.FillFrom(room);
        m_member = member;
    }
    const char16_t* GetClassName() const override { return u"CRZCRChatRoomInfoEvent"; }
};

class CRZCRChatRoomErrorEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x9003;
    explicit CRZCRChatRoomErrorEvent(uint32_t key = 0, uint32_t word = 0)
        : CRZEvent(kCode)
        , m_key(key)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCRChatRoomErrorEvent"; }
    uint32_t GetKey() const override { return m_key; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_key { 0 };
    uint32_t m_word { 0 };
};

// Member changes: a list of members and two single members, told apart by the kind.
class CRZCRChatRoomMemberEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x9004;
    static constexpr uint32_t kKindList = 1;
    static constexpr uint32_t kKindPair = 5;
    static constexpr uint32_t kKindKeyOnly = 6;

    CRZCRChatRoomMemberEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZCRChatRoomMemberEvent(uint32_t key)
        : CRZEvent(kCode)
        , m_key(key)
        , m_kind(kKindKeyOnly)
    {
    }
    CRZCRChatRoomMemberEvent(uint32_t key, uint32_t kind, const CRZChatRoomMemberRecord& member);
    CRZCRChatRoomMemberEvent(uint32_t key, const CRZChatRoomMemberRecord& first, const CRZChatRoomMemberRecord& second);
    CRZCRChatRoomMemberEvent(uint32_t key, const std::vector<CRZChatRoomMemberRecord>& members);
    const char16_t* GetClassName() const override { return u"CRZCRChatRoomMemberEvent"; }
    uint32_t GetKey() const override { return m_key; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_key { 0 };
    uint32_t m_kind { 0 };
    std::vector<CRZChatRoomMemberRecord> m_members;
    CRZChatRoomMemberRecord m_first;
    CRZChatRoomMemberRecord m_second;
};

// A message of the room, then two bytes; the second is the event's extra value.
class CRZCRChatRoomMessageReceivedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x9006;
    CRZCRChatRoomMessageReceivedEvent()
        : CRZEvent(kCode)
    {
    }
    CRZCRChatRoomMessageReceivedEvent(
        uint32_t key, const CRZChatMessageRecord& message, uint32_t firstValue, uint32_t extraValue)
        : CRZEvent(kCode)
        , m_key(key)
        , m_firstValue(firstValue)
        , m_extraValue(extraValue)
    {
        m_message = message;
    }
    const char16_t* GetClassName() const override { return u"CRZCRChatRoomMessageReceivedEvent"; }
    uint32_t GetKey() const override { return m_key; }
    uint32_t GetExtraValue() const override { return m_extraValue; }
    void SetExtraValue(uint32_t value) override { m_extraValue = value; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_key { 0 };
    CRZChatMessageRecord m_message;
    uint32_t m_firstValue { 0 }; // one byte on the wire
    uint32_t m_extraValue { 0 }; // one byte on the wire
};
