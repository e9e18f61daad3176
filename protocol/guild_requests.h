#pragma once

// The user's guilds: the guild list, watching a guild's online members, and a message to
// a guild's chat. Guild serials travel low half first.
#include "protocol/chat_room.h"
#include "protocol/func.h"
#include "stream/records/guild_records.h"
#include "stream/records/session_records.h"

#include <cstdint>

class CRZMonitorGuildOnlineInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x7002;
    CRZMonitorGuildOnlineInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZMonitorGuildOnlineInfoFunc(uint32_t word1, uint32_t flag, uint32_t word3 = 0)
        : CRZFunc(kCode)
        , m_word1(word1)
        , m_flag(flag)
        , m_word3(word3)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMonitorGuildOnlineInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire
    uint32_t m_word3 { 0 };
};

class CRZGetMyGuildListExFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x7003;
    CRZGetMyGuildListExFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetMyGuildListExFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZGuildListRecord m_guilds;
};

class CRZMonitorGuildOnlineInfoExFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x7004;
    CRZMonitorGuildOnlineInfoExFunc()
        : CRZFunc(kCode)
    {
    }
    CRZMonitorGuildOnlineInfoExFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t flag, uint32_t word3 = 0,
        uint32_t word4 = 0, uint32_t word5 = 0)
        : CRZFunc(kCode)
        , m_guildSerial(RZMake64(serialHigh, serialLow))
        , m_flag(flag)
        , m_word3(word3)
        , m_word4(word4)
        , m_word5(word5)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMonitorGuildOnlineInfoExFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_guildSerial { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire
    uint32_t m_word3 { 0 };
    uint32_t m_word4 { 0 };
    uint32_t m_word5 { 0 };
};

class CRZSendGuildChatMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x7005;
    CRZSendGuildChatMessageFunc()
        : CRZFunc(kCode)
    {
    }
    // `values` points at ten values, or is null for ten zeros.
    CRZSendGuildChatMessageFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t flag, const uint64_t* values,
        const CRZChatMessageRecord& message);
    const char16_t* GetClassName() const override { return u"CRZSendGuildChatMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_guildSerial { 0 };
    uint64_t m_values[kRZMessageWords] {};
    uint32_t m_flag { 0 }; // one byte on the wire
    CRZChatMessageRecord m_message;
};
