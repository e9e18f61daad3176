#pragma once

// What the messenger core reports about the user's own connection and account, and about
// friends, guilds, notes and notices.
#include "protocol/event.h"

#include <cstdint>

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
