#include "protocol/login_requests.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace prototest;

namespace {

// The request body of a request built by its constructor, after the base u32 (value 0).
std::string RequestFields(CRZFunc& func)
{
    func.SetRequest();
    CRZStreamBuffer stream;
    func.Serialize(stream);
    const std::vector<uint8_t> payload = PayloadOf(stream);
    EXPECT_GE(payload.size(), 12u);
    EXPECT_EQ(zqtest::ToHex(payload.data(), 12).substr(0, 11), "01 01 6f 66");
    EXPECT_EQ(RZLoad32(payload.data() + 4), payload.size() - 8);
    EXPECT_EQ(RZLoad32(payload.data() + 8), 0u);
    return zqtest::ToHex(payload.data() + 12, payload.size() - 12);
}

TEST(LoginRequests, LogoutMessengerIsTheBaseWordAloneInAWholeFrame)
{
    CRZLogoutMessengerFunc logout;
    logout.SetRequest();
    CRZStreamBuffer stream;
    logout.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(zqtest::ToHex(frame, stream.GetTotalSize()),
        Hex("34 CA 1F 00  0C 00 00 00 | 01 01 6F 66  04 00 00 00  00 00 00 00 | 9E 11 8A 00"));

    logout.m_result = 1;
    logout.SetReply();
    EXPECT_EQ(Written(logout), Hex("01 01 6F 66  04 00 00 00  01 00 00 00"));
}

TEST(LoginRequests, AuthLoginSendsItsTextsAndReadsTheResultAlone)
{
    CRZLoginAuthFunc login(u"id", u"pw", 0);
    EXPECT_EQ(login.m_authResult, kRZAuthNoReply);
    login.SetRequest();
    EXPECT_EQ(Written(login),
        Hex("01 01 6F 66  20 00 00 00 | 00 00 00 00" // base: request value
            "  02 00 00 00" // login mode
            "  00" // login text, empty
            "  08 69 00 64 00" // user id "id"
            "  08 70 00 77 00" // password "pw"
            "  00 00 00 00  00 00 00 00" // words A and B
            "  00" // text B
            "  00 00 00 00")); // word C

    // The same object with the flag clear carries the result and the authentication result.
    login.m_result = 1;
    login.m_authResult = 0x4E21;
    login.SetReply();
    EXPECT_EQ(Written(login), Hex("01 01 6F 66  08 00 00 00 | 01 00 00 00 | 21 4E 00 00"));

    // Reading the reply leaves the request fields alone.
    CRZLoginAuthFunc read(u"someone", u"secret", 0);
    EXPECT_EQ(ReadReply(read, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_EQ(read.GetResult(), 1u);
    EXPECT_EQ(read.m_authResult, 0u);
    EXPECT_EQ(std::u16string(read.m_userId), u"someone");
    EXPECT_EQ(std::u16string(read.m_password), u"secret");
    EXPECT_EQ(read.m_loginMode, 2u);
}

TEST(LoginRequests, AuthConstructorsFillTheirModeAndCutTexts)
{
    const std::u16string longId(300, u'i');
    const std::u16string longPassword(100, u'p');
    CRZLoginAuthFunc byIdAndText(longId.c_str(), longPassword.c_str(), 3, u"tb", 4);
    EXPECT_EQ(byIdAndText.m_loginMode, 2u);
    EXPECT_EQ(std::u16string(byIdAndText.m_userId), longId.substr(0, 255));
    EXPECT_EQ(std::u16string(byIdAndText.m_password), longPassword.substr(0, 63));
    EXPECT_EQ(byIdAndText.m_wordB, 3u);
    EXPECT_EQ(std::u16string(byIdAndText.m_textB), u"tb");
    EXPECT_EQ(byIdAndText.m_wordC, 4u);

    CRZLoginAuthFunc byText(u"ticket", 5);
    EXPECT_EQ(byText.m_loginMode, 1u);
    EXPECT_EQ(std::u16string(byText.m_loginText), u"ticket");
    EXPECT_EQ(byText.m_userId[0], 0);
    EXPECT_EQ(byText.m_wordB, 5u);
    EXPECT_EQ(byText.m_authResult, kRZAuthNoReply);

    CRZLoginAuthFunc nulls(nullptr, nullptr, 0);
    EXPECT_EQ(nulls.m_userId[0], 0);
    EXPECT_EQ(nulls.m_password[0], 0);
}

// A reply that stops before a "no reply" preset leaves the preset: a truncated login
// reply must not read as an authentication result of 0 (logged in).
TEST(LoginRequests, NoReplyPresetsSurviveRepliesThatEndBeforeThem)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRZFunc>()> make;
        std::function<uint32_t(const CRZFunc&)> preset;
        uint32_t expected;
    };
    const Case cases[] = {
        { "auth", [] { return std::make_unique<CRZLoginAuthFunc>(u"a", u"b", 0); },
            [](const CRZFunc& f) { return static_cast<const CRZLoginAuthFunc&>(f).m_authResult; }, 20000 },
        { "auth matrix", [] { return std::make_unique<CRZLoginAuthMatrixFunc>(u"a", nullptr); },
            [](const CRZFunc& f) { return static_cast<const CRZLoginAuthMatrixFunc&>(f).m_authResult; }, 20000 },
        { "game token", [] { return std::make_unique<CRZGetGameTokenFunc>(); },
            [](const CRZFunc& f) { return static_cast<const CRZGetGameTokenFunc&>(f).m_tokenResult; }, 20000 },
        { "game token from text", [] { return std::make_unique<CRZGetGameTokenFunc>(u"g"); },
            [](const CRZFunc& f) { return static_cast<const CRZGetGameTokenFunc&>(f).m_tokenResult; }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRZFunc> resultOnly = c.make();
        EXPECT_EQ(ReadReply(*resultOnly, "01 01 6F 66  04 00 00 00 | 01 00 00 00"), 1);
        EXPECT_EQ(resultOnly->GetResult(), 1u);
        EXPECT_EQ(c.preset(*resultOnly), c.expected);

        std::unique_ptr<CRZFunc> cutInside = c.make();
        EXPECT_EQ(ReadReply(*cutInside, "01 01 6F 66  06 00 00 00 | 01 00 00 00 | 00 00"), 1);
        EXPECT_EQ(c.preset(*cutInside), c.expected);

        std::unique_ptr<CRZFunc> refused = c.make();
        EXPECT_EQ(ReadReply(*refused, "01 01 6F 65  08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 0);
        EXPECT_EQ(c.preset(*refused), c.expected);

        std::unique_ptr<CRZFunc> whole = c.make();
        EXPECT_EQ(ReadReply(*whole, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 07 00 00 00"), 1);
        EXPECT_EQ(c.preset(*whole), 7u);
    }

    CRZGetGameTokenFunc token;
    EXPECT_EQ(ReadReply(token, "01 01 6F 66  0C 00 00 00 | 01 00 00 00 | 00 00 00 00 | 2A 00 00 00"), 1);
    EXPECT_EQ(token.m_tokenResult, 0u);
    EXPECT_EQ(token.m_gameToken, 42u);
}

// Every class of the family, built by a constructor with arguments: its request fields
// after the base u32, in table order.
TEST(LoginRequests, RequestFieldsOfEveryClassInOrder)
{
    const uint8_t data[3] = { 0xD1, 0xD2, 0xD3 };
    const uint32_t key[2] = { 0x11, 0x22 };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRZFunc>()> make;
        const char* fields;
    };
    const Case cases[] = {
        { "init", [] { return std::make_unique<CRZInitFunc>(7, u"t", 9); }, "07 00 00 00 | 04 74 00 | 09 00 00 00" },
        { "init default", [] { return std::make_unique<CRZInitFunc>(); }, "00 00 00 00 | 00 | 00 00 00 80" },
        { "register callback", [] { return std::make_unique<CRZRegisterCallbackFunc>(0x10, 0x49D); },
            "10 00 00 00 | 9D 04 00 00" },
        { "reset callback", [] { return std::make_unique<CRZResetCallbackFunc>(0x10); }, "10 00 00 00" },
        { "attach default", [] { return std::make_unique<CRZAttachToRZCOServerFunc>(); },
            "00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 01 00 00 00 | 00 00 00 00" },
        { "attach", [] { return std::make_unique<CRZAttachToRZCOServerFunc>(1, 2, 3, 4, 5); },
            "01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00" },
        { "detach", [] { return std::make_unique<CRZDetachFromRZCOServerFunc>(3); }, "03 00 00 00" },
        { "bring forward", [] { return std::make_unique<CRZBringForwardStandAloneMsgFunc>(5); }, "" },
        { "start stand-alone", [] { return std::make_unique<CRZStartStandAloneMsgFunc>(u"ab"); }, "08 61 00 62 00" },
        { "init client object", [] { return std::make_unique<CRZInitClientObjectFunc>(2, u"t", 3, 0x1FF); },
            "02 00 00 00 | 04 74 00 | 03 00 00 00 | FF" },
        { "init client object default", [] { return std::make_unique<CRZInitClientObjectFunc>(); },
            "00 00 00 00 | 00 | 00 00 00 80 | 01" },
        { "login", [] { return std::make_unique<CRZLoginFunc>(u"a", u"b", 0x11223344, 0x55667788, 6); },
            "04 61 00 | 04 62 00 | 00 00 00 00 | 44 33 22 11 88 77 66 55 | 06 00 00 00" },
        { "login default", [] { return std::make_unique<CRZLoginFunc>(); },
            "00 | 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 00 01 00" },
        { "logout", [] { return std::make_unique<CRZLogoutFunc>(0x1FF); }, "FF" },
        { "login virtual", [] { return std::make_unique<CRZLoginVirtualFunc>(u"a", 4, u"b"); },
            "04 61 00 | 00 00 00 00 | 04 00 00 00 | 04 62 00" },
        { "logout virtual", [] { return std::make_unique<CRZLogoutVirtualFunc>(1, 2); }, "01 00 00 00 | 02 00 00 00" },
        { "change position text", [] { return std::make_unique<CRZChangeMyPositionFunc>(u"p"); },
            "00 00 00 00 | 00 00 00 00 | 04 70 00" },
        { "change position", [] { return std::make_unique<CRZChangeMyPositionFunc>(1, 2, nullptr); },
            "01 00 00 00 | 02 00 00 00 | 00" },
        { "send refresh", [] { return std::make_unique<CRZSendRefreshMessageFunc>(8); }, "08 00 00 00" },
        { "change level", [] { return std::make_unique<CRZChangeMyLevelFunc>(3, 4); },
            "00 00 00 00 | 00 00 00 00 | 03 00 00 00 | 04 00 00 00" },
        { "remove virtual user", [&] { return std::make_unique<CRZRemoveMyVirtualUserFunc>(key); },
            "11 00 00 00 | 22 00 00 00" },
        { "passport with value",
            [&] { return std::make_unique<CRZLoginPassportFunc>(u"a", nullptr, 1, 2, data, 3, 4, 5); },
            "04 61 00 | 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 | 0C D1 D2 D3 | 04 00 00 00 | 00 00 00 80"
            " | 05 00 00 00" },
        { "passport with option B", [&] { return std::make_unique<CRZLoginPassportFunc>(u"a", u"b", data, 2, 6, 7); },
            "04 61 00 | 04 62 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 08 D1 D2 | 00 00 01 00 | 06 00 00 00"
            " | 07 00 00 00" },
        { "zelvo passport", [] { return std::make_unique<CRZLoginZelvoPassportFunc>(u"z", 1, 2, 3); },
            "04 7A 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 | 03 00 00 00" },
        { "login messenger default", [] { return std::make_unique<CRZLoginMessengerFunc>(); }, "00 00 00 80" },
        { "login messenger", [] { return std::make_unique<CRZLoginMessengerFunc>(0x7FFFFFFF); }, "FF FF FF 7F" },
        { "login auth by text", [] { return std::make_unique<CRZLoginAuthFunc>(u"t", 1); },
            "01 00 00 00 | 04 74 00 | 00 | 00 | 00 00 00 00 | 01 00 00 00 | 00 | 00 00 00 00" },
        { "logout auth", [] { return std::make_unique<CRZLogoutAuthFunc>(0x102, 1); }, "02 | 01 00 00 00" },
        { "initialize", [] { return std::make_unique<CRZInitializeFunc>(0x10001, 0x80000000); },
            "01 00 01 00 | 00 00 00 80" },
        { "auth matrix", [] { return std::make_unique<CRZLoginAuthMatrixFunc>(u"m", nullptr); }, "04 6D 00 | 00" },
        { "game token", [] { return std::make_unique<CRZGetGameTokenFunc>(u"g"); }, "04 67 00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRZFunc> func = c.make();
        EXPECT_EQ(RequestFields(*func), Hex(c.fields));

        // Read back with the flag set, then written again: the same bytes.
        CRZStreamBuffer stream;
        func->Serialize(stream);
        stream.Finalize();
        std::unique_ptr<CRZFunc> copy = CreateFuncByCode(func->GetCode());
        if (!copy)
            continue; // the family is not registered yet
        copy->SetRequest();
        stream.Rewind();
        EXPECT_EQ(copy->Deserialize(stream), 1);
        EXPECT_EQ(RequestFields(*copy), Hex(c.fields));
    }
}

TEST(LoginRequests, LogoutByteTravelsBothWays)
{
    CRZLogoutFunc logout(0x1FF);
    logout.SetReply();
    EXPECT_EQ(Written(logout), Hex("01 01 6F 66  05 00 00 00 | 00 00 00 00 | FF"));
    EXPECT_EQ(ReadReply(logout, "01 01 6F 66  05 00 00 00 | 01 00 00 00 | 07"), 1);
    EXPECT_EQ(logout.m_logoutByte, 7u);
}

TEST(LoginRequests, ReplyOfARequestWithoutReplyFieldsIsTheResultAlone)
{
    CRZInitClientObjectFunc init(1, u"x", 2, 3);
    init.m_result = 5;
    init.SetReply();
    EXPECT_EQ(Written(init), Hex("01 01 6F 66  04 00 00 00  05 00 00 00"));
    EXPECT_EQ(ReadReply(init, "01 01 6F 66  08 00 00 00  06 00 00 00  AA BB CC DD"), 1);
    EXPECT_EQ(init.GetResult(), 6u);
    EXPECT_EQ(init.m_word1, 1u);
}

TEST(LoginRequests, PassportBlobIsCutToFourKilobytes)
{
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    CRZLoginPassportFunc passport(u"", u"", data.data(), static_cast<uint32_t>(data.size()), 0, 0);
    EXPECT_EQ(passport.m_dataLength, 4096u);
    std::vector<uint8_t> expected = zqtest::FromHex("00 | 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 01 40");
    expected.insert(expected.end(), data.begin(), data.begin() + 4096);
    for (uint8_t b : zqtest::FromHex("00 00 01 00 | 00 00 00 00 | 00 00 00 00"))
        expected.push_back(b);
    EXPECT_EQ(RequestFields(passport), zqtest::ToHex(expected));

    // A longer blob in a stream is cut when read, and the fields after it still line up.
    std::string body = "01 01 6F 66  00 00 00 00 | 00 00 00 00 | 00 | 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00"
                       " | 21 4E"; // varint 5000
    std::vector<uint8_t> payload = zqtest::FromHex(body);
    payload.insert(payload.end(), data.begin(), data.end());
    for (uint8_t b : zqtest::FromHex("01 00 00 00 | 02 00 00 00 | 03 00 00 00"))
        payload.push_back(b);
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));
    Received request(payload);
    CRZLoginPassportFunc read;
    read.SetRequest();
    EXPECT_EQ(read.Deserialize(request.stream), 1);
    EXPECT_EQ(read.m_dataLength, 4096u);
    EXPECT_EQ(read.m_data[4095], static_cast<uint8_t>(4095));
    EXPECT_EQ(read.m_data[4096], 0);
    EXPECT_EQ(read.m_optionWordA, 1u);
    EXPECT_EQ(read.m_optionWordB, 2u);
    EXPECT_EQ(read.m_word2, 3u);
}

} // namespace

namespace {

TEST(LoginRequests, VirtualUserListReplyReplacesTheListAndStopsAtWhatIsThere)
{
    CRZGetMyVirtualUserListFunc list(0x33);
    list.SetRequest();
    EXPECT_EQ(Written(list), Hex("01 01 6F 66  08 00 00 00 | 00 00 00 00 | 33 00 00 00"));

    // Two records, each a whole block, behind a count of 3.
    CRZVirtualUserRecord first;
    first.m_gameCode = 1;
    RZCopyWide(first.m_characterName, u"one");
    CRZVirtualUserRecord second;
    second.m_gameCode = 2;
    CRZStreamBuffer records;
    first.Serialize(records);
    second.Serialize(records);
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6F 66  00 00 00 00 | 01 00 00 00 | 03 00 00 00");
    const std::vector<uint8_t> blocks = PayloadOf(records);
    payload.insert(payload.end(), blocks.begin(), blocks.end());
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));

    list.m_virtualUsers.resize(5);
    Received reply(payload);
    list.SetReply();
    EXPECT_EQ(list.Deserialize(reply.stream), 1);
    ASSERT_EQ(list.m_virtualUsers.size(), 2u);
    EXPECT_EQ(std::u16string(list.m_virtualUsers[0].m_characterName), u"one");
    EXPECT_EQ(list.m_virtualUsers[1].m_gameCode, 2u);
    EXPECT_EQ(list.m_gameCode, 0x33u);

    EXPECT_EQ(ReadReply(list, "01 01 6F 66  08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(list.m_virtualUsers.empty());
}

} // namespace
