#pragma once

// Guilds: one guild of the user's guild list and that list, one online guild member, and
// a guild's online information with its members in an older and an extended form.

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
        return CRZTripleKey(m_guildWord1, m_guildSerial.GetLow(), m_guildSerial.GetHigh());
    }

    CRZSerial64 m_guildSerial;
    char16_t m_guildName[64] {};
    char16_t m_guildText2[32] {};
    uint32_t m_guildWord1 { 0 };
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
