// A game played from the main window, on a desktop with a tray: the desktop's own "show
// desktop" minimises every window while the game starts, and the messenger brings them
// back when the game ends (the demo's game ends a few seconds later). Without a tray see
// without_a_tray.cpp.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::ShownWindow;

class ShowDesktopJourney : public DemoJourney {
protected:
    ShowDesktopJourney()
        : DemoJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }
};

TEST_F(ShowDesktopJourney, PlayingMinimisesEveryWindowUntilTheGameEnds)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, the first game"));
    EXPECT_NE(RootProperty("_NET_SHOWING_DESKTOP"), 1L) << "the desktop is not shown yet";
    Shot(main, "before-playing");

    // The farm asks for no server: the play button starts it at once.
    Click(main, kMainPlayX, kMainPlayY);
    EXPECT_TRUE(WaitUntil(
        "the window manager showing the desktop", [&] { return RootProperty("_NET_SHOWING_DESKTOP") == 1L; }));
    EXPECT_TRUE(WaitForWindowGone("ZelvoQuil")) << "the main window minimised with the rest";
    SaveScreen("desktop-shown");

    // The game ends: the windows come back as they were.
    EXPECT_TRUE(WaitUntil(
        "the window manager bringing the windows back", [&] { return RootProperty("_NET_SHOWING_DESKTOP") == 0L; }));
    const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(back);
    EXPECT_TRUE(WaitForText(back, u"농장 홈페이지", kGameHomeFont, "the main window as it was"));
    Shot(back, "after-the-game");
}

} // namespace
