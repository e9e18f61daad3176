#pragma once

// Channels of the messenger core: closing one, its information and members, inviting and
// banning, channel messages, and what the core reports about them. Requests address the
// channel by the request value; events carry its key as their first field.
#include "protocol/event.h"
#include "protocol/func.h"
#include "stream/fixed_string.h"
#include "stream/records/channel_records.h"

#include <cstdint>
#include <vector>

class CRZCHCloseFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD001;
    CRZCHCloseFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCHCloseFunc(uint32_t channelKey)
        : CRZFunc(kCode, channelKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHCloseFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZCHGetChannelInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD002;
    CRZCHGetChannelInfoFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCHGetChannelInfoFunc(uint32_t channelKey)
        : CRZFunc(kCode, channelKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHGetChannelInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChannelInfo2Record m_channelInfo;
};

class CRZCHChangeChannelInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD003;
    CRZCHChangeChannelInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCHChangeChannelInfoFunc(uint32_t channelKey, const CRZChannelInfo2Record& channelInfo)
        : CRZFunc(kCode, channelKey)
        , m_channelInfo(channelInfo)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHChangeChannelInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChannelInfo2Record m_channelInfo;
};

class CRZCHGetMemberInfoListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD004;
    CRZCHGetMemberInfoListFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCHGetMemberInfoListFunc(uint32_t channelKey)
        : CRZFunc(kCode, channelKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHGetMemberInfoListFunc"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZChannelMemberRecord> m_members;
};

class CRZCHChangeMyInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD005;
    CRZCHChangeMyInfoFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCHChangeMyInfoFunc(uint32_t channelKey)
        : CRZFunc(kCode, channelKey)
    {
    }
    CRZCHChangeMyInfoFunc(uint32_t channelKey, const CRZChannelMemberRecord& member)
        : CRZFunc(kCode, channelKey)
        , m_member(member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHChangeMyInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChannelMemberRecord m_member;
};

class CRZCHInviteUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD006;
    CRZCHInviteUserFunc()
        : CRZFunc(kCode)
    {
    }
    // A null text leaves its string empty.
    CRZCHInviteUserFunc(uint32_t channelKey, const char16_t* text1, const char16_t* text2);
    const char16_t* GetClassName() const override { return u"CRZCHInviteUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZFixedString<1024> m_inviteText1;
    CRZFixedString<2048> m_inviteText2;
};

class CRZCHBanUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD007;
    CRZCHBanUserFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCHBanUserFunc(uint32_t channelKey, uint32_t banWord)
        : CRZFunc(kCode, channelKey)
        , m_banWord(banWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHBanUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_banWord { 0 };
};

class CRZCHSendChannelMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xD008;
    CRZCHSendChannelMessageFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZCHSendChannelMessageFunc(uint32_t channelKey)
        : CRZFunc(kCode, channelKey)
    {
    }
    CRZCHSendChannelMessageFunc(uint32_t channelKey, const CRZChannelMessageRecord& message)
        : CRZFunc(kCode, channelKey)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCHSendChannelMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChannelMessageRecord m_message;
};

// The base of the channel events: the channel key comes first and is the event's key.
class CRZChannelEvent : public CRZEvent {
public:
    explicit CRZChannelEvent(RZEventCode code, uint32_t channelKey = 0)
        : CRZEvent(code)
        , m_channelKey(channelKey)
    {
    }
    uint32_t GetKey() const override { return m_channelKey; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_channelKey { 0 };
};

class CRZChannelErrorEvent : public CRZChannelEvent {
public:
    static constexpr RZEventCode kCode = 0xC001;
    CRZChannelErrorEvent()
        : CRZChannelEvent(kCode)
    {
    }
    CRZChannelErrorEvent(uint32_t channelKey, uint32_t errorWord)
        : CRZChannelEvent(kCode, channelKey)
        , m_errorWord(errorWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelErrorEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_errorWord { 0 };
};

// Created, established and information events share one body: the channel's information
// and the member the event concerns.
class CRZChannelStateEvent : public CRZChannelEvent {
public:
    explicit CRZChannelStateEvent(RZEventCode code)
        : CRZChannelEvent(code)
    {
    }
    CRZChannelStateEvent(RZEventCode code, uint32_t channelKey, const CRZChannelInfo2Record& channelInfo,
        const CRZChannelMemberRecord& member)
        : CRZChannelEvent(code, channelKey)
        , m_channelInfo(channelInfo)
        , m_member(member)
    {
    }
    void Transfer(CRZArchive& ar) override;

