#include "portal/portal_services.h"

#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "portal/hot_clip_manager.h"
#include "portal/tests/loopback_hot_clips.h"
#include "portal/tests/main_frame_stand_in.h"
#include "portal/toast_show_manager.h"
#include "protocol/game_catalogue.h"
#include "testing/http_server.h"

#include <gtest/gtest.h>

namespace {

// The services over a toast queue delivering to a stand-in main frame and over a hot-clip
// manager loading from a loopback server.
class PortalServices : public testing::Test {
protected:
    void SetUp() override
    {
        m_toasts.SetTarget(&m_frame);
        ASSERT_TRUE(m_toasts.Start());
    }
    void TearDown() override { m_toasts.Stop(); }

    os::VirtualClock m_clock;
    portaltest::MainFrameStandIn m_frame;
    CRZToastShowManager m_toasts;
    zqtest::HttpServer m_server;
    LoopbackHotClips m_hotClips { m_server.Url(kHotClipListPath) };
    CRZPortalServices m_services { m_toasts, m_hotClips };
};

TEST_F(PortalServices, ProfilePagesAndServerNames)
{
    const struct Case {
        const char* what;
        uint32_t code;
        const char16_t* id;
        int32_t value;
        const char* entry;
        const char* url;
    } cases[] = {
        { "portal", kRZHomePortalGameCode, u"demo", 0, "zelvo_userinfo",
            "http://www.zelvo.invalid/mypage/page/zvpop.aspx?url=member/profile&strZelvoName=demo&quil=1" },
        { "a friend's page", 0x17005, u"[해오름]질주", 0, "racing_friendinfo",
            "http://www.zelvo.invalid/game/racing/pop_friend.aspx?nServer=0&strNickName=질주" },
        { "a value asks for the own page", 0x17005, u"[해오름]질주", 1, "racing_userinfo",
            "http://www.zelvo.invalid/game/racing/pop_myprofile.aspx" },
        { "no id", 0x17005, nullptr, 0, "racing_friendinfo", "untouched" },
        { "a game without a descriptor", 0x17001, u"id", 0, nullptr, "untouched" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char16_t address[1024] = u"untouched";
        const auto entry = m_services.BuildProfileUrl(c.code, address, c.id, c.value);
        EXPECT_EQ(entry ? os::Utf16ToUtf8(entry->id) : "<none>", c.entry ? c.entry : "<none>");
        EXPECT_EQ(os::Utf16ToUtf8(address), c.url);
    }

    EXPECT_TRUE(m_services.HasGuild(kRZHomePortalGameCode));
    EXPECT_FALSE(m_services.HasGuild(0x17005));
    EXPECT_FALSE(m_services.HasGuild(0x17001));
    const struct Servers {
        uint32_t code;
        const char16_t* name;
        bool hasList;
        int32_t server;
        const char16_t* bare;
    } servers[] = {
        { 0x17005, u"[해오름]질주", true, 0, u"질주" },
        { 0x17005, u"[달빛]질주", true, -1, u"[달빛]질주" }, // not one of its servers
        { 0x17005, u"질주", true, -1, u"질주" },
        { 0x17001, u"[번개]마법사", true, 3, u"마법사" }, // no descriptor: the game table's servers
        { 0x19999, u"[번개]마법사", false, -1, u"[번개]마법사" },
    };
    for (const Servers& s : servers) {
        SCOPED_TRACE(os::Utf16ToUtf8(s.name));
        EXPECT_EQ(m_services.HasServerList(s.code), s.hasList);
        EXPECT_EQ(m_services.GetServerCodeFromQualifiedName(s.code, s.name), s.server);
        EXPECT_EQ(m_services.StripServerPrefix(s.code, s.name), s.bare);
    }
}

TEST_F(PortalServices, TheHotClipIsTheManagersCurrentOne)
{
    EXPECT_FALSE(m_services.HasHotClip());
    EXPECT_EQ(m_services.GetHotClipLinkUrl() + m_services.GetHotClipImageUrl() + m_services.GetHotClipCloseLog()
            + m_services.GetHotClipPauseLog(),
        u"");
    m_server.Route(kHotClipListPath,
        zqtest::HttpReply { .body
            = "<zelvoquil Category=\"Promotion_Hotclip\"><hotclip strLinkUrl=\"http://web.example/c\" "
              "strImageUrl=\"http://img.example/c.jpg\" strCloseVivirozParameter=\"close\" "
              "strPauseVivirozParameter=\"pause\" dtExposeStartDate=\"2025-12-01 00:00:00\" "
              "dtExposeEndDate=\"2026-12-31 23:59:59\"/></zelvoquil>" });
    m_hotClips.Load();
    m_hotClips.WaitForLoad();
    ASSERT_TRUE(m_services.HasHotClip());
    EXPECT_EQ(m_services.GetHotClipLinkUrl(), u"http://web.example/c");
    EXPECT_EQ(m_services.GetHotClipImageUrl(), u"http://img.example/c.jpg");
    EXPECT_EQ(m_services.GetHotClipCloseLog(), u"close");
    EXPECT_EQ(m_services.GetHotClipPauseLog(), u"pause");
}

TEST_F(PortalServices, ToastItemsReachTheQueueAsRequests)
{
    RZGameToastRequest game;
    RZAdToastRequest ad;
    m_frame.onGame = [&](RZGameToastRequest& request) {
        game.kind = request.kind;
        game.name = request.name;
        game.line1 = request.line1;
        game.line2 = request.line2;
        game.line3 = request.line3;
        game.data = std::move(request.data);
    };
    m_frame.onAd = [&](RZAdToastRequest& request) {
        ad.kind = request.kind;
        ad.link = request.link;
        ad.closeLogParameter = request.closeLogParameter;
        ad.image = request.image;
    };
    auto item = std::make_unique<RZGameToastItem>();
    item->kind = 7;
    item->name = u"demo@젤보";
    item->line1 = u"one";
    item->line2 = u"two";
    item->data.friendRecord = std::make_unique<CRZFriendInfoRecord>();
    item->data.friendRecord->m_status = 10;
    item->data.chatSerialKey = 77;
    m_services.EnqueueGameToast(std::move(item));
    ASSERT_TRUE(m_frame.WaitShown(1));
    m_frame.Flush(); // the request is gone too: it holds the ad back while it lives
    EXPECT_EQ(game.kind, 7);
    EXPECT_EQ(game.name, u"demo@젤보");
    EXPECT_EQ(game.line1, u"one");
    EXPECT_EQ(game.line2, u"two");
    EXPECT_EQ(game.line3, u"");
    ASSERT_NE(game.data.friendRecord, nullptr) << "the click's data travels with the toast";
    EXPECT_EQ(game.data.friendRecord->m_status, 10u);
    EXPECT_EQ(game.data.chatSerialKey, 77u);

    m_frame.CloseGameToast(); // the ad waits for no game toast
    auto adItem = std::make_unique<RZAdToastItem>();
    adItem->kind = 2;
    adItem->link = u"http://web.example/ad";
    adItem->text = u"closed=1";
    m_services.EnqueueAdToast(std::move(adItem));
    ASSERT_TRUE(m_frame.WaitShown(2));
    EXPECT_EQ(ad.kind, 2);
    EXPECT_EQ(ad.link, u"http://web.example/ad");
    EXPECT_EQ(ad.closeLogParameter, u"closed=1");
    EXPECT_EQ(ad.image, nullptr) << "no picture given, none shown";
}

} // namespace
