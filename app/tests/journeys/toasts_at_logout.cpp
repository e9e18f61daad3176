// The toasts go with the logout: a friend's game toast that the demo session brings after
// the login is still up when the user logs out from the main window's menu, and it goes
// as the window turns to its logged-out look, rather than keep telling of a friend the
// user is no longer logged in to see.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/portal_host.h"
#include "testing/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The game toasts' text lines; the main window's play button, which the login button
// takes the place of once logged out.
const os::Font kToastLineFont { u"돋움", 11 };
const Box kPlayOrLoginButton { 24, 164, 232, 34 };

class ToastsAtLogoutJourney : public DemoJourney {
protected:
    // The demo's portal host, whose demo session starts a friend's game after the login.
    void SetUp() override
    {
        DemoJourney::SetUp();
        ServePortalSite();
    }
};

TEST_F(ToastsAtLogoutJourney, AGameToastGoesWithTheLogout)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    const Picture screen = LookAtScreen();
    const Box corner { screen.Width() - 300, screen.Height() - 400, 300, 400 };
    ASSERT_TRUE(WaitForText(Screen(), u"시작하였습니다.", kToastLineFont, "a friend's game toast", corner));
    SaveScreen("game-toast");

    const Picture loggedIn = Settled(main);
    Click(main, kMainBlankX, kMainBlankY, 3);
    ASSERT_TRUE(ChooseFromMenu(u"로그아웃"));
    ASSERT_TRUE(WaitForChange(main, loggedIn, kPlayOrLoginButton, "the login button in the play button's place"));
    // Gone with the logout, not at the end of its own time. The window's new look may reach
    // the screen a moment before the toast's closing does; the main window's menu, opened
    // after the logout, reaches it after.
    Click(main, kMainBlankX, kMainBlankY, 3);
    ASSERT_TRUE(WaitForText(Screen(), u"ZelvoQuil 종료", kMenuFont, "the main window's menu"));
    EXPECT_FALSE(LookAtScreen().Find(u"시작하였습니다.", kToastLineFont, corner)) << "the toast outlived the logout";
    SaveScreen("logged-out");

    ASSERT_TRUE(ChooseFromMenu(u"ZelvoQuil 종료"));
    EXPECT_EQ(WaitForProgramExit(), 0);
}

} // namespace
