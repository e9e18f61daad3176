#include "protocol/game_launch_requests.h"
#include "protocol/tests/object_checks.h"

#include <gtest/gtest.h>

using namespace prototest;

namespace {

template <class T> std::unique_ptr<T> Filled(void (*fill)(T&, ShortFiller&))
{
    auto f = std::make_unique<T>();
    ShortFiller filler;
    fill(*f, filler);
    return f;
}

TEST(GameLaunchRequests, EveryClassRoundTripsPopulatedAndSurvivesEveryCut)
{
    std::vector<Populated> rows = {
        { "patcher",
            [] {
                return Filled<CRZExecutePatcherFunc>(
                    [](auto& f, auto& fill) { fill.All(f.m_text1, f.m_text2, f.m_text3, f.m_word4, f.m_word5); });
            } },
        { "launcher",
            [] {
                return Filled<CRZExecuteLauncherFunc>(
                    [](auto& f, auto& fill) { fill.All(f.m_gameCode, f.m_word2, f.m_argument, f.m_word4); });
            } },
        { "common",
            [] { return Filled<CRZExecuteCommonFunc>([](auto& f, auto& fill) { fill.All(f.m_word1, f.m_text); }); } },
        { "set session value",
            [] {
                return Filled<CRZSetSessionValueFunc>(
                    [](auto& f, auto& fill) { fill.All(f.m_key, f.m_value, f.m_flag, f.m_word4); });
            } },
        { "get session value",
            [] { return Filled<CRZGetSessionValueFunc>([](auto& f, auto& fill) { fill.All(f.m_key, f.m_value); }); } },
        { "game list",
            [] {
                return Filled<CRZGetGameListFunc>([](auto& f, auto& fill) {
                    f.m_games.m_games.resize(2);
                    fill.All(f.m_games.m_games[0].m_gameWord1, f.m_games.m_games[0].m_gameText4,
                        f.m_games.m_games[1].m_gameByte, f.m_games.m_games[1].m_gameText8);
                });
            } },
        { "support game list",
            [] {
                return Filled<CRZGetSupportGameListFunc>([](auto& f, auto&) {
                    f.m_flag = 0xA5;
                    f.m_games = { CRZGameCodeRecord(0x10002), CRZGameCodeRecord(7) };
                });
            } },
        { "server list",
            [] {
                return Filled<CRZGetGameServerListFunc>([](auto& f, auto&) {
                    f.m_gameCode = 0x10002;
                    f.m_servers = { CRZGameServerRecord(1), CRZGameServerRecord(2), CRZGameServerRecord(3) };
                });
            } },
        { "full name",
            [] {
                return Filled<CRZGetGameFullNameFunc>([](auto& f, auto& fill) { fill.All(f.m_gameCode, f.m_name); });
            } },
        { "short name",
            [] {
                return Filled<CRZGetGameShortNameFunc>([](auto& f, auto& fill) { fill.All(f.m_gameCode, f.m_name); });
            } },
        { "friend title",
            [] {
                return Filled<CRZGetGameFriendTitleFunc>([](auto& f, auto& fill) { fill.All(f.m_gameCode, f.m_name); });
            } },
        { "server name",
            [] {
                return Filled<CRZGetGameServerNameFunc>(
                    [](auto& f, auto& fill) { fill.All(f.m_gameCode, f.m_serverCode, f.m_name); });
            } },
        { "game manager patcher",
            [] {
                return Filled<CRZExecuteQRTPatcherFunc>([](auto& f, auto& fill) {
                    fill.All(f.m_gameCode, f.m_patchData, f.m_programFolder, f.m_commandLine, f.m_word5, f.m_word6,
                        f.m_word7, f.m_text8, f.m_word9);
                });
            } },
        { "game manager launcher",
            [] {
                return Filled<CRZExecuteQRTLauncherFunc>([](auto& f, auto& fill) {
                    fill.All(f.m_gameCode, f.m_word2, f.m_argument, f.m_word4, f.m_text5, f.m_word6);
                });
            } },
        { "game manager installed",
            [] { return Filled<CRZIsQRTInstalledFunc>([](auto& f, auto& fill) { fill(f.m_installed); }); } },
        { "game manager installer",
            [] {
                return Filled<CRZExecuteQRTInstallerFunc>([](auto& f, auto& fill) {
                    fill.All(f.m_word1, f.m_word2, f.m_word3, f.m_text4, f.m_text5, f.m_text6);
                });
            } },
        { "game summary", [] { return std::make_unique<CRZOpenGameSummaryFunc>(); } },
    };
    CheckPopulated(rows);
}

TEST(GameLaunchRequests, RequestFieldsInOrder)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRZFunc>()> make;
        const char* fields;
    };
    const Case cases[] = {
        { "game summary", [] { return std::make_unique<CRZOpenGameSummaryFunc>(); }, "" },
        { "launcher default", [] { return std::make_unique<CRZExecuteLauncherFunc>(); },
            "00 00 00 00 | 00 00 00 00 | 00 | 01 00 00 00" },
        { "launcher", [] { return std::make_unique<CRZExecuteLauncherFunc>(0x10002, 2, u"a", 0); },
            "02 00 01 00 | 02 00 00 00 | 04 61 00 | 00 00 00 00" },
        { "patcher default", [] { return std::make_unique<CRZExecutePatcherFunc>(); },
            "00 | 00 | 00 | 01 00 00 00 | 00 00 00 00" },
        { "common", [] { return std::make_unique<CRZExecuteCommonFunc>(3, u"c"); }, "03 00 00 00 | 04 63 00" },
        { "set session value", [] { return std::make_unique<CRZSetSessionValueFunc>(u"k", u"v", 0x102); },
            "04 6B 00 | 04 76 00 | 02 | 00 00 00 00" },
        { "set session value default", [] { return std::make_unique<CRZSetSessionValueFunc>(); },
            "00 | 00 | 01 | 00 00 00 00" },
        { "get session value", [] { return std::make_unique<CRZGetSessionValueFunc>(u"FullScreenMode"); },
            "38 46 00 75 00 6C 00 6C 00 53 00 63 00 72 00 65 00 65 00 6E 00 4D 00 6F 00 64 00 65 00" },
        { "support game list default", [] { return std::make_unique<CRZGetSupportGameListFunc>(); }, "01" },
        { "support game list", [] { return std::make_unique<CRZGetSupportGameListFunc>(0); }, "00" },
        { "server list", [] { return std::make_unique<CRZGetGameServerListFunc>(0x33); }, "33 00 00 00" },
        { "full name", [] { return std::make_unique<CRZGetGameFullNameFunc>(0x34); }, "34 00 00 00" },
        { "short name", [] { return std::make_unique<CRZGetGameShortNameFunc>(0x35); }, "35 00 00 00" },
        { "friend title", [] { return std::make_unique<CRZGetGameFriendTitleFunc>(0x36); }, "36 00 00 00" },
        { "server name", [] { return std::make_unique<CRZGetGameServerNameFunc>(5, 6); }, "05 00 00 00 | 06 00 00 00" },
        { "game manager patcher",
            [] {
                return std::make_unique<CRZExecuteQRTPatcherFunc>(0x10002, u"p", u"/opt", u"cmd", 1, 1, 0, nullptr, 0);
            },
            "02 00 01 00 | 04 70 00 | 10 2F 00 6F 00 70 00 74 00 | 0C 63 00 6D 00 64 00"
            " | 01 00 00 00 | 01 00 00 00 | 00 00 00 00 | 00 | 00 00 00 00" },
        { "game manager patcher default", [] { return std::make_unique<CRZExecuteQRTPatcherFunc>(); },
            "00 00 00 00 | 00 | 00 | 00 | 01 00 00 00 | 00 00 00 00 | 00 00 00 00 | 00 | 00 00 00 00" },
        { "game manager launcher default", [] { return std::make_unique<CRZExecuteQRTLauncherFunc>(); },
            "00 00 00 00 | 00 00 00 00 | 00 | 01 00 00 00 | 00 | 00 00 00 00" },
        { "game manager installer default", [] { return std::make_unique<CRZExecuteQRTInstallerFunc>(); },
            "00 00 00 00 | 01 00 00 00 | 00 00 00 00 | 00 | 00 | 00" },
        { "game manager installed", [] { return std::make_unique<CRZIsQRTInstalledFunc>(); }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRZFunc> func = c.make();
        EXPECT_EQ(RequestBody(*func), Hex(c.fields));
    }

    CRZOpenGameSummaryFunc summary;
    summary.m_result = 1;
    summary.SetReply();
    EXPECT_EQ(Written(summary), Hex("01 01 6F 66  04 00 00 00 | 01 00 00 00"));
}

