#include "client/client.h"

#include "client/tests/fake_core.h"
#include "protocol/login_requests.h"
#include "protocol/my_info_requests.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class Client : public ::testing::Test {
protected:
    void SetUp() override { CRZClient::GetInstance().ResetCaches(); }
    void TearDown() override { CRZClient::GetInstance().ResetCaches(); }

    // The core answers my-info requests with this serial and status.
    void AnswerMyInfo(uint64_t serial, uint32_t status)
    {
        m_core.ReplyWith([=](CRZFunc& reply) {
            reply.m_result = 1;
            if (auto* myInfo = dynamic_cast<CRZGetMyInfoFunc*>(&reply)) {
                myInfo->m_info.m_serial
                    = CRZSerial64(static_cast<uint32_t>(serial >> 32), static_cast<uint32_t>(serial));
                myInfo->m_info.m_status = status;
                myInfo->m_info.m_loginId = u"demo";
            }
        });
    }

    FakeCore m_core;
    CRZClient& m_client = CRZClient::GetInstance();
};

TEST_F(Client, MyInfoCacheKeepsTheLastSuccessfulReply)
{
    CRZUserDetailRecord info;
    m_client.GetMyInfo(info);
    EXPECT_EQ(info.GetSerial(), 0u) << "a default record before the first success";

    AnswerMyInfo(0x0000000500000007ull, 10);
    m_client.GetMyInfo(info);
    EXPECT_EQ(info.GetSerial(), 0x0000000500000007ull);
    EXPECT_EQ(m_client.GetMySerialHigh(), 5u);
    EXPECT_EQ(m_client.GetMyStatus(), 10u);
    EXPECT_EQ(std::u16string(m_client.GetMyLoginId().Get()), u"demo");

    m_core.answer = nullptr; // the core fails from now on
    CRZUserDetailRecord again;
    m_client.GetMyInfo(again);
    EXPECT_EQ(again.GetSerial(), 0x0000000500000007ull) << "a failed call returns the previous cache";
}

TEST_F(Client, GuildOnlineInfoReplacesInPlaceAndMatchesBothHalves)
{
    auto guild = [](uint32_t high, uint32_t low, uint32_t wordD) {
        CRZGuildOnlineInfoExRecord info;
        info.m_guildSerial = CRZSerial64(high, low);
        info.m_guildWordD = wordD;
        return info;
    };
    m_client.StoreGuildOnlineInfo(guild(1, 10, 100));
    m_client.StoreGuildOnlineInfo(guild(2, 20, 200));
    m_client.StoreGuildOnlineInfo(guild(1, 10, 101)); // same serial: replaces the first

    CRZGuildOnlineInfoExRecord found;
    ASSERT_EQ(m_client.FindGuildOnlineInfo(10, 1, found), 1);
    EXPECT_EQ(found.m_guildWordD, 101u);
    EXPECT_EQ(m_client.FindGuildOnlineInfo(10, 2, found), 0) << "low half alone does not match";
    ASSERT_EQ(m_client.FindGuildOnlineInfoByKey(CRZTripleKey(200, 20, 2), found), 1);
    EXPECT_EQ(found.m_guildWordD, 200u);
    EXPECT_EQ(m_client.FindGuildOnlineInfoByKey(CRZTripleKey(201, 20, 2), found), 0);

    AnswerMyInfo(42, 10);
    CRZUserDetailRecord info;
    m_client.GetMyInfo(info);
    m_client.ClearGuildOnlineInfo();
    EXPECT_EQ(m_client.FindGuildOnlineInfo(20, 2, found), 0);
    EXPECT_EQ(m_client.GetMySerial(), 42u) << "clearing the guilds keeps my info";
    m_client.StoreGuildOnlineInfo(guild(3, 30, 300));
    m_client.ResetCaches();
    EXPECT_EQ(m_client.FindGuildOnlineInfo(30, 3, found), 0);
    EXPECT_EQ(m_client.GetMySerial(), 0u);
}

TEST_F(Client, AuthenticationReportsAnUnreachableServer)
{
    EXPECT_EQ(m_client.LoginAuth(u"id", u"pw", 0, nullptr, 0), CRZClient::kAuthNoReply);
    EXPECT_EQ(m_client.LoginAuthWithTicket(u"ticket", 0), CRZClient::kAuthNoReply);
    EXPECT_EQ(m_client.LoginAuthMatrix(u"a", u"b"), CRZClient::kAuthNoReply);

    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* auth = dynamic_cast<CRZLoginAuthFunc*>(&reply))
            auth->m_authResult = 0;
    });
    EXPECT_EQ(m_client.LoginAuth(u"id", u"pw", 0, nullptr, 0), 0u);
    auto sent = m_core.Request(m_core.RequestCount() - 1);
    auto* auth = dynamic_cast<CRZLoginAuthFunc*>(sent.get());
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(auth->m_loginMode, 2u);
    EXPECT_EQ(std::u16string(auth->m_userId), u"id");
    EXPECT_EQ(std::u16string(auth->m_password), u"pw");
}

TEST_F(Client, TextsAndBlocksAreCutToTheirFields)
{
    const std::u16string ticket(5000, u't');
    m_client.LoginAuthWithTicket(ticket.c_str(), 0);
    auto sent = m_core.Request(0);
    auto* auth = dynamic_cast<CRZLoginAuthFunc*>(sent.get());
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(std::u16string(auth->m_loginText).size(), 4095u);
    EXPECT_EQ(auth->m_loginMode, 1u);

    const std::string data(5000, 'd');
    m_client.LoginPassport(u"id", u"x", data.data(), static_cast<uint32_t>(data.size()), 7, 8);
    sent = m_core.Request(1);
    auto* passport = dynamic_cast<CRZLoginPassportFunc*>(sent.get());
    ASSERT_NE(passport, nullptr);
    EXPECT_EQ(passport->m_dataLength, 4096u);
}

TEST_F(Client, CallsThatNeverReachTheCore)
{
    m_core.localeResult = 0;
    EXPECT_EQ(m_client.SetLocale(1), 0);
    EXPECT_EQ(m_client.GetZvHWID({}), nullptr);
    EXPECT_EQ(m_core.RequestCount(), 0u);

    m_core.localeResult = 1;
    m_core.ReplyWith([](CRZFunc& reply) { reply.m_result = 1; });
    EXPECT_EQ(m_client.SetLocale(1), 1);
    ASSERT_EQ(m_core.RequestCount(), 1u);
    EXPECT_EQ(m_core.codes[0], CRZSetLocaleFunc::kCode);
}

TEST_F(Client, TextGettersEmptyTheBufferAfterAFailure)
{
    char16_t buffer[1024] = u"old";
    EXPECT_EQ(m_client.GetZelvoPassport(buffer), nullptr);
    EXPECT_EQ(buffer[0], 0);
    char16_t hwid[64] = u"old";
    EXPECT_EQ(m_client.GetZvHWID(hwid), hwid);
    EXPECT_EQ(hwid[0], 0);

    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* passport = dynamic_cast<CRZGetZelvoPassportFunc*>(&reply))
            passport->m_text[0] = u'p';
    });
    EXPECT_EQ(m_client.GetZelvoPassport(buffer), buffer);
    EXPECT_EQ(std::u16string(buffer), u"p");
}

} // namespace
