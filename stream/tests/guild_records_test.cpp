#include "stream/records/guild_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

TEST(GuildRecords, GuildInfoAndListDefaultsAndRoundTrip)
{
    CRZGuildInfoRecord guild;
    EXPECT_EQ(WrittenHex(guild),
        Hex("01 01 65 67 19 00 00 00"
            "00 00 00 00 00 00 00 00  00 00  00 00 00 00" // serial, name, text 2, word 1
            "00  00 00 00 00  00 00 00 00  00 00")); // text 3, words 2, 3, bytes 1, 2
    CRZGuildListRecord list;
    EXPECT_EQ(WrittenHex(list), Hex("01 01 6C 65 04 00 00 00  00 00 00 00"));

    guild.m_guildSerial = CRZSerial64(0x80000001, 0x80000002);
    RZCopyWide(guild.m_guildName, u"어린이 길드");
    RZCopyWide(guild.m_guildText2, u"t2");
    guild.m_guildWord1 = 0xC1;
    RZCopyWide(guild.m_guildText3, u"t3");
    guild.m_guildWord2 = 2;
    guild.m_guildWord3 = 3;
    guild.m_guildByte1 = 0x1B1; // only the low byte travels
    guild.m_guildByte2 = 0xB2;
    EXPECT_EQ(WrittenHex(guild).substr(WrittenHex(guild).size() - Hex("02 00 00 00 03 00 00 00 B1 B2").size()),
        Hex("02 00 00 00 03 00 00 00 B1 B2"));
    list.m_guilds = { guild, CRZGuildInfoRecord() };
    const CRZGuildListRecord copy = RoundTrip(list);
    ASSERT_EQ(copy.m_guilds.size(), 2u);
    EXPECT_EQ(copy.m_guilds[0].m_guildSerial, guild.m_guildSerial);
    EXPECT_EQ(std::u16string(copy.m_guilds[0].m_guildName), u"어린이 길드");
    EXPECT_EQ(copy.m_guilds[0].m_guildByte1, 0xB1u);
    EXPECT_EQ(copy.m_guilds[1].m_guildWord1, 0u);

    // The key: word 1, then the serial's high and low halves.
    EXPECT_EQ(guild.GetGuildKey(), CRZTripleKey(0xC1, 0x80000002, 0x80000001));
    EXPECT_EQ(guild.GetGuildKey().GetValue(), 0x8000000180000002ull);
}

} // namespace
