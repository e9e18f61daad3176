#pragma once

// Guilds: one guild of the user's guild list and that list, one online guild member, and
// a guild's online information with its members in an older and an extended form.

#include "stream/records/channel_records.h"
#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

// 'ge': one guild of the user's guild list. Words, bytes and texts are carried, not
// interpreted.
class CRZGuildInfoRecord : public CRZSerializable {
public:
    CRZGuildInfoRecord()
        : CRZSerializable(RZTag('g', 'e'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    CRZTripleKey GetGuildKey() const
    {
        return CRZTripleKey(m_gameCode, m_guildSerial.GetLow(), m_guildSerial.GetHigh());
    }

    CRZSerial64 m_guildSerial;
    char16_t m_guildName[64] {};
    char16_t m_guildText2[32] {};
    uint32_t m_gameCode { 0 };
    char16_t m_guildText3[256] {};
    uint32_t m_guildWord2 { 0 };
    uint32_t m_guildWord3 { 0 };
    uint32_t m_guildByte1 { 0 };
    uint32_t m_guildByte2 { 0 };
};

// 'el': the user's guilds.
class CRZGuildListRecord : public CRZSerializable {
public:
    CRZGuildListRecord()
        : CRZSerializable(RZTag('e', 'l'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZGuildInfoRecord> m_guilds;
};

// 'gm': one online guild member.
class CRZGuildMemberRecord : public CRZSerializable {
public:
    CRZGuildMemberRecord()
        : CRZSerializable(RZTag('g', 'm'))
    {
    }
    // The guild member a guild channel's member stands for: the member id as the serial's
    // high half, the constant of channel members as its low half, the name and word 2.
    explicit CRZGuildMemberRecord(const CRZChannelMemberRecord& member);
    void Transfer(CRZArchive& ar) override;

    CRZSerial64 m_memberSerial;
    char16_t m_loginId[32] {};
    char16_t m_memberName[32] {};
    CRZExtraInfoRecord m_extension;
    uint32_t m_inGame { 0 };
    uint8_t m_memberByte2 { 0 };
    uint32_t m_classLevel { 0 }; // -1 when unknown
    uint32_t m_characterKey { 1 };
};

class CRZGuildOnlineInfoExRecord;

// 'go': who of a guild is online, older form: the guild serial's low half only (word A).
class CRZGuildOnlineInfoRecord : public CRZSerializable {
public:
    CRZGuildOnlineInfoRecord()
        : CRZSerializable(RZTag('g', 'o'))
    {
    }
    // Word D of the extended form is dropped.
    void FillFrom(const CRZGuildOnlineInfoExRecord& info);
    void Transfer(CRZArchive& ar) override;

    uint32_t m_guildWordA { 0 };
    uint32_t m_guildWordB { 0 };
    uint32_t m_guildWordC { 0 };
    char16_t m_guildName[32] {};
    uint16_t m_guildShort { 0 };
    std::vector<CRZGuildMemberRecord> m_members;
};

// 'oe': who of a guild is online, extended form.
class CRZGuildOnlineInfoExRecord : public CRZSerializable {
public:
    CRZGuildOnlineInfoExRecord()
        : CRZSerializable(RZTag('o', 'e'))
    {
    }
    // Word A becomes the serial's low half (high half 0); word D is 0.
    explicit CRZGuildOnlineInfoExRecord(const CRZGuildOnlineInfoRecord& info);
    // A guild's online information from its guild channel: the channel id as the serial,
    // channel words 1 and 4 as words B and D, the member count as word C, no name.
    CRZGuildOnlineInfoExRecord(const CRZChannelInfoRecord& channel, const CRZChannelMemberListRecord& members);
    void Transfer(CRZArchive& ar) override;

    CRZTripleKey GetGuildKey() const
    {
        return CRZTripleKey(m_guildWordD, m_guildSerial.GetLow(), m_guildSerial.GetHigh());
    }

    CRZSerial64 m_guildSerial;
    uint32_t m_guildWordB { 0 };
    uint32_t m_guildWordC { 0 };
    char16_t m_guildName[32] {};
    uint16_t m_guildShort { 0 };
    std::vector<CRZGuildMemberRecord> m_members;
    uint32_t m_guildWordD { 0 };
};
