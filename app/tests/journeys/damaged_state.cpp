// A state file of the stand-in core found damaged at the start: after the login a box says
// so and names where the damaged file was put aside. The news the portal offers after the
// login wait for that box: it stays in front, its lines readable, until it is answered, and
// then the news come.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

class DamagedStateJourney : public KeptWorldJourney {
protected:
    DamagedStateJourney()
        : KeptWorldJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }

    // The web host offers one hot clip, whose page the news popup shows after a login.
    void SetUp() override
    {
        KeptWorldJourney::SetUp();
        ServeNewsClip();
    }

    bool HotClipsAsked()
    {
        const std::vector<zqtest::HttpRecord> requests = PortalServer().Requests();
        return std::any_of(requests.begin(), requests.end(),
            [](const zqtest::HttpRecord& request) { return request.path == kHotClipsPath; });
    }
};

TEST_F(DamagedStateJourney, TheBoxOfADamagedStateStaysInFrontOfTheNews)
{
    // Another program's text where the demo world's kept state belongs.
    const std::filesystem::path core = Home() / "data" / "zelvoquil" / "core";
    std::filesystem::create_directories(core);
    std::ofstream(core / "demo-world.state") << "not a state file";

    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    EnterLogin(login, kDemoId, kDemoPassword);
    const ShownWindow box = WaitForPaintedWindow("ZelvoQuil 안내");
    ASSERT_TRUE(box) << "the damaged state told after the login";
    ASSERT_TRUE(WaitUntil("the hot clips of the login", [&] { return HotClipsAsked(); }));
    // The person glances at the tray icon's menu (logged in), leaves it, and reads the box:
    // it stays in front, all of its lines on the screen, the file's name to its end.
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    Click(tray, tray.rect.width / 2, tray.rect.height / 2, 3);
    const Picture whole = LookAtScreen();
    MovePointer(Screen(), whole.Width() / 2, 20); // on, so that the icon's tooltip stays away
    EXPECT_TRUE(WaitForText(Screen(), u"로그아웃", kMenuFont, "the tray menu of a login"));
    ClickOnScreen(20, whole.Height() - 20); // on the desktop, beside the menu
    EXPECT_TRUE(
        WaitFor(Screen(), "the tray menu gone", [](const Picture& p) { return !p.Find(u"로그아웃", kMenuFont); }));
    const Picture screen = Settled(Screen());
    const Box at = WhereIs(box).value_or(box.rect);
    EXPECT_TRUE(screen.Find(u"처음 상태로 시작합니다.", kBoxTextFont, at)) << "the box's first line, readable";
    EXPECT_TRUE(screen.Find(u"다음 위치에 보관했습니다:", kBoxTextFont, at)) << "where the file went";
    EXPECT_TRUE(screen.Find(u"demo-world.state.damaged-", kBoxTextFont, at)) << "the file's name";
    const std::vector<std::string> titles = Titles();
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "젤보퀼 소식"), titles.end()) << "no news over the box";
    SaveScreen("damaged-state-box");

    Click(box, box.rect.width / 2, box.rect.height - 41); // its OK
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil 안내"));
    const ShownWindow news = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(news) << "the news once the box was answered";
    EXPECT_TRUE(WaitFor(news, "the news page", ShowsNewsPage));
    SaveScreen("news-after-the-box");
}

} // namespace