    CRZChannelInfo2Record m_channelInfo;
    CRZChannelMemberRecord m_member;
};

class CRZChannelCreatedEvent : public CRZChannelStateEvent {
public:
    static constexpr RZEventCode kCode = 0xC002;
    CRZChannelCreatedEvent()
        : CRZChannelStateEvent(kCode)
    {
    }
    CRZChannelCreatedEvent(
        uint32_t channelKey, const CRZChannelInfo2Record& channelInfo, const CRZChannelMemberRecord& member)
        : CRZChannelStateEvent(kCode, channelKey, channelInfo, member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelCreatedEvent"; }
};

class CRZChannelEstablishedEvent : public CRZChannelStateEvent {
public:
    static constexpr RZEventCode kCode = 0xC003;
    CRZChannelEstablishedEvent()
        : CRZChannelStateEvent(kCode)
    {
    }
    CRZChannelEstablishedEvent(
        uint32_t channelKey, const CRZChannelInfo2Record& channelInfo, const CRZChannelMemberRecord& member)
        : CRZChannelStateEvent(kCode, channelKey, channelInfo, member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelEstablishedEvent"; }
};

class CRZChannelInfoEvent : public CRZChannelStateEvent {
public:
    static constexpr RZEventCode kCode = 0xC004;
    CRZChannelInfoEvent()
        : CRZChannelStateEvent(kCode)
    {
    }
    CRZChannelInfoEvent(
        uint32_t channelKey, const CRZChannelInfo2Record& channelInfo, const CRZChannelMemberRecord& member)
        : CRZChannelStateEvent(kCode, channelKey, channelInfo, member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelInfoEvent"; }
};

class CRZChannelMemberInfoEvent : public CRZChannelEvent {
public:
    static constexpr RZEventCode kCode = 0xC005;
    CRZChannelMemberInfoEvent()
        : CRZChannelEvent(kCode)
    {
    }
    CRZChannelMemberInfoEvent(uint32_t channelKey, uint32_t memberWord, const CRZChannelMemberRecord& member)
        : CRZChannelEvent(kCode, channelKey)
        , m_memberWord(memberWord)
        , m_member(member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelMemberInfoEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_memberWord { 0 };
    CRZChannelMemberRecord m_member;
};

class CRZChannelMemberInfoListEvent : public CRZChannelEvent {
public:
    static constexpr RZEventCode kCode = 0xC006;
    CRZChannelMemberInfoListEvent()
        : CRZChannelEvent(kCode)
    {
    }
    CRZChannelMemberInfoListEvent(uint32_t channelKey, const std::vector<CRZChannelMemberRecord>& members)
        : CRZChannelEvent(kCode, channelKey)
        , m_members(members)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelMemberInfoListEvent"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZChannelMemberRecord> m_members;
};

class CRZChannelMessageEvent : public CRZChannelEvent {
public:
    static constexpr RZEventCode kCode = 0xC007;
    CRZChannelMessageEvent()
        : CRZChannelEvent(kCode)
    {
    }
    CRZChannelMessageEvent(uint32_t channelKey, const CRZChannelMessageRecord& message)
        : CRZChannelEvent(kCode, channelKey)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChannelMessageEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZChannelMessageRecord m_message;
};
