// The tray and the way out: the main window hidden to the system tray and brought back
// from its icon, a logout, and the exit from the menu, which ends the program with exit
// code 0 and leaves no process of ours behind: the news the portal offers after the login
// stay open in their web view until the exit, so that the web engine's helpers run.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The main window's close button, from the card's right edge; the play button, which the
// login button takes the place of while logged out.
constexpr int kCloseFromRight = 36, kCloseY = 34;
const Box kPlayOrLoginButton { 24, 164, 232, 34 };
// The news popup's minimise button.
constexpr int kNewsMinimizeFromRight = 50, kNewsMinimizeY = 17;

class TrayJourney : public DemoJourney {
protected:
    TrayJourney()
        : DemoJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }

    // The web host offers one hot clip, whose page the news popup shows after a login.
    void SetUp() override
    {
        DemoJourney::SetUp();
        ServeNewsClip();
    }
};

TEST_F(TrayJourney, HiddenToTheTrayAndBackThenLoggedOutAndExited)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    // The news show over the main window: minimised, they keep their page until the exit.
    const ShownWindow news = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(news) << "the news after the login";
    Click(news, news.rect.width - kNewsMinimizeFromRight, kNewsMinimizeY);
    ASSERT_TRUE(WaitForWindowGone("젤보퀼 소식"));
    // The tray shows our icon (the tray's own background is grey).
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    EXPECT_TRUE(
        WaitFor(tray, "the program's icon in the tray", [](const Picture& p) { return p.Coloured(p.Whole()) > 20; }));
    Shot(tray, "tray-icon");

    // Closed, the main window goes to the tray; a double click on the icon brings it back.
    Click(main, main.rect.width - kCloseFromRight, kCloseY);
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil"));
    DoubleClick(tray, tray.rect.width / 2, tray.rect.height / 2);
    const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(back);
    Shot(back, "back-from-tray");

    // Logged out, the card offers the login in the play button's place.
    const Picture loggedIn = Settled(back);
    Click(back, kMainBlankX, kMainBlankY, 3);
    ASSERT_TRUE(ChooseFromMenu(u"로그아웃"));
    EXPECT_TRUE(WaitForChange(back, loggedIn, kPlayOrLoginButton, "the login button in the play button's place"));
    Shot(back, "logged-out");

    // The exit ends every process of ours.
    EXPECT_EQ(ExitFromMainMenu(back), 0);
    EXPECT_EQ(LeftBehind(), std::vector<std::string> {}) << "processes the program left running";
}

} // namespace
