// "시작할 때 창 숨기기" (hide the window at start), ticked in the settings: at the next start
// the login leaves the main window in the tray, and the news the portal offers wait there
// with it rather than open over a window that is not there; they come once the user brings
// the main window up from the tray.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The settings window's first page: the box "시작할 때 창 숨기기", and the OK button; the
// news popup's close button.
const Box kHideAtStartBox { 148, 96, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;
constexpr int kNewsCloseFromRight = 25, kNewsCloseY = 18;
bool Ticked(const Picture& settings)
{
    const Box inside { kHideAtStartBox.x + 4, kHideAtStartBox.y + 4, kHideAtStartBox.width - 8,
        kHideAtStartBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

class HiddenAtStartJourney : public DemoJourney {
protected:
    HiddenAtStartJourney()
        : DemoJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }

    // The web host offers one hot clip, whose page the news popup shows after a login.
    void SetUp() override
    {
        DemoJourney::SetUp();
        ServeNewsClip();
    }

    size_t HotClipLists()
    {
        size_t count = 0;
        for (const zqtest::HttpRecord& request : PortalServer().Requests())
            count += request.path == kHotClipsPath ? 1 : 0;
        return count;
    }
    bool Shows(const std::string& title)
    {
        const std::vector<std::string> titles = Titles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }
};

TEST_F(HiddenAtStartJourney, TheNewsWaitInTheTrayWithTheMainWindow)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    const ShownWindow firstNews = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(firstNews) << "the news after the first login";
    Click(firstNews, firstNews.rect.width - kNewsCloseFromRight, kNewsCloseY);
    ASSERT_TRUE(WaitForWindowGone("젤보퀼 소식"));

    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    Click(settings, kHideAtStartBox.x + 8, kHideAtStartBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the box ticked", Ticked));
    Shot(settings, "hide-at-start-ticked");
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));
    ASSERT_EQ(ExitFromMainMenu(main), 0);

    // Started again: the login leaves the main window in the tray, and the news with it.
    const size_t listsBefore = HotClipLists();
    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    EnterLogin(login, kDemoId, kDemoPassword);
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    ASSERT_TRUE(WaitUntil("the hot clips of this login", [&] { return HotClipLists() > listsBefore; }));
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    EXPECT_TRUE(
        WaitFor(tray, "the program's icon in the tray", [](const Picture& p) { return p.Coloured(p.Whole()) > 20; }));
    // The person looks at the tray icon's menu: logged in, and the window still in the tray.
    OpenTrayMenu(tray);
    EXPECT_TRUE(WaitForText(Screen(), u"로그아웃", kMenuFont, "the tray menu of a login"));
    SaveScreen("started-in-the-tray");
    EXPECT_FALSE(Shows("ZelvoQuil")) << "the main window stays in the tray";
    EXPECT_FALSE(Shows("젤보퀼 소식")) << "no news over a main window that is not there";

    // Brought up from the tray: the news come.
    ASSERT_TRUE(ChooseFromMenu(u"열기"));
    main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main);
    const ShownWindow news = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(news) << "the news once the main window is up";
    EXPECT_TRUE(WaitFor(news, "the news page", ShowsNewsPage));
    SaveScreen("news-with-the-main-window");
    EXPECT_EQ(ExitFromMainMenu(main), 0);
}

} // namespace
