#include "protocol/guild_requests.h"
#include "protocol/tests/object_checks.h"

#include <gtest/gtest.h>

using namespace prototest;

namespace {

CRZChatMessageRecord Message(const char16_t* text)
{
    CRZChatMessageRecord message;
    message.m_messageWord2 = 4;
    RZCopyWide(message.m_text, text);
    return message;
}

TEST(GuildRequests, EveryClassRoundTripsPopulatedAndSurvivesEveryCut)
{
    const uint64_t values[kRZMessageWords] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x8000000000000001 };
    std::vector<Populated> rows = {
        { "monitor", [] { return std::make_unique<CRZMonitorGuildOnlineInfoFunc>(0x71, 0x72, 0x73); } },
        { "guild list",
            [] {
                auto f = std::make_unique<CRZGetMyGuildListExFunc>();
                f->m_guilds.m_guilds.resize(2);
                f->m_guilds.m_guilds[0].m_guildSerial = CRZSerial64(1, 2);
                RZCopyWide(f->m_guilds.m_guilds[1].m_guildName, u"guild");
                return f;
            } },
        { "monitor ex", [] { return std::make_unique<CRZMonitorGuildOnlineInfoExFunc>(0x81, 0x82, 0x83, 4, 5, 6); } },
        { "chat message",
            [&] { return std::make_unique<CRZSendGuildChatMessageFunc>(0x91, 0x92, 0x93, values, Message(u"hi")); } },
    };
    CheckPopulated(rows);
}

TEST(GuildRequests, RequestFieldsInOrder)
{
    CRZMonitorGuildOnlineInfoFunc monitor(0x01020304, 1, 9);
    EXPECT_EQ(RequestBody(monitor), Hex("04 03 02 01 | 01 | 09 00 00 00"));
    EXPECT_EQ(CRZMonitorGuildOnlineInfoFunc(1, 2).m_word3, 0u);

    CRZMonitorGuildOnlineInfoExFunc ex(0x11, 0x22, 0x101, 3, 4, 5);
    EXPECT_EQ(RequestBody(ex), Hex("11 00 00 00 22 00 00 00 | 01 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00"));
    CRZMonitorGuildOnlineInfoExFunc shortForm(0x11, 0x22, 1);
    EXPECT_EQ(RequestBody(shortForm), Hex("11 00 00 00 22 00 00 00 | 01 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00"));

    CRZChatMessageRecord message = Message(u"m");
    const std::string messageHex = RecordHex(message);
    CRZSendGuildChatMessageFunc chat(0x11, 0x22, 0, nullptr, message);
    EXPECT_EQ(RequestBody(chat), Hex("11 00 00 00 22 00 00 00 " + streamtest::Z(80) + "00" + messageHex));
    const uint64_t values[kRZMessageWords] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000000200000001 };
    CRZSendGuildChatMessageFunc withValues(0x11, 0x22, 0x1FF, values, message);
    EXPECT_EQ(RequestBody(withValues),
        Hex("11 00 00 00 22 00 00 00 " + streamtest::Z(72) + "01 00 00 00 02 00 00 00 | FF" + messageHex));

    CRZGetMyGuildListExFunc list;
    EXPECT_EQ(RequestBody(list), "");
}

TEST(GuildRequests, GuildListOfAnotherTagLeavesTheMemberAsItWas)
{
    CRZGetMyGuildListExFunc list;
    list.m_guilds.m_guilds.resize(1);
    EXPECT_EQ(ReadReply(list, "01 01 6F 66  0C 00 00 00 | 01 00 00 00 | 01 01 6C 66 00 00 00 00"), 1);
    EXPECT_EQ(list.GetResult(), 1u);
    EXPECT_EQ(list.m_guilds.m_guilds.size(), 1u);
    EXPECT_EQ(ReadReply(list, "01 01 6F 66  10 00 00 00 | 01 00 00 00 | 01 01 6C 65 04 00 00 00 00 00 00 00"), 1);
    EXPECT_TRUE(list.m_guilds.m_guilds.empty());
}

} // namespace
