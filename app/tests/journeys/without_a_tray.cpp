// A desktop without a system tray (a bare window manager, a desktop that shows no tray
// icons): the main window's close button and Escape, which hide it to the tray where there
// is one, minimise it instead, and its entry in the taskbar brings it back. So does a game's
// start, which has the desktop hide every window where a tray would bring ours back.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::ShownWindow;

TEST_F(DemoJourney, WithoutATrayTheMainWindowGoesToTheTaskbar)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    for (const bool byEscape : { false, true }) {
        SCOPED_TRACE(byEscape ? "Escape" : "the close button");
        ASSERT_TRUE(CloseMainWindow(main, byEscape));
        EXPECT_TRUE(WaitUntil("the main window minimised, not hidden", [&] { return IsMinimised(main); }));
        ActivateFromTaskbar(main);
        const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
        ASSERT_TRUE(back) << "brought back from the taskbar";
        EXPECT_TRUE(WaitUntil("the main window active again", [&] { return IsActive(back); }));
        Shot(back, byEscape ? "back-after-escape" : "back-after-close");
    }
}

// The play button ("게임 시작") minimises the main window to the taskbar while the game
// starts, instead of having the desktop hide it with no way back; the game's end (a few
// seconds later in the demo) brings it back.
TEST_F(DemoJourney, WithoutATrayPlayingMinimisesTheMainWindowToTheTaskbar)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, the first game"));
    // The farm asks for no server: the play button starts it at once.
    Click(main, kMainPlayX, kMainPlayY);
    EXPECT_TRUE(WaitUntil("the main window minimised, not hidden", [&] { return IsMinimised(main); }));
    SaveScreen("playing");
    const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(back) << "back once the game has ended";
    EXPECT_FALSE(IsMinimised(back));
    EXPECT_TRUE(WaitForText(back, u"농장 홈페이지", kGameHomeFont, "the main window as it was"));
    Shot(back, "after-the-game");
}

} // namespace
