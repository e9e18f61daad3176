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
    guild.m_gameCode = 0xC1;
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
    EXPECT_EQ(copy.m_guilds[1].m_gameCode, 0u);

    // The key: word 1, then the serial's high and low halves.
    EXPECT_EQ(guild.GetGuildKey(), CRZTripleKey(0xC1, 0x80000002, 0x80000001));
    EXPECT_EQ(guild.GetGuildKey().GetValue(), 0x8000000180000002ull);
}

// A default extension block: 'ai', byte 0, u32 0.
constexpr const char* kExtension = "01 01 69 61 05 00 00 00  00 00 00 00 00";

CRZGuildMemberRecord SampleMember(uint32_t serialLow)
{
    CRZGuildMemberRecord member;
    member.m_memberSerial = CRZSerial64(0x80000000, serialLow);
    RZCopyWide(member.m_loginId, u"t1");
    RZCopyWide(member.m_memberName, u"길드원");
    member.m_inGame = 0x1FF;
    member.m_memberByte2 = 0x80;
    member.m_classLevel = 0xFFFFFFFF;
    member.m_characterKey = 2;
    return member;
}

TEST(GuildRecords, OnlineInfoDefaultsWriteTheirFieldsAsLaidOut)
{
    CRZGuildMemberRecord member;
    EXPECT_EQ(WrittenHex(member),
        Hex(std::string("01 01 6D 67 21 00 00 00"
                        "00 00 00 00 00 00 00 00  00  00") // serial, text 1, name
            + kExtension + "00  00  00 00 00 00  01 00 00 00")); // bytes 1, 2, word 1, word 2
    CRZGuildOnlineInfoRecord older;
    EXPECT_EQ(WrittenHex(older),
        Hex("01 01 6F 67 13 00 00 00"
            "00 00 00 00  00 00 00 00  00 00 00 00" // words A, B, C
            "00  00 00  00 00 00 00")); // name, short, no members
    CRZGuildOnlineInfoExRecord extended;
    EXPECT_EQ(WrittenHex(extended),
        Hex("01 01 65 6F 1B 00 00 00"
            "00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00" // serial, words B, C
            "00  00 00  00 00 00 00  00 00 00 00")); // name, short, no members, word D

    // A member keeps its word 2 of 1 through the stream, as part of a list too.
    extended.m_members.resize(1);
    const CRZGuildOnlineInfoExRecord copy = RoundTrip(extended);
    ASSERT_EQ(copy.m_members.size(), 1u);
    EXPECT_EQ(copy.m_members[0].m_characterKey, 1u);
}

TEST(GuildRecords, OnlineInfoRoundTripsWithWordDAfterTheMembers)
{
    CRZGuildOnlineInfoExRecord info;
    info.m_guildSerial = CRZSerial64(0x11, 0x22);
    info.m_guildWordB = 0xB;
    info.m_guildWordC = 0xC;
    RZCopyWide(info.m_guildName, u"g");
    info.m_guildShort = 0x5150;
    info.m_members = { SampleMember(1) };
    info.m_guildWordD = 0xD;
    EXPECT_EQ(WrittenHex(info),
        Hex(std::string("01 01 65 6F 50 00 00 00"
                        "22 00 00 00 11 00 00 00  0B 00 00 00  0C 00 00 00  04 67 00  50 51"
                        "01 00 00 00  01 01 6D 67 2B 00 00 00  01 00 00 00 00 00 00 80  08 74 00 31 00"
                        "0C 38 AE DC B4 D0 C6")
            + kExtension + "FF  80  FF FF FF FF  02 00 00 00  0D 00 00 00"));
    const CRZGuildOnlineInfoExRecord copy = RoundTrip(info);
    EXPECT_EQ(copy.m_guildWordD, 0xDu);
    ASSERT_EQ(copy.m_members.size(), 1u);
    EXPECT_EQ(copy.m_members[0].m_inGame, 0xFFu);
    EXPECT_EQ(copy.m_members[0].m_classLevel, 0xFFFFFFFFu);
    EXPECT_EQ(std::u16string(copy.m_members[0].m_memberName), u"길드원");
    EXPECT_TRUE(info.GetGuildKey().Matches(info.m_guildWordD, info.m_guildSerial.GetValue()));

    CRZGuildOnlineInfoRecord older;
    older.FillFrom(info);
    const CRZGuildOnlineInfoRecord olderCopy = RoundTrip(older);
    EXPECT_EQ(olderCopy.m_guildWordA, 0x22u);
    EXPECT_EQ(olderCopy.m_guildShort, 0x5150);
    ASSERT_EQ(olderCopy.m_members.size(), 1u);
}