TEST(GameLaunchRequests, LaunchArgumentIsCutToItsCapacity)
{
    const std::u16string medium(300, u'a');
    const std::u16string longer(2100, u'b');
    EXPECT_EQ(std::u16string(CRZExecuteQRTLauncherFunc(1, 1, medium.c_str(), 0, nullptr, 0).m_argument), medium);
    EXPECT_EQ(std::u16string(CRZExecuteQRTLauncherFunc(1, 1, longer.c_str(), 0, nullptr, 0).m_argument),
        longer.substr(0, 1023));
    EXPECT_EQ(std::u16string(CRZExecuteLauncherFunc(1, 2, longer.c_str(), 0).m_argument), longer.substr(0, 1999));
}

TEST(GameLaunchRequests, RepliesReplaceListsAndReadNames)
{
    CRZGetSupportGameListFunc games(0);
    EXPECT_EQ(
        ReadReply(games, "01 01 6F 66 18 00 00 00 | 01 00 00 00 | 01 00 00 00 | 01 01 63 67 04 00 00 00 02 00 01 00"),
        1);
    ASSERT_EQ(games.m_games.size(), 1u);
    EXPECT_EQ(games.m_games[0].m_gameCode, 0x10002u);
    EXPECT_EQ(ReadReply(games, "01 01 6F 66 08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(games.m_games.empty());
    EXPECT_EQ(games.m_flag, 0u);

    CRZGetGameServerNameFunc name(5, 6);
    EXPECT_EQ(ReadReply(name, "01 01 6F 66 0A 00 00 00 | 01 00 00 00 | 08 78 00 79 00"), 1);
    EXPECT_EQ(std::u16string(name.m_name), u"xy");
    EXPECT_EQ(name.m_serverCode, 6u);

    CRZIsQRTInstalledFunc installed;
    EXPECT_EQ(ReadReply(installed, "01 01 6F 66 08 00 00 00 | 01 00 00 00 | 01 00 00 00"), 1);
    EXPECT_EQ(installed.m_installed, 1u);
}

} // namespace
