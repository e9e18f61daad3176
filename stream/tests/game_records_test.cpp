#include "stream/records/game_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

TEST(GameRecords, DefaultsWriteTheirFieldsAsLaidOut)
{
    CRZGameInfoRecord game;
    EXPECT_EQ(WrittenHex(game),
        Hex("01 01 66 67 19 00 00 00"
            "00 00 00 00  00 00 00 00" // words 1, 2
            "00 00 00 00 00 00" // texts 1 to 6
            "00  00 00 00 00" // byte, word 3
            "00 00  00 00 00 00")); // texts 7, 8, word 4
    CRZGameListRecord list;
    EXPECT_EQ(WrittenHex(list), Hex("01 01 64 67 04 00 00 00  00 00 00 00"));
    CRZGameCodeRecord code;
    EXPECT_EQ(WrittenHex(code), Hex("01 01 63 67 04 00 00 00  00 00 00 00"));
    CRZGameCodeRecord code5(5);
    EXPECT_EQ(WrittenHex(code5), Hex("01 01 63 67 04 00 00 00  05 00 00 00"));
    CRZGameServerRecord server;
    EXPECT_EQ(WrittenHex(server), Hex("01 01 73 67 04 00 00 00  00 00 00 00"));
    CRZGameServerRecord server9(9);
    EXPECT_EQ(WrittenHex(server9), Hex("01 01 73 67 04 00 00 00  09 00 00 00"));
    CRZConfigValuesRecord config;
    EXPECT_EQ(WrittenHex(config), Hex("01 01 67 6D 28 00 00 00" + std::string(80, '0')));
    CRZConnConfigRecord conn;
    EXPECT_EQ(WrittenHex(conn),
        Hex("01 01 63 63 0A 00 00 00"
            "00 00 00  00 00 00" // host 1, port 1, host 2, port 2
            "01  00 00 00")); // flag 1, host 3, port 3
}

TEST(GameRecords, ConfigValuesTravelInIndexOrder)
{
    CRZConfigValuesRecord config;
    for (uint32_t i = 0; i < CRZConfigValuesRecord::kCount; ++i)
        config.m_values[i] = i + 1;
    config.m_values[9] = 0x80000000;
    EXPECT_EQ(WrittenHex(config),
        Hex("01 01 67 6D 28 00 00 00"
            "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"
            "06 00 00 00 07 00 00 00 08 00 00 00 09 00 00 00 00 00 00 80"));
    const CRZConfigValuesRecord copy = RoundTrip(config);
    EXPECT_EQ(copy.m_values[0], 1u);
    EXPECT_EQ(copy.m_values[9], 0x80000000u);
}

TEST(GameRecords, GameAndListRoundTrip)
{
    CRZGameInfoRecord game;
    game.m_gameWord1 = 1;
    game.m_gameWord2 = 2;
    RZCopyWide(game.m_gameText1, u"게임");
    RZCopyWide(game.m_gameText2, u"t2");
    RZCopyWide(game.m_gameText3, u"t3");
    RZCopyWide(game.m_gameText4, u"http://example.invalid/4");
    RZCopyWide(game.m_gameText5, u"t5");
    RZCopyWide(game.m_gameText6, u"t6");
    game.m_gameByte = 0xAB;
    game.m_gameWord3 = 3;
    RZCopyWide(game.m_gameText7, u"t7");
    RZCopyWide(game.m_gameText8, u"t8");
    game.m_gameWord4 = 0xFFFFFFFF;
    // Field order around the byte: text 6, byte, word 3, text 7.
    EXPECT_NE(WrittenHex(game).find(Hex("08 74 00 36 00  AB  03 00 00 00  08 74 00 37 00")), std::string::npos);
    const CRZGameInfoRecord copy = RoundTrip(game);
    EXPECT_EQ(std::u16string(copy.m_gameText1), u"게임");
    EXPECT_EQ(copy.m_gameByte, 0xAB);
    EXPECT_EQ(copy.m_gameWord4, 0xFFFFFFFFu);

    CRZGameListRecord list;
    list.m_games = { game, CRZGameInfoRecord() };
    const CRZGameListRecord listCopy = RoundTrip(list);
    ASSERT_EQ(listCopy.m_games.size(), 2u);
    EXPECT_EQ(std::u16string(listCopy.m_games[0].m_gameText8), u"t8");
    EXPECT_EQ(listCopy.m_games[1].m_gameWord1, 0u);
}

TEST(GameRecords, ConnectionConfigurationFromValuesAndFromTheStream)
{
    const std::u16string longHost(40, u'h');
    CRZConnConfigRecord conn(RZConnConfig { u"one.example", 1001, nullptr, 1002, 0, longHost.c_str(), 1003 });
    EXPECT_EQ(std::u16string(conn.m_host1), u"one.example");
    EXPECT_EQ(std::u16string(conn.m_host2), u"");
    EXPECT_EQ(conn.m_connectionFlag, 0u);
    EXPECT_EQ(std::u16string(conn.m_host3.Get()), longHost.substr(0, 31));
    EXPECT_EQ(conn.GetEndpoint3().GetPort(), 1003);

    // The flag travels as one byte; host 3 keeps 31 characters of a 40-character text.
    std::string hostUnits;
    for (int i = 0; i < 40; ++i)
        hostUnits += " 68 00";
    CRZConnConfigRecord read;
    ASSERT_EQ(ReadHex(read,
                  "01 01 63 63 5C 00 00 00"
                  "04 61 00  50 00  00  51 00  02"
                  "A0" + hostUnits
                      + "53 00"),
        1);
    EXPECT_EQ(std::u16string(read.m_host1), u"a");
    EXPECT_EQ(read.m_port1, 0x50);
    EXPECT_EQ(read.m_port2, 0x51);
    EXPECT_EQ(read.m_connectionFlag, 2u);
    EXPECT_EQ(std::u16string(read.m_host3.Get()), longHost.substr(0, 31));
    EXPECT_EQ(read.m_port3, 0x53);

    const CRZConnConfigRecord copy = RoundTrip(conn);
    EXPECT_EQ(copy.GetEndpoint3().GetHostText(), longHost.substr(0, 31));
    CRZConnConfigRecord assigned;
    assigned = copy;
    EXPECT_EQ(WrittenHex(assigned), WrittenHex(conn));
}

} // namespace