TEST(GuildRecords, OlderAndExtendedOnlineInfoConvertBothWays)
{
    for (const uint32_t wordA : { 0u, 0x22u, 0x80000000u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(wordA);
        CRZGuildOnlineInfoRecord older;
        older.m_guildWordA = wordA;
        older.m_guildWordB = 0xB;
        older.m_guildWordC = 0xC;
        RZCopyWide(older.m_guildName, u"guild");
        older.m_guildShort = 9;
        older.m_members = { SampleMember(1), SampleMember(2) };

        const CRZGuildOnlineInfoExRecord extended(older);
        EXPECT_EQ(extended.m_guildSerial.GetValue(), static_cast<uint64_t>(wordA)); // no sign extension
        EXPECT_EQ(extended.m_guildWordD, 0u);

        CRZGuildOnlineInfoRecord back;
        back.FillFrom(extended);
        EXPECT_EQ(WrittenHex(back), WrittenHex(older));
    }

    // Word D does not survive the older form, and the serial's high half is lost.
    CRZGuildOnlineInfoExRecord extended;
    extended.m_guildSerial = CRZSerial64(5, 6);
    extended.m_guildWordD = 0xD;
    CRZGuildOnlineInfoRecord older;
    older.FillFrom(extended);
    const CRZGuildOnlineInfoExRecord again(older);
    EXPECT_EQ(again.m_guildSerial.GetValue(), 6u);
    EXPECT_EQ(again.m_guildWordD, 0u);
}

TEST(GuildRecords, OnlineInfoFromAGuildChannel)
{
    CRZChannelMemberRecord first;
    first.m_memberId = 7;
    first.m_memberWord2 = 3;
    first.m_memberName = std::u16string(40, u'n').c_str();
    first.m_memberText = u"not carried";
    first.m_memberWord3 = 9;
    CRZChannelMemberRecord second;
    second.m_memberId = 0x80000008;
    const CRZChannelMemberListRecord members({ first, second });

    struct Halves {
        uint32_t high;
        uint32_t low;
    };
    for (const Halves& id : { Halves { 1, 2 }, Halves { 3, 0x80000000 }, Halves { 0xFFFFFFFF, 0xFFFFFFFF } }) {
        SCOPED_TRACE(id.low);
        CRZChannelInfoRecord channel;
        channel.m_channelWord1 = 0xB;
        channel.m_channelWord4 = 0xD;
        channel.m_channelIdHigh = id.high;
        channel.m_channelIdLow = id.low;
        channel.m_roomName = u"not the guild name";
        const CRZGuildOnlineInfoExRecord info(channel, members);
        EXPECT_EQ(info.m_guildSerial.GetHigh(), id.high);
        EXPECT_EQ(info.m_guildSerial.GetLow(), id.low);
        EXPECT_EQ(info.m_guildWordB, 0xBu);
        EXPECT_EQ(info.m_guildWordC, 2u);
        EXPECT_EQ(info.m_guildWordD, 0xDu);
        EXPECT_EQ(info.m_guildName[0], 0);
        EXPECT_EQ(info.m_guildShort, 0);
        EXPECT_TRUE(info.GetGuildKey().Matches(0xD, channel.GetChannelId()));
        ASSERT_EQ(info.m_members.size(), 2u);
        EXPECT_EQ(info.m_members[1].m_memberSerial, CRZSerial64(0x80000008, 0x10000));
    }

    // One member: the id as the serial's high half, the name, word 2; the rest defaults.
    const CRZGuildMemberRecord member(first);
    CRZGuildMemberRecord expected;
    expected.m_memberSerial = CRZSerial64(7, 0x10000);
    RZCopyWide(expected.m_memberName, std::u16string(31, u'n').c_str());
    expected.m_characterKey = 3;
    EXPECT_EQ(WrittenHex(const_cast<CRZGuildMemberRecord&>(member)), WrittenHex(expected));
}

} // namespace
