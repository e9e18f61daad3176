// The client's game, server, address and folder requests against the stand-in core.
#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "protocol/utility_requests.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(EndToEndGames, GameListsNamesServersAndAddresses)
{
    zqtest::TempHome home;
    SetCoreApi(nullptr); // the linked core library
    zqcore::Reset();
    const RZWorld world = zqcore::GetWorld();
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();
    ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);

    CRZGameListRecord games;
    ASSERT_EQ(client.GetGameList(&games), 1);
    ASSERT_EQ(games.m_games.size(), world.m_games.size());
    std::vector<CRZGameCodeRecord> supported;
    ASSERT_EQ(client.GetSupportGameList(supported), 1);
    EXPECT_FALSE(supported.empty());

    // Every game a friend plays has a name, and every server of it a name of its own.
    for (const RZWorldFriend& f : world.m_friends) {
        if (!f.m_gameCode)
            continue;
        SCOPED_TRACE(f.m_gameCode);
        EXPECT_TRUE(std::any_of(supported.begin(), supported.end(),
            [&](const CRZGameCodeRecord& g) { return g.m_gameCode == f.m_gameCode; }));
        char16_t name[128] = u"stale";
        ASSERT_EQ(client.GetGameShortName(f.m_gameCode, name), 1);
        EXPECT_NE(name[0], 0);
        ASSERT_EQ(client.GetGameFullName(f.m_gameCode, name), 1);
        EXPECT_NE(std::u16string(name), u"stale");
        std::vector<CRZGameServerRecord> servers;
        ASSERT_EQ(client.GetGameServerList(f.m_gameCode, servers), 1);
        ASSERT_FALSE(servers.empty());
        for (const CRZGameServerRecord& s : servers) {
            char16_t serverName[128] {};
            EXPECT_EQ(client.GetGameServerName(f.m_gameCode, s.m_serverCode, serverName), 1);
            EXPECT_NE(serverName[0], 0);
        }
    }
    char16_t unchanged[128] = u"그대로";
    EXPECT_EQ(client.GetGameFullName(0x19999, unchanged), 0);
    EXPECT_EQ(std::u16string(unchanged), u"그대로");

    // The built-in host names nothing that resolves; a page's own query stays, the
    // argument of a page id is one value.
    char16_t url[1024] {};
    ASSERT_EQ(client.GetUrlExByUrl(u"/news/view.aspx?id=3", 1, 0, kRZUrlCompletionPortal, url), 1);
    EXPECT_EQ(std::u16string(url).substr(std::u16string(url).find(u"/news")), u"/news/view.aspx?id=3");
    ASSERT_EQ(client.GetUrlExByIdText(12, 0, u"x&y=1", 0, 0, 0, kRZUrlCompletionPortal, url), 1);
    EXPECT_NE(std::u16string(url).find(u"id=12&t=x%26y%3D1"), std::u16string::npos) << os::Utf16ToUtf8(url);
    EXPECT_EQ(client.GetUrlExByUrl(u"javascript:alert(1)", 1, 0, kRZUrlCompletionPortal, url), 0);

    char16_t path[260] {};
    ASSERT_NE(client.GetBannerFilePath(u"http://ad.zelvo.invalid/img/b.png", path), nullptr);
    const std::string banner = os::Utf16ToUtf8(path);
    EXPECT_EQ(banner.rfind(home.Path().string(), 0), 0u) << banner;
    EXPECT_TRUE(banner.ends_with("/Banner/b.png")) << banner;

    std::vector<CRZVirtualUserRecord> characters;
    ASSERT_EQ(client.GetMyVirtualUserList(0x1200B, characters), 1);
    EXPECT_EQ(characters.size(), 2u);

    EXPECT_EQ(client.LogoutAuth(), 1u);
    CRZUserDetailRecord me;
    client.GetMyInfo(me); // the core no longer answers for the account
    EXPECT_EQ(client.GetMyStatus(), CRZClient::kMyStatusLoggedOut) << "the own record shows the logout";
    client.ResetCaches();
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    EXPECT_EQ(zqcore::BadFrees(), 0u);
}

} // namespace
